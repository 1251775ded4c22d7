#pragma once

#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

#include "assessment/QuestionType.h"
#include "authoring/EditedTest.h"
#include "authoring/Finding.h"
#include "authoring/TestOutline.h"
#include "authoring/TextEdit.h"
#include "shell/authoring/SourceText.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QTabWidget;

namespace ardo {

class BrowserDialog;
class EditorOutlinePane;
class EditorPreview;
class HelpWindow;
class SourceEditor;
class TestMarkupHighlighter;

// The test editor: the test's outline and forms on the left, its markup and the page as a
// pupil will see it on the right, the checker's findings under the markup. The window
// holds the test's text (UTF-8) in the source view's document: every change, typed or made
// by a form, is an edit of that document, so its undo covers both, and after each one the
// outline, the findings and the preview follow. Saving writes the text back in the file's
// own form; "Пройти тест" saves and takes the test as a pupil would, recording nothing.
class EditorWindow : public QMainWindow {
    Q_OBJECT

public:
    // How long the checker waits after a change before it looks at the text.
    static constexpr int kCheckPauseMs = 300;

    explicit EditorWindow(QWidget* parent = nullptr);
    ~EditorWindow() override;

    // The window's name where a pupil's account is told it stays shut.
    static QString Name();
    // Asks the kind of a new test's first question; none when the teacher cancels.
    static std::optional<AnswerKind> AskQuestionKind(QWidget* parent);

    // Opens a test file for editing in place of the test shown (asked first when it has
    // changes). False, with the reason told, when it cannot be opened.
    bool OpenFile(const QString& path);
    // Starts a new test of one question of the kind, saved at path at once. False, told,
    // when it cannot be written.
    bool CreateTest(const QString& path, AnswerKind kind);

    // The test's text as it stands (UTF-8), its outline, its file and whether it has
    // changes that are not saved.
    const std::string& Text() const { return m_text; }
    const TestOutline& Outline() const { return m_outline; }
    QString FilePath() const { return m_path; }
    bool IsModified() const;
    // The findings of the last finished check, and whether a check is still to come for
    // the text as it stands.
    const Findings& CurrentFindings() const { return m_findings; }
    bool IsCheckPending() const;

    // Applies the edits (made for the text as it stands) as one step of the undo.
    void ApplyEdits(const TextEdits& edits, const QString& undoText);
    // The part of the test the preview shows: division and question from 0, -1 for all.
    void ShowInPreview(int division, int question);

    EditorOutlinePane& OutlinePane() const { return *m_outlinePane; }
    SourceEditor& Source() const { return *m_source; }
    EditorPreview& Preview() const { return *m_preview; }
    // The test window of "Пройти тест", made on first use.
    BrowserDialog& TrialWindow();

    // A new test at path: its first question's kind asked, then made and saved there.
    bool NewTestAt(const QString& path);

public slots:
    // A new test: its first question's kind, then where it goes.
    void NewTest();
    void Open();
    bool Save();
    bool SaveAs();
    // Closes the test, asking first when it has changes; false when the teacher keeps it.
    bool CloseTest();
    void TryTest();
    void ShowHelp();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void CreatePanes();
    // Puts a text into the document as the starting point of its undo.
    void LoadText(const std::string& text);
    void OnDocumentChanged();
    void OnCursorMoved();
    void ScheduleCheck();
    void StartCheck();
    void ShowFindings(const Findings& findings);
    void GoToFinding(QListWidgetItem* item);
    // Whether the changes may be left: saved, given up, or none; false to keep them.
    bool MayLeaveChanges();
    bool WriteTo(const QString& path);
    void WatchFile();
    // Shows the test just opened or made, as the start of its undo.
    void TakeTest(EditedTest test);
    void OnFileChangedOnDisk();
    void UpdateTitle();
    void UpdateActions();

    // The file being edited, and its path as the widgets name it.
    std::optional<EditedTest> m_test;
    QString m_path;
    std::string m_text;
    TestOutline m_outline;
    SourceText m_sourceText;
    Findings m_findings;

    EditorOutlinePane* m_outlinePane = nullptr;
    SourceEditor* m_source = nullptr;
    TestMarkupHighlighter* m_highlighter = nullptr;
    QListWidget* m_findingsList = nullptr;
    EditorPreview* m_preview = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_position = nullptr;
    QLabel* m_form = nullptr;
    std::unique_ptr<BrowserDialog> m_trialWindow;
    std::unique_ptr<HelpWindow> m_help;

    QTimer m_checkPause;
    QFutureWatcher<Findings> m_check;
    // The text's version that the running check looks at, and the one it is to catch up with.
    int m_textVersion = 0;
    int m_checkedVersion = -1;
    int m_checkingVersion = -1;
    QFileSystemWatcher m_watcher;
    bool m_loading = false;
    bool m_askingReload = false;
    // The part the preview shows, as the outline or the cursor last chose it.
    int m_previewDivision = -1;
    int m_previewQuestion = -1;
};

}  // namespace ardo
