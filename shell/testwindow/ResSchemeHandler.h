#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace ardo {

// Serves the program's own pages and images under "res://<program path>/<name>": the blank
// page "/137" and the page buttons "/GIF/ready.gif", "/GIF/continue.gif", "/GIF/list.gif".
// Only the name after the program path is looked at, without regard to letter case.
class ResSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    static constexpr char kScheme[] = "res";

    // Declares the scheme to the engine; must run before the application object exists.
    static void RegisterScheme();
    // Installs the handler on the profile, once.
    static void InstallOn(QWebEngineProfile* profile);

    // The resource a res URL path names, and its MIME type; false when it names none.
    static bool Lookup(const QString& path, QByteArray* content, QByteArray* mimeType);

    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace ardo
