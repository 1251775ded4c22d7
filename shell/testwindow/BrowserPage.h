#pragma once

#include <QWebEngineLoadingInfo>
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

    // Starts the page's renderer with an empty document, which ties it to no site: the
    // first file page the page is given loads in that renderer.
    void WarmUp();
    // Whether a change of loading belongs to the warm-up; the warm-up is over once it
    // has ended.
    bool EndsWarmUp(const QWebEngineLoadingInfo& loading);
    // Whether the page may be given a file page now. The empty document, once it has
    // begun loading, can still commit after a new navigation has been asked for and take
    // its place: before that or after it, but not in between.
    bool MayTakeFilePage() const;

    void triggerAction(WebAction action, bool checked = false) override;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& text) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;

private:
    bool IsWarmingUp() const;

    CWebBrowser2* m_browser;
    enum class WarmUpStage { None, Asked, Loading, Done };
    WarmUpStage m_warmUp = WarmUpStage::None;
};

}  // namespace ardo
