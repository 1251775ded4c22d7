#pragma once

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "assessment/QuestionType.h"
#include "authoring/TestOutline.h"
#include "authoring/TextEdit.h"
#include "shell/authoring/OutlinePlace.h"

class QAction;
class QStackedWidget;
class QToolButton;
class QTreeView;

namespace ardo {

class DivisionForm;
class OutlineTreeModel;
class QuestionForm;
class TestForm;

// The left side of the test editor: the test's outline as a tree, and under it the form of
// what is selected there (the test, a division, a question). The pane never changes the
// text: every change the teacher makes in the tree or a form is handed to the window as the
// edits of the text that make it, and the pane shows the outline the window reads from the
// text afterwards. The selection and the folded branches keep their places (division d,
// question q, answer a) across every new outline.
class EditorOutlinePane : public QWidget {
    Q_OBJECT

public:
    explicit EditorOutlinePane(QWidget* parent = nullptr);

    // Called after every change of the text, with the outline read from it.
    void ShowOutline(const TestOutline& outline, const std::string& utf8Text);
    // The test's file, where pictures are copied beside it; empty for a test not saved yet.
    void SetTestPath(const QString& path);

    // What is selected, and selecting it as the teacher would in the tree.
    OutlinePlace Selection() const { return m_place; }
    void Select(const OutlinePlace& place);

    // Hands on what the teacher typed in a form and has not yet gone into the text (the
    // window calls it before saving).
    void CommitPendingText();

signals:
    // The window applies the edits to the text as one step of its undo, named undoText.
    void EditsRequested(std::vector<ardo::TextEdit> edits, QString undoText);
    // The division and the question being edited, for the preview; -1 when none.
    void SelectionChanged(int division, int question);

private:
    void MakeActions();
    QToolButton* MakeAddQuestionButton();
    void ApplyOutline();
    void ShowForm();
    void TakeCurrent(const OutlinePlace& place);
    std::vector<OutlinePlace> ExpandedPlaces() const;
    OutlinePlace NearestPlace(OutlinePlace place) const;
    void Request(TextEdits edits, const QString& undoText,
                 const OutlinePlace& selectAfter = OutlinePlace());
    void ConnectTestForm();
    void ConnectDivisionForm();
    void ConnectQuestionForm();
    void UpdateActions();

    void AddDivision();
    void AddQuestion(AnswerKind kind);
    void AddAnswer();
    void AddAfterSelection();
    void RemoveSelection();
    void MoveSelection(int step);
    void Move(const OutlinePlace& from, const OutlinePlace& to);

    QTreeView* m_tree = nullptr;
    OutlineTreeModel* m_model = nullptr;
    QStackedWidget* m_forms = nullptr;
    QWidget* m_noForm = nullptr;
    TestForm* m_testForm = nullptr;
    DivisionForm* m_divisionForm = nullptr;
    QuestionForm* m_questionForm = nullptr;
    QAction* m_addDivision = nullptr;
    QAction* m_addQuestion = nullptr;
    QAction* m_addAnswer = nullptr;
    QAction* m_insert = nullptr;
    QAction* m_remove = nullptr;
    QAction* m_moveUp = nullptr;
    QAction* m_moveDown = nullptr;

    TestOutline m_outline;
    std::string m_text;
    OutlinePlace m_place;
    OutlinePlace m_selectAfter;
    int m_answerRowAfter = -1;
    bool m_firstOutline = true;
    bool m_applying = false;
    bool m_outlinePending = false;
};

}  // namespace ardo
