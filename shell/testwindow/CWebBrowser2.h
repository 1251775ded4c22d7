#pragma once

#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ardo {

class BrowserPage;
class PagePrinter;

// The web browser control of the program's windows: a web engine view whose navigations
// can be inspected and cancelled before they start, with idle and busy states, printing
// and saving of the shown page, five text sizes and the program's own pages and images
// under the "res" scheme.
class CWebBrowser2 : public QWebEngineView {
    Q_OBJECT

public:
    // The document states of the control: nothing loaded yet, loading, complete.
    enum ReadyStateValue { kUninitialized = 0, kLoading = 1, kComplete = 4 };
    // Commands of ExecWB.
    enum Command { kSaveAs = 4, kPrint = 6 };
    static constexpr int kTextSizeCount = 5;
    static constexpr int kMediumTextSize = 2;
    // The blank page's resource id.
    static constexpr int kBlankPage = 137;

    // Called for every navigation, frames included, before it starts: the URL as 8-bit
    // percent-encoded text, and a flag that cancels the navigation when set.
    using BeforeNavigate2Handler = std::function<void(const std::string& url, bool& cancel)>;
    // Asked before the page is saved (kSaveAs) or printed (kPrint) into a file: whether it
    // may be written there. A refusal has been told to the user already.
    using TargetCheck = std::function<bool(const QString& path, int command)>;

    explicit CWebBrowser2(QWidget* parent = nullptr);
    ~CWebBrowser2() override;

    void SetBeforeNavigate2(BeforeNavigate2Handler handler);
    // Save and Print write only where the check allows; anywhere without one.
    void SetTargetCheck(TargetCheck check);

    // Starts loading the URL; an 8-bit URL keeps its bytes (a byte above 127 travels as
    // its percent escape).
    //
    // From the program's own page (the blank page) to a file page, the file page is shown
    // in a page of the control's made for it in advance, whose renderer is running
    // already: the engine would otherwise start one for the file's site only then, which
    // takes a while. The navigation handler is asked about it at once, and the page changes
    // only if it goes ahead.
    void Navigate(const std::string& url);
    void Navigate(const QUrl& url);
    // Asks the navigation handler now about the navigation last given to Navigate, if
    // nobody has asked yet, rather than when the engine gets to it; the engine is given
    // the same answer, and a refused navigation is stopped. Returns the answer.
    bool AnswerPendingNavigation();
    // True while a navigation or download is under way.
    bool Busy() const { return m_busy; }
    int ReadyState() const { return m_readyState; }
    // kPrint: the print dialog, then the page is printed. kSaveAs: the save dialog, then the
    // page is saved as a single HTML file. Other commands do nothing.
    void ExecWB(int command);
    // Navigates to "res://<program path>/<id>"; false, with nothing done, when the
    // program's path is unknown.
    bool LoadFromResource(int id);
    // Text size level 0 to 4, 2 being 100 %; it stays for the pages that follow.
    void SetTextSize(int level);
    int TextSize() const { return m_textSize; }
    static double ZoomFactorOf(int level);

    // The program file's path used for res URLs; the running program's by default.
    void SetModulePath(const std::string& modulePath) { m_strModulePath = modulePath; }

    // The page's engine calls this for every navigation; returns whether it may go on.
    // byProgram: the main frame's navigation to a URL given to load(), not the page's own.
    bool AcceptNavigation(const QUrl& url, bool byProgram);

signals:
    // A navigation has finished, the document is complete (or failed) and the control idle.
    void DocumentComplete(bool ok);
    // A print job has ended: the PDF written, or the job handed to the printer.
    void PrintFinished(bool ok);

protected:
    // Dropping a file would take a test-taker away from a running test: drops are refused,
    // by the view and by the engine's own child widget.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnLoadStarted();
    void OnLoadFinished(bool ok);
    void Print();
    void SaveAs();
    // The navigation handler's verdict on a URL.
    bool HandlerAccepts(const QUrl& url);
    // The verdict on the navigation last given to Navigate.
    bool ProgramNavigationAccepted();
    // A page of the control's: its settings and its load signals, which count only while
    // it is the page shown.
    BrowserPage* MakePage();
    // The page that takes the next file page after the program's own, its renderer
    // started; made once the program's own page has been asked for.
    void PrepareFilePage();
    // Shows the prepared page in place of the current one.
    void TakeFilePage();
    // A file name after the shown page's, with the suffix.
    QString SuggestedName(const QString& suffix) const;

    BrowserPage* m_page = nullptr;
    BrowserPage* m_filePage = nullptr;
    BeforeNavigate2Handler m_beforeNavigate2;
    TargetCheck m_targetCheck;
    // The URL Navigate last gave the engine, until the engine asks about it, and the
    // handler's answer when it was asked before the engine: not asked a second time.
    QUrl m_loadedByProgram;
    std::optional<bool> m_pendingVerdict;
    // The scheme of the page Navigate last sent the control to, and of the one before,
    // which a refusal of the navigation brings back.
    QString m_navigatedScheme;
    QString m_schemeBefore;
    PagePrinter* m_pagePrinter = nullptr;
    std::string m_strModulePath;
    int m_readyState = kUninitialized;
    int m_textSize = kMediumTextSize;
    bool m_busy = false;
};

}  // namespace ardo
