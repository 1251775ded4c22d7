#include "shell/testwindow/CWebBrowser2.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <array>
#include <utility>

#include "shell/common/FileDialog.h"
#include "shell/testwindow/BrowserPage.h"
#include "shell/testwindow/PagePrinter.h"
#include "shell/testwindow/ResSchemeHandler.h"

namespace ardo {

namespace {

// Zoom factors of the five text sizes, smallest to largest.
constexpr std::array<double, CWebBrowser2::kTextSizeCount> kZoomFactors = {0.75, 0.875, 1.0, 1.25,
                                                                           1.5};

}  // namespace

CWebBrowser2::CWebBrowser2(QWidget* parent)
    : QWebEngineView(parent),
      m_strModulePath(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()) {
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    ResSchemeHandler::InstallOn(profile);
    m_page = MakePage();
    setPage(m_page);
    m_pagePrinter = new PagePrinter(m_page, this);
    connect(m_pagePrinter, &PagePrinter::Finished, this, &CWebBrowser2::PrintFinished);
    // The engine's menu offers Back and Reload, which would leave a running test.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

BrowserPage* CWebBrowser2::MakePage() {
    auto* page = new BrowserPage(QWebEngineProfile::defaultProfile(), this);
    // Every test is Windows-1251: a page without a charset declaration is read as such
    // where the engine's own detection is unsure.
    page->settings()->setDefaultTextEncoding(QStringLiteral("windows-1251"));
    // Only the page shown speaks for the control, and not of its warm-up: a page being
    // replaced may still report the end of a load it no longer makes, and a page prepared
    // for a file page the end of its empty document after it has been shown.
    connect(page, &QWebEnginePage::loadingChanged, this,
            [this, page](const QWebEngineLoadingInfo& loading) {
                if (page->EndsWarmUp(loading) || page != m_page) return;
                if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                    OnLoadStarted();
                } else {
                    OnLoadFinished(loading.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
                }
            });
    return page;
}

void CWebBrowser2::PrepareFilePage() {
    if (m_filePage != nullptr) return;
    m_filePage = MakePage();
    m_filePage->WarmUp();
}

void CWebBrowser2::TakeFilePage() {
    BrowserPage* replaced = m_page;
    m_page = std::exchange(m_filePage, nullptr);
    m_page->setZoomFactor(ZoomFactorOf(m_textSize));
    setPage(m_page);
    m_pagePrinter->SetPage(m_page);
    replaced->deleteLater();
}

CWebBrowser2::~CWebBrowser2() = default;

void CWebBrowser2::SetBeforeNavigate2(BeforeNavigate2Handler handler) {
    m_beforeNavigate2 = std::move(handler);
}

void CWebBrowser2::SetTargetCheck(TargetCheck check) {
    m_targetCheck = std::move(check);
    m_pagePrinter->SetTargetCheck(
        [this](const QString& path) { return !m_targetCheck || m_targetCheck(path, kPrint); });
}

void CWebBrowser2::Navigate(const std::string& url) {
    // QUrl reads its input as UTF-8, which would lose the Windows-1251 bytes of a request:
    // every byte outside printable ASCII is percent-encoded first, and so keeps its value.
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(static_cast<qsizetype>(url.size()));
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    Navigate(QUrl::fromEncoded(encoded, QUrl::TolerantMode));
}

void CWebBrowser2::Navigate(const QUrl& url) {
    m_schemeBefore = std::exchange(m_navigatedScheme, url.scheme());
    const bool fromOwnPage = m_schemeBefore == QLatin1String(ResSchemeHandler::kScheme);
    m_loadedByProgram = url;
    m_pendingVerdict.reset();
    if (fromOwnPage && url.isLocalFile() && m_filePage != nullptr &&
        m_filePage->MayTakeFilePage() && !m_pagePrinter->IsPrinting()) {
        // The page changes only for a navigation that goes ahead.
        m_pendingVerdict = HandlerAccepts(url);
        if (!*m_pendingVerdict) {
            m_navigatedScheme = m_schemeBefore;
            return;
        }
        TakeFilePage();
        // The page shown has no load but this one, which counts from now: the engine
        // reports its start only later.
        OnLoadStarted();
    }
    load(url);
}

bool CWebBrowser2::AnswerPendingNavigation() {
    if (m_loadedByProgram.isEmpty()) return true;
    if (!m_pendingVerdict) {
        m_pendingVerdict = ProgramNavigationAccepted();
        // Refused, it goes no further: the engine would only refuse it later.
        if (!*m_pendingVerdict) m_page->triggerAction(QWebEnginePage::Stop);
    }
    return *m_pendingVerdict;
}

bool CWebBrowser2::AcceptNavigation(const QUrl& url, bool byProgram) {
    if (byProgram && url == m_loadedByProgram) {
        // Asked once: the program's navigation may have had its answer already.
        const std::optional<bool> verdict = std::exchange(m_pendingVerdict, std::nullopt);
        const bool accepted = verdict ? *verdict : ProgramNavigationAccepted();
        m_loadedByProgram.clear();
        return accepted;
    }
    return HandlerAccepts(url);
}

bool CWebBrowser2::ProgramNavigationAccepted() {
    const bool accepted = HandlerAccepts(m_loadedByProgram);
    // A refused navigation leaves the page as it was.
    if (!accepted) m_navigatedScheme = m_schemeBefore;
    return accepted;
}

bool CWebBrowser2::HandlerAccepts(const QUrl& url) {
    bool cancel = false;
    if (m_beforeNavigate2) m_beforeNavigate2(url.toEncoded().toStdString(), cancel);
    return !cancel;
}

void CWebBrowser2::ExecWB(int command) {
    if (command == kPrint) Print();
    if (command == kSaveAs) SaveAs();
}

void CWebBrowser2::Print() {
    m_pagePrinter->Print(QDir(FileDialog::FolderOf(FileDialog::Place::Documents))
                             .filePath(SuggestedName(QStringLiteral(".pdf"))));
}

void CWebBrowser2::SaveAs() {
    const QString path = FileDialog::GetSaveFileName(
        this, QStringLiteral("Веб-страница (*.htm *.html);;Все файлы (*)"), QStringLiteral("htm"),
        SuggestedName(QStringLiteral(".htm")), FileDialog::Browsing::NoChanges);
    if (path.isEmpty() || (m_targetCheck && !m_targetCheck(path, kSaveAs))) return;
    m_page->save(path, QWebEngineDownloadRequest::SingleHtmlSaveFormat);
}

QString CWebBrowser2::SuggestedName(const QString& suffix) const {
    // The page's own name ("физика.q" of "физика.q.htm").
    QString name = QFileInfo(url().fileName()).completeBaseName();
    if (name.isEmpty()) name = QStringLiteral("page");
    return name + suffix;
}

bool CWebBrowser2::LoadFromResource(int id) {
    if (m_strModulePath.empty()) return false;
    QUrl url;
    url.setScheme(QString::fromLatin1(ResSchemeHandler::kScheme));
    url.setPath(QFile::decodeName(QByteArray::fromStdString(m_strModulePath)) + u'/' +
                QString::number(id));
    Navigate(url);
    // The file page that will follow the program's own page gets its renderer now,
    // while nobody waits.
    PrepareFilePage();
    return true;
}

void CWebBrowser2::SetTextSize(int level) {
    if (level < 0 || level >= kTextSizeCount) return;
    m_textSize = level;
    setZoomFactor(ZoomFactorOf(level));
}

double CWebBrowser2::ZoomFactorOf(int level) {
    if (level < 0 || level >= kTextSizeCount) return 1.0;
    return kZoomFactors[static_cast<std::size_t>(level)];
}

void CWebBrowser2::OnLoadStarted() {
    m_busy = true;
    m_readyState = kLoading;
}

void CWebBrowser2::OnLoadFinished(bool ok) {
    m_busy = false;
    m_readyState = kComplete;
    // The engine may take a new document at its own zoom; the chosen text size stays.
    if (zoomFactor() != ZoomFactorOf(m_textSize)) setZoomFactor(ZoomFactorOf(m_textSize));
    emit DocumentComplete(ok);
}

bool CWebBrowser2::event(QEvent* event) {
    // The engine draws into a child widget of its own, created as it needs one, and takes
    // drops there: every such child refuses them as well.
    if (event->type() == QEvent::ChildPolished) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            child->setAcceptDrops(false);
            child->installEventFilter(this);
        }
    }
    return QWebEngineView::event(event);
}

bool CWebBrowser2::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            event->ignore();
            return true;
        default:
            return QWebEngineView::eventFilter(watched, event);
    }
}

}  // namespace ardo
