#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/TestCatalogue.h"
#include "shell/common/TeacherAccess.h"
#include "shell/start/TestFolderWatch.h"
#include "shell/testwindow/BrowserDialog.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;

namespace ardo {

class CatalogueScan;
class EditorWindow;
class HelpWindow;
class ResultsWindow;
class ServerUploader;
class TestListModel;
class SplashDialog;

// The program's main window: the test catalogue listed by title, a box for the
// test-taker's full name with the names of "names.lst", and a menu. From here a test is
// started, its question list or journal shown, another test file added, the help or the
// About box opened, and the program left. The pages themselves appear in the browser
// window, which this dialog owns; while one is out the dialog stays minimised.
class StartDialog : public QDialog {
    Q_OBJECT

public:
    // modulePath: the program file's path. commandLine: a test to select at start.
    // splash: the splash screen the catalogue scan drives, or none.
    StartDialog(const std::string& modulePath, const std::string& commandLine,
                SplashDialog* splash = nullptr, QWidget* parent = nullptr);
    ~StartDialog() override;

    // The folders the catalogue lists, scanned at the initialisation; the current
    // directory (the program's folder) unless set.
    void SetTestFolders(std::vector<std::string> folders) { m_testFolders = std::move(folders); }
    // In place of SetTestFolders, a scan of the test folders begun before the dialog was
    // made: its folders are the ones the catalogue lists, and the initialisation takes its
    // catalogue instead of reading them. The watch, when given, has begun to list the same
    // folders, and the dialog keeps it as its own.
    void SetCatalogueScan(std::unique_ptr<CatalogueScan> scan,
                          std::unique_ptr<TestFolderWatch> watch = nullptr);
    // The results server of the settings (a connection string; none when empty), which
    // the browser window sends the results to and the results window reads. Set before
    // the dialog is first shown.
    void SetResultsServer(std::string server);
    // The spool's courier that the browser and the results window share; made on first
    // use, with the server set.
    ServerUploader& Uploader();

    // Reads the catalogue and the names and selects the command line's test. Runs once,
    // before the dialog is first shown.
    void Initialise();
    // Initialise, then the dialog runs as the main window until the user leaves the
    // program; no other window is blocked meanwhile.
    int Run();
    // Shows the dialog as the program's main window: maximised in an exam, so that a kiosk's
    // screen shows its controls in the middle from the first frame on.
    void ShowMainWindow();

    // Selects the catalogue entry of the file, adding it first when it is not listed.
    // An unreadable file is listed as "Не удалось открыть файл" when keepUnreadable is
    // set, and otherwise changes nothing. Returns whether an entry is now selected for it.
    bool SelectOrAddTest(const std::string& path, bool keepUnreadable);
    // A test path handed over by a later start: the program's window comes forward and
    // the test is selected or added; an empty path only brings the window forward. Paths
    // that come during the initialisation wait for its end.
    void ReceiveTest(const std::string& path);

    // The browser window, made on first use; the dialog makes it once it has been drawn.
    BrowserDialog& Browser();
    // The browser window's exam mode, kept until the window is made. Either makes the
    // dialog an exam's: its menu offers no teacher's window (the question list, the
    // results) and nothing that browses the file system (Открыть, the "..." button), and
    // it keeps to the middle of a screen that it fills (a kiosk's).
    void SetExamMode(bool fullScreen, bool recordFocus);
    // Test pages whose choice inputs the keyboard reaches, from the settings.
    void SetKeyboardAnswering(bool keyboard);
    bool IsExamMode() const { return m_examFullScreen || m_examRecordFocus; }
    // A message shown once the dialog is up the first time (where the samples went).
    void SetFirstStartNotice(QString notice) { m_firstStartNotice = std::move(notice); }
    // Who opens the teacher's windows; everybody unless set.
    void SetTeacherAccess(TeacherAccess access) { m_teachers = std::move(access); }
    const TestCatalogue& Catalogue() const { return m_catalogue; }
    // The selected entry's position in the catalogue, or -1.
    int SelectedTest() const;

    // The full name taken from the name box when a test starts (Windows-1251).
    std::string m_strName;

public slots:
    void StartTesting();
    void ShowQuestionList();
    void ShowJournal();
    void CheckTest();
    void OpenTest();
    void ExitProgram();
    void ShowHelp();
    void ShowResults();
    // The test editor: a new test (its first question's kind, then its file), the editor
    // by itself, or the selected test in it. Teachers only; an exam offers none of them.
    void CreateTest();
    void ShowEditor();
    void EditTest();
    void ShowAbout();
    // Escape and the close box leave the program.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateControls();
    void CreateMenu();
    void LoadLogo();
    void LoadNames();
    // Takes the scan's catalogue once it is complete, the splash showing meanwhile how far
    // it has come; returns the number of tests listed.
    int TakeCatalogue(std::vector<std::string>& unavailable);
    void ReportUnavailableFolders(const std::vector<std::string>& folders);
    // Selects the entry at the position (none for -1) and shows its file as the box's tip.
    void SelectEntry(int position);
    void ShowBrowser(const std::string& address);
    // A sealed test opens only with its key: its password is asked when it is first
    // started in a run, and the key kept in memory (TestKeyring) until the program ends.
    // False when the password is not given or not accepted (the user is told).
    bool UnlockSealedTest(const std::string& path);
    // Writes the catalogue to the file named by ARDO_STATE_REPORT, when it is set, so that
    // tests of a running program see what it lists and selects.
    void ReportState() const;

    // Whether a page is out in the browser window.
    bool IsPageOut() const;
    // The status line under the dialog: shown while results wait because the results
    // server could not take them, hidden otherwise.
    void ShowSpoolStatus();
    // Names, under the dialog, a test folder in which other accounts may rename or remove
    // files they do not own (no sticky bit): a pupil could replace the class's journal there.
    void ShowFolderWarning();
    // The editor's window, made on first use and brought up; null for a pupil's account.
    EditorWindow* OpenEditor();

    // Shows or hides what an exam's dialog does not offer.
    void ApplyExamMode();
    // Lists the tests saved into the folder since it was read, the selection kept.
    void AddNewTests(const QString& folder);

    // Before the windows that use it, so that it goes after them.
    std::unique_ptr<ServerUploader> m_uploader;
    std::string m_resultsServer;
    std::unique_ptr<BrowserDialog> m_browserDialog;
    TeacherAccess m_teachers;
    bool m_browserQueued = false;
    bool m_examFullScreen = false;
    bool m_examRecordFocus = false;
    bool m_keyboardAnswering = false;
    std::string m_modulePath;
    TestCatalogue m_catalogue;
    std::string m_commandLine;
    std::vector<std::string> m_testFolders{"."};
    std::unique_ptr<CatalogueScan> m_scan;
    SplashDialog* m_splash = nullptr;
    std::unique_ptr<HelpWindow> m_helpWindow;
    std::unique_ptr<ResultsWindow> m_resultsWindow;
    std::unique_ptr<EditorWindow> m_editorWindow;
    TestFolderWatch* m_folderWatch = nullptr;
    QString m_firstStartNotice;
    std::vector<std::string> m_receivedPaths;  // handed over during the initialisation
    bool m_initialised = false;

    QLabel* m_logo = nullptr;
    QComboBox* m_testsBox = nullptr;
    TestListModel* m_testList = nullptr;  // the box's rows
    QPushButton* m_browseButton = nullptr;
    QComboBox* m_namesBox = nullptr;
    QPushButton* m_startButton = nullptr;
    QLabel* m_spoolStatus = nullptr;
    QLabel* m_folderWarning = nullptr;
};

}  // namespace ardo
