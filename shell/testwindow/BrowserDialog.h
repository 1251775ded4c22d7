#pragma once

#include <QDialog>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <string>

#include "assessment/ActionHost.h"
#include "assessment/TestWindowState.h"

class QLineEdit;
class QToolButton;

namespace ardo {

class ActionDispatcher;
class CWebBrowser2;
class FocusWatch;
class ServerUploader;

// The window in which every page appears: the browser control under a strip of three
// buttons (print, save, text size) and a one-line banner. Every navigation of the control
// goes to the dispatcher first, which has pages written and asks for them to be shown.
//
// Created hidden; the start dialog shows it and it puts itself away again on Continue or
// on a close while no test runs. While a test runs it refuses to close.
class BrowserDialog : public QDialog, public ActionHost {
    Q_OBJECT

public:
    // modulePath: the program file's path, which the pages' res URLs name. uploader: the
    // spool's courier, which takes each result on to the results server when the settings
    // name one; none keeps results from the server.
    explicit BrowserDialog(const std::string& modulePath, ServerUploader* uploader = nullptr,
                           QWidget* parent = nullptr);
    ~BrowserDialog() override;

    CWebBrowser2& Browser() const { return *m_browser; }
    // Where the window stands: its page, whether a test runs, exam mode's absences.
    TestWindowState& State();
    const TestWindowState& State() const;
    // The main window (the start dialog) that Continue and a close restore.
    void SetMainWindow(QWidget* mainWindow) { m_mainWindow = mainWindow; }
    QWidget* MainWindow() const { return m_mainWindow; }
    // Text size level of the control, 0 to 4.
    int TextSizeLevel() const { return m_nZoom; }
    // Exam mode: a running test fills the screen without a frame, above other windows;
    // each time its window is left is counted and goes with the result. Either makes the
    // window an exam's: it has no Save and no Print, and so no dialog that browses the
    // file system.
    void SetExamMode(bool fullScreen, bool recordFocus);
    // Test pages whose choice inputs the keyboard reaches.
    void SetKeyboardAnswering(bool keyboard);
    // A teacher's trial of tests: pages and result pages as a pupil's, nothing recorded.
    void SetTrial(bool trial);
    bool IsExamMode() const { return m_examFullScreen || State().recordFocus; }

    // The window is shown maximised the first time it comes up and then clears this.
    bool m_bMaximizeOnShow = true;
    // Shows the window when it is hidden or minimised (maximised the first time, then in
    // the state the user last gave it), brings it to the foreground so that the keys go to
    // its page, and marks it in use.
    void BringUp();

    // While a test runs: tells the test-taker that the test cannot be left but by its
    // submit button, and returns true. Otherwise false, and nothing shown.
    bool RefuseWhileTestRuns();

    // ActionHost. Each is carried out from a queued call, in the order asked, after the
    // navigation handler that asked for it has returned.
    void PostShowPage(const std::string& pagePath) override;
    void HideBrowser() override;
    void LoadBlankPage() override;
    void RestoreMainWindow() override;
    void ShowMessage(const std::string& text) override;
    // On a worker thread of its own, one job after another; done comes back to the window's
    // thread, and after it whatever the job recorded goes to the results server.
    void RunInBackground(std::function<void()> work, std::function<void()> done) override;

public slots:
    void Print();
    void SaveAs();
    // Text size step: 2, 3, 4, 0, 1, 2... Nothing while the control is busy.
    void StepTextSize();
    // Escape and the close button.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateButtons();
    void CreateBanner();
    void OnBeforeNavigate2(const std::string& url, bool& cancel);
    // Whether Save or Print may write the page to path: never over the test whose page is
    // out, its journal, its results file or its template. A refusal is told.
    bool MayWritePageTo(const QString& path, int command);
    void OnDocumentComplete();
    void ShowPage();
    // The queued call of PostShowPage, which does nothing when the page is out already.
    void ShowQueuedPage();
    // Enters the exam screen for a running test in exam mode, and leaves it afterwards.
    void UpdateExamScreen();
    void ChangeWindowFlags(Qt::WindowFlags flags);
    // The line over the test page that tells the pupil the absence was noted.
    void ShowAbsenceNotice();
    // Refuses to close while a test runs; otherwise hides the window and hands back to
    // the main window.
    void CloseUnlessTestRunning();
    void HideAndRestoreMainWindow();
    void RestoreMainWindowNow();

    CWebBrowser2* m_browser = nullptr;
    QToolButton* m_btnPrint = nullptr;
    QToolButton* m_btnSaveAs = nullptr;
    QToolButton* m_btnZoom = nullptr;
    QLineEdit* m_editBanner = nullptr;
    QPointer<QWidget> m_mainWindow;
    std::unique_ptr<ActionDispatcher> m_dispatcher;
    // Results go on to the server through it after each request; the start dialog's.
    QPointer<ServerUploader> m_uploader;
    int m_nZoom = 2;
    // Whether the user last left the window maximised (minimising aside).
    bool m_leftMaximized = false;
    // A show-page request came while the control was busy: shown when it is idle.
    bool m_showPending = false;
    // PostShowPage's call is still queued.
    bool m_showQueued = false;
    // The page asked for last.
    std::string m_pageToShow;
    // The one thread that writes records, so that they arrive in the order they were made
    // and the window never waits on a file lock.
    QThreadPool m_recordWriter;
    FocusWatch* m_focusWatch = nullptr;
    // The test the last request named: its files are guarded from Save and Print.
    std::string m_guardedTest;
    bool m_examFullScreen = false;
    bool m_onExamScreen = false;
    bool m_maximizedBeforeExam = true;
};

}  // namespace ardo
