#include "shell/testwindow/ResSchemeHandler.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

// The resources are compiled into the shell library; a static library must register them
// by hand. Q_INIT_RESOURCE may not stand inside a namespace.
static void InitArdoResources() {
    Q_INIT_RESOURCE(ardo);
}

namespace ardo {

namespace {

// The blank page the control starts on and returns to, byte for byte.
constexpr char kBlankPage[] = "<html>\r\n<body bgcolor=silver>\r\n</body>\r\n</html>";

struct Resource {
    const char* name;  // the end of the URL path, lower case
    const char* file;  // in the Qt resources; nullptr for the blank page
    const char* mimeType;
};

constexpr Resource kResources[] = {
    {"/137", nullptr, "text/html"},
    {"/gif/ready.gif", ":/images/ready.svg", "image/svg+xml"},
    {"/gif/continue.gif", ":/images/continue.svg", "image/svg+xml"},
    {"/gif/list.gif", ":/images/list.svg", "image/svg+xml"},
};

}  // namespace

void ResSchemeHandler::RegisterScheme() {
    InitArdoResources();
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // A local scheme with local access: the test pages are file: pages, and they must be
    // allowed to show the scheme's images; the blank page may open file: pages.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void ResSchemeHandler::InstallOn(QWebEngineProfile* profile) {
    InitArdoResources();
    if (profile->urlSchemeHandler(kScheme) != nullptr) return;
    profile->installUrlSchemeHandler(kScheme, new ResSchemeHandler(profile));
}

bool ResSchemeHandler::Lookup(const QString& path, QByteArray* content, QByteArray* mimeType) {
    const QString lowerPath = path.toLower();
    for (const Resource& resource : kResources) {
        if (!lowerPath.endsWith(QLatin1String(resource.name))) continue;
        if (resource.file == nullptr) {
            *content = QByteArray(kBlankPage, sizeof kBlankPage - 1);
        } else {
            QFile file(QString::fromLatin1(resource.file));
            if (!file.open(QIODevice::ReadOnly)) return false;
            *content = file.readAll();
        }
        *mimeType = resource.mimeType;
        return true;
    }
    return false;
}

void ResSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    QByteArray content;
    QByteArray mimeType;
    if (!Lookup(job->requestUrl().path(), &content, &mimeType)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(content);
    buffer->open(QIODevice::ReadOnly);
    job->reply(mimeType, buffer);
}

}  // namespace ardo
