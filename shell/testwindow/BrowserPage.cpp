#include "shell/testwindow/BrowserPage.h"

#include <QLoggingCategory>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWidget>

#include "shell/common/MessageBox.h"
#include "shell/testwindow/CWebBrowser2.h"

namespace ardo {

namespace {
Q_LOGGING_CATEGORY(pageConsole, "ardo.page.console", QtWarningMsg)

QUrl WarmUpUrl() {
    return QUrl(QStringLiteral("about:blank"));
}
}  // namespace

BrowserPage::BrowserPage(QWebEngineProfile* profile, CWebBrowser2* browser)
    : QWebEnginePage(profile, browser), m_browser(browser) {
    // The result page replaces the test page under the same file name, and the engine would
    // open it at the place the test-taker had scrolled to, the submit button at the end, so
    // the score at the top stayed out of sight. Every page opens at its top.
    QWebEngineScript openAtTop;
    openAtTop.setName(QStringLiteral("ardo-open-at-top"));
    openAtTop.setSourceCode(QStringLiteral("history.scrollRestoration = 'manual';"));
    openAtTop.setInjectionPoint(QWebEngineScript::DocumentCreation);
    openAtTop.setWorldId(QWebEngineScript::ApplicationWorld);
    openAtTop.setRunsOnSubFrames(false);
    scripts().insert(openAtTop);
}

void BrowserPage::WarmUp() {
    m_warmUp = WarmUpStage::Asked;
    load(WarmUpUrl());
}

bool BrowserPage::IsWarmingUp() const {
    return m_warmUp == WarmUpStage::Asked || m_warmUp == WarmUpStage::Loading;
}

bool BrowserPage::MayTakeFilePage() const {
    return m_warmUp != WarmUpStage::Loading;
}

bool BrowserPage::EndsWarmUp(const QWebEngineLoadingInfo& loading) {
    if (!IsWarmingUp() || loading.url() != WarmUpUrl()) return false;
    m_warmUp = loading.status() == QWebEngineLoadingInfo::LoadStartedStatus ? WarmUpStage::Loading
                                                                            : WarmUpStage::Done;
    return true;
}

void BrowserPage::triggerAction(WebAction action, bool checked) {
    switch (action) {
        case Back:
        case Forward:
        case Reload:
        case ReloadAndBypassCache:
        case OpenLinkInThisWindow:
        case OpenLinkInNewWindow:
        case OpenLinkInNewTab:
        case OpenLinkInNewBackgroundTab:
        case ViewSource:
            return;
        default:
            QWebEnginePage::triggerAction(action, checked);
    }
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // A page not shown yet goes nowhere but to the empty document that starts it.
    if (m_browser->page() != this) return IsWarmingUp() && url == WarmUpUrl();
    return m_browser->AcceptNavigation(url, isMainFrame && type == NavigationTypeTyped);
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType) {
    // Links with a target and window.open would open windows beside the test: none opens.
    return nullptr;
}

void BrowserPage::javaScriptAlert(const QUrl&, const QString& text) {
    // The engine's own box is captioned in English with the page's file URL; the test-taker
    // sees the window's title instead, as in every other message of the program.
    QWidget* window = m_browser->window();
    const QString caption =
        window->windowTitle().isEmpty() ? MessageBox::ApplicationName() : window->windowTitle();
    MessageBox::Show(window, caption, text, QMessageBox::Warning);
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                           int lineNumber, const QString& sourceId) {
    qCDebug(pageConsole) << sourceId << lineNumber << message;
}

}  // namespace ardo
