#pragma once

#include <QWebEnginePage>

namespace ardo {

class CWebBrowser2;

// The page behind the browser control: hands every navigation to the control before it
// starts, opens no windows, and ignores the engine's own Back, Forward and Reload so that
// a test-taker cannot leave a running test through them. A page's alert is one of the
// program's own message boxes.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT

public:
    BrowserPage(QWebEngineProfile* profile, CWebBrowser2* browser);

    void triggerAction(WebAction action, bool checked = false) override;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& text) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;

private:
    CWebBrowser2* m_browser;
};

}  // namespace ardo
