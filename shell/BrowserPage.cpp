#include "BrowserPage.h"

#include <QLoggingCategory>

#include "CWebBrowser2.h"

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

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                           int lineNumber, const QString& sourceId) {
    qCDebug(pageConsole) << sourceId << lineNumber << message;
}

}  // namespace ardo
