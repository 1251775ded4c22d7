#include "BrowserPage.h"

#include <QLoggingCategory>
#include <QWidget>

#include "CWebBrowser2.h"
#include "MessageBox.h"

namespace ardo {

namespace {
Q_LOGGING_CATEGORY(pageConsole, "ardo.page.console", QtWarningMsg)
}

BrowserPage::BrowserPage(QWebEngineProfile* profile, CWebBrowser2* browser)
    : QWebEnginePage(profile, browser), m_browser(browser) {}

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

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return m_browser->AcceptNavigation(url);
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
