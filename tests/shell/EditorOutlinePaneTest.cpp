// The editor's outline pane driven through its widgets as a teacher would (clicks and keys
// in the tree and the forms), against a small test: each change comes out as the edits of
// exactly its own bytes, the tree reorders by keyboard and by a drop, adds and removes,
// and keeps its selection and folded branches when the text changes under it.
//
// The pane's window is played by a few lines here: the edits asked for are applied to the
// text and the outline read again, as the editor's window does it.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <string>

#include "authoring/TestOutline.h"
#include "authoring/TextEdit.h"
#include "shell/authoring/EditorOutlinePane.h"
#include "shell/authoring/OutlineTreeModel.h"
#include "shell/authoring/QuestionForm.h"
#include "shell/authoring/SymbolTable.h"
#include "shell/authoring/TestPictures.h"
#include "shell/common/FileDialog.h"
#include "tests/support/qt/ShellTest.h"

using namespace ardo;

namespace {

const std::string kTest =
    "<html><head><title>Дроби</title>\n"
    "<mark score=\"85%\">5</mark>\n"
    "<mark>2</mark>\n"
    "</head><body>\n"
    "<division inquire=\"2\">\n"
    "<question qbgcolor=\"#E0ECFF\">Какая дробь больше?\n"
    "<answer score=\"0\">2/3\n"
    "<answer score=\"1\">3/4\n"
    "<question type=\"checkbox\">Какие равны 1/2?\n"
    "<answer score=\"1\">2/4\n"
    "<answer score=\"-1\">3/5\n"
    "</division>\n"
    "<division>\n"
    "<question type=\"number\">Сколько будет 1/4 десятичной дробью?\n"
    "<answer score=\"1\" tolerance=\"0,01\">0,25\n"
    "</division>\n"
    "</body></html>\n";

// The text with each `from` replaced by its `to`, the first occurrence of each.
std::string Replaced(std::string text,
                     std::initializer_list<std::pair<std::string, std::string>> changes) {
    for (const auto& [from, to] : changes) {
        const std::size_t at = text.find(from);
        if (at == std::string::npos) {
            qWarning("the fixture has no %s", from.c_str());
            return {};
        }
        text.replace(at, from.size(), to);
    }
    return text;
}

// The window's side of the pane: the text, the edits applied to it, and the outline of the
// text shown again after each.
class Editing {
public:
    explicit Editing(const std::string& text = kTest) : m_text(text) {
        QObject::connect(&pane, &EditorOutlinePane::EditsRequested, &pane,
                         [this](std::vector<TextEdit> edits, const QString& undoText) {
                             QVERIFY(AreApplicable(edits, m_text.size()));
                             m_text = ApplyEdits(m_text, edits);
                             undoTexts.append(undoText);
                             pane.ShowOutline(ReadOutline(m_text), m_text);
                         });
        QObject::connect(&pane, &EditorOutlinePane::SelectionChanged, &pane, [this](int d, int q) {
            selections.append({d, q});
        });
        pane.resize(700, 900);
        pane.ShowOutline(ReadOutline(m_text), m_text);
        pane.show();
        QVERIFY(WaitUntilExposed(pane));
    }

    const std::string& Text() const { return m_text; }
    QTreeView* Tree() { return pane.findChild<QTreeView*>(QStringLiteral("outlineTree")); }
    OutlineTreeModel* Model() { return qobject_cast<OutlineTreeModel*>(Tree()->model()); }
    template <typename Widget>
    Widget* Find(const char* name) {
        auto* widget = pane.findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) qWarning("no widget %s", name);
        return widget;
    }

    // Clicks the place's row in the tree.
    void Click(const OutlinePlace& place) {
        const QModelIndex index = Model()->IndexOf(place);
        QVERIFY(index.isValid());
        Tree()->scrollTo(index);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {},
                          Tree()->visualRect(index).center());
        QCOMPARE(pane.Selection(), place);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
        Tree()->setFocus();
        QTest::keyClick(Tree(), static_cast<Qt::Key>(key), modifiers);
    }
    // Types the value into a table's cell as a teacher does: double click, the old value
    // selected, the new one typed, Enter.
    void EditCell(QTableWidget* table, int row, int column, const QString& value) {
        QTableWidgetItem* item = table->item(row, column);
        QVERIFY(item != nullptr);
        const QPoint at = table->visualItemRect(item).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor != nullptr && table->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        TypeText(editor, value);
        QTest::keyClick(editor, Qt::Key_Return);
        // The table takes the value once the event loop runs again.
        const QPointer<QWidget> open = editor;
        QVERIFY(WaitUntil([open] { return open.isNull() || !open->isVisible(); }));
    }
    // Types into a line edit and leaves it with Enter.
    void EditLine(const char* name, const QString& value) {
        auto* line = Find<QLineEdit>(name);
        QVERIFY(line != nullptr);
        line->setFocus();
        line->selectAll();
        TypeText(line, value);
        QTest::keyClick(line, Qt::Key_Return);
    }
    int QuestionCount(int d) { return int(ReadOutline(m_text).divisions.at(d).questions.size()); }

    EditorOutlinePane pane;
    QStringList undoTexts;
    QList<QPair<int, int>> selections;

private:
    std::string m_text;
};

}  // namespace

class EditorOutlinePaneTest : public QObject {
    Q_OBJECT

private slots:
    void treeShowsTheOutline();
    void answerTableEditsOnlyItsValue();
    void questionTextFormattingAndSymbols();
    void kindChangesTheTagAndTheColumns();
    void coloursAndSkipOfAQuestion();
    void testFormEdits();
    void badMarkThresholdIsRefusedAndLosesNothing();
    void divisionFormEdits();
    void reorderByKeyboard();
    void reorderByDrop();
    void addAndRemoveFromTheTree();
    void addAndRemoveAnswersInTheForm();
    void selectionAndFoldsSurviveAChange();
    void windowsLineEndsStayInATypedText();
    void pictureIsCopiedBesideTheTest();
    void pictureNamesAreSafeAndUnique();
};

void EditorOutlinePaneTest::treeShowsTheOutline() {
    Editing editing;
    OutlineTreeModel* model = editing.Model();
    QCOMPARE(model->rowCount(), 3);  // the test, two divisions
    const auto text = [&](const OutlinePlace& place) {
        return model->data(model->IndexOf(place)).toString();
    };
    QCOMPARE(text(OutlinePlace::Test()), QStringLiteral("Тест: Дроби"));
    QCOMPARE(text(OutlinePlace::Mark(0)), QStringLiteral("Оценка 5 — от 85%"));
    QCOMPARE(text(OutlinePlace::Mark(1)), QStringLiteral("Оценка 2 — остальным"));
    QCOMPARE(text(OutlinePlace::Division(0)), QStringLiteral("Раздел 1: задаётся 2 из 2"));
    QCOMPARE(text(OutlinePlace::Division(1)), QStringLiteral("Раздел 2: задаётся 1 из 1"));
    QCOMPARE(text(OutlinePlace::Question(0, 1)),
             QStringLiteral("2. Какие равны 1/2? — несколько ответов, макс. 1"));
    QCOMPARE(text(OutlinePlace::Answer(0, 1, 1)), QStringLiteral("3/5 — -1 балл"));
    QCOMPARE(text(OutlinePlace::Answer(1, 0, 0)), QStringLiteral("0,25 ± 0,01 — 1 балл"));
    // The first question is open in its form from the start.
    QCOMPARE(editing.pane.Selection(), OutlinePlace::Question(0, 0));
    QCOMPARE(editing.Find<QPlainTextEdit>("questionText")->toPlainText(),
             QStringLiteral("Какая дробь больше?"));
    SaveScreenshot(editing.pane, QStringLiteral("editor-outline-pane.png"));
}

void EditorOutlinePaneTest::answerTableEditsOnlyItsValue() {
    Editing editing;
    editing.Click(OutlinePlace::Answer(0, 0, 1));
    auto* table = editing.Find<QTableWidget>("answersTable");
    auto* form = editing.Find<QuestionForm>("questionForm");
    QCOMPARE(table->currentRow(), 1);
    editing.EditCell(table, 1, form->ColumnOf(QuestionForm::Column::Score), QStringLiteral("5"));
    QCOMPARE(editing.Text(), Replaced(kTest, {{"score=\"1\">3/4", "score=\"5\">3/4"}}));
    editing.EditCell(table, 0, form->ColumnOf(QuestionForm::Column::Text), QStringLiteral("5/6"));
    QCOMPARE(editing.Text(),
             Replaced(kTest, {{"score=\"1\">3/4", "score=\"5\">3/4"}, {"\">2/3\n", "\">5/6\n"}}));
    QCOMPARE(editing.undoTexts,
             (QStringList{QStringLiteral("Баллы ответа"), QStringLiteral("Текст ответа")}));
    // The table shows what the text now holds, and the row edited stays the current one.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("5/6"));
    QCOMPARE(table->currentRow(), 0);

    // A number's tolerance, in its own column.
    editing.Click(OutlinePlace::Question(1, 0));
    const int tolerance = form->ColumnOf(QuestionForm::Column::Tolerance);
    QVERIFY(tolerance > 0);
    QCOMPARE(form->ColumnOf(QuestionForm::Column::Pair), -1);
    editing.EditCell(table, 0, tolerance, QStringLiteral("0,05"));
    QVERIFY(editing.Text().find("tolerance=\"0,05\">0,25") != std::string::npos);
}

void EditorOutlinePaneTest::questionTextFormattingAndSymbols() {
    Editing editing;
    auto* text = editing.Find<QPlainTextEdit>("questionText");
    // "больше" selected and made bold.
    QTextCursor cursor = text->textCursor();
    const int start = int(text->toPlainText().indexOf(QStringLiteral("больше")));
    cursor.setPosition(start);
    cursor.setPosition(start + 6, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    QTest::mouseClick(editing.Find<QToolButton>("format_b"), Qt::LeftButton);
    QCOMPARE(editing.Text(), Replaced(kTest, {{"дробь больше?", "дробь <b>больше</b>?"}}));
    // With nothing selected, the pair of tags with the cursor between them: a power.
    cursor = text->textCursor();
    cursor.movePosition(QTextCursor::End);
    text->setTextCursor(cursor);
    TypeText(text, QStringLiteral(" 2"));
    QTest::mouseClick(editing.Find<QToolButton>("format_sup"), Qt::LeftButton);
    TypeText(text, QStringLiteral("3"));
    // A sign from the table goes where the cursor stands.
    const int sqrt = int(SymbolTable::Symbols().indexOf(QStringLiteral("√")));
    QTest::mouseClick(editing.Find<QToolButton>(qPrintable(QStringLiteral("symbol%1").arg(sqrt))),
                      Qt::LeftButton);
    editing.pane.CommitPendingText();
    QCOMPARE(editing.Text(),
             Replaced(kTest, {{"дробь больше?\n", "дробь <b>больше</b>? 2<sup>3√</sup>\n"}}));
    // Every change of the text went in as an undo step of its own, each a whole text.
    QVERIFY(editing.undoTexts.size() >= 3);
    QVERIFY(editing.undoTexts.filter(QStringLiteral("Текст вопроса")).size() ==
            editing.undoTexts.size());
}

void EditorOutlinePaneTest::kindChangesTheTagAndTheColumns() {
    Editing editing;
    auto* kind = editing.Find<QComboBox>("kindBox");
    auto* form = editing.Find<QuestionForm>("questionForm");
    QCOMPARE(kind->currentText(), QStringLiteral("Один ответ"));
    QCOMPARE(form->ColumnOf(QuestionForm::Column::Pair), -1);
    kind->setFocus();
    // The fifth kind, as a teacher reaches it with the keyboard in the open list.
    const int match = kind->findText(QStringLiteral("Соответствие"));
    QVERIFY(match > 0);
    kind->showPopup();
    for (int i = 0; i < match; ++i) QTest::keyClick(kind->view(), Qt::Key_Down);
    QTest::keyClick(kind->view(), Qt::Key_Return);
    QCOMPARE(editing.Text(), Replaced(kTest, {{"<question qbgcolor=\"#E0ECFF\">",
                                               "<question qbgcolor=\"#E0ECFF\" type=\"match\">"}}));
    QCOMPARE(kind->currentText(), QStringLiteral("Соответствие"));
    const int pair = form->ColumnOf(QuestionForm::Column::Pair);
    QVERIFY(pair > 0);
    auto* table = editing.Find<QTableWidget>("answersTable");
    QCOMPARE(table->horizontalHeaderItem(pair)->text(), QStringLiteral("Пара"));
    editing.EditCell(table, 0, pair, QStringLiteral("две трети"));
    QVERIFY(editing.Text().find("<answer score=\"0\" match=\"две трети\">2/3") !=
            std::string::npos);
}

void EditorOutlinePaneTest::coloursAndSkipOfAQuestion() {
    Editing editing;
    editing.EditLine("questionColourEdit", QStringLiteral("#FFFFE0"));
    editing.EditLine("answersColourEdit", QStringLiteral("white"));
    QTest::mouseClick(editing.Find<QCheckBox>("questionSkipBox"), Qt::LeftButton);
    QCOMPARE(editing.Text(),
             Replaced(kTest, {{"<question qbgcolor=\"#E0ECFF\">",
                               "<question qbgcolor=\"#FFFFE0\" abgcolor=\"white\" skip>"}}));
    // Emptied, the colour goes from the tag.
    editing.Find<QLineEdit>("questionColourEdit")->clear();
    editing.EditLine("questionColourEdit", QString());
    QVERIFY(editing.Text().find("qbgcolor") == std::string::npos);
    QVERIFY(editing.Model()
                ->data(editing.Model()->IndexOf(OutlinePlace::Question(0, 0)))
                .toString()
                .endsWith(QStringLiteral("пропускается")));
}

void EditorOutlinePaneTest::testFormEdits() {
    Editing editing;
    editing.Click(OutlinePlace::Test());
    editing.EditLine("titleEdit", QStringLiteral("Дроби, 5 класс"));
    auto* marks = editing.Find<QTableWidget>("marksTable");
    editing.EditCell(marks, 0, 1, QStringLiteral("90"));
    editing.EditCell(marks, 1, 0, QStringLiteral("<b>2</b>"));
    editing.EditLine("journalEdit", QStringLiteral("drobi.htm"));
    auto* minutes = editing.Find<QSpinBox>("timeLimitBox");
    minutes->setFocus();
    minutes->selectAll();
    TypeText(minutes, QStringLiteral("20"));
    QTest::keyClick(minutes, Qt::Key_Return);
    const std::string text = editing.Text();
    QVERIFY(text.find("<title>Дроби, 5 класс</title>") != std::string::npos);
    QVERIFY(text.find("<mark score=\"90%\">5</mark>") != std::string::npos);
    QVERIFY(text.find("<mark><b>2</b></mark>") != std::string::npos);
    QCOMPARE(ReadOutline(text).Journal(), std::string("drobi.htm"));
    QVERIFY(ReadOutline(text).timeLimit.has_value());
    QCOMPARE(ReadOutline(text).timeLimit->seconds, 20 * 60);
    QCOMPARE(minutes->value(), 20);
    // The marks in points: the test's greatest total is 3, so 90% asks for 3 points.
    auto* points = editing.Find<QRadioButton>("marksInPoints");
    QVERIFY(!points->isChecked());
    QTest::mouseClick(points, Qt::LeftButton);
    QVERIFY(editing.Text().find("<mark score=\"3\">5</mark>") != std::string::npos);
    QVERIFY(points->isChecked());
    SaveScreenshot(editing.pane, QStringLiteral("editor-test-form.png"));
    // The questions are as they were (the count-down went in after the body's tag).
    QVERIFY(editing.Text().find(kTest.substr(kTest.find("<division"))) != std::string::npos);
}

void EditorOutlinePaneTest::badMarkThresholdIsRefusedAndLosesNothing() {
    Editing editing;
    RecordedMessages messages;
    editing.Click(OutlinePlace::Mark(0));
    auto* marks = editing.Find<QTableWidget>("marksTable");
    QCOMPARE(marks->currentRow(), 0);
    editing.EditCell(marks, 0, 1, QStringLiteral("много"));
    QCOMPARE(editing.Text(), kTest);
    QCOMPARE(messages.All().size(), 1);
    QVERIFY(messages.Texts().first().contains(QStringLiteral("целое число")));
    QCOMPARE(marks->item(0, 1)->text(), QStringLiteral("85%"));
}

void EditorOutlinePaneTest::divisionFormEdits() {
    Editing editing;
    editing.Click(OutlinePlace::Division(0));
    auto* inquire = editing.Find<QSpinBox>("inquireBox");
    QCOMPARE(inquire->value(), 2);
    inquire->setFocus();
    QTest::keyClick(inquire, Qt::Key_Down);
    QCOMPARE(editing.Text(), Replaced(kTest, {{"inquire=\"2\"", "inquire=\"1\""}}));
    QTest::mouseClick(editing.Find<QCheckBox>("divisionSkipBox"), Qt::LeftButton);
    QCOMPARE(editing.Text(), Replaced(kTest, {{"inquire=\"2\"", "inquire=\"1\" skip"}}));
    // The division without inquire gets one when it asks all of its one question... and a
    // second question is there to ask once one is added.
    editing.Click(OutlinePlace::Division(1));
    QTest::mouseClick(editing.Find<QPushButton>("inquireAllButton"), Qt::LeftButton);
    QCOMPARE(ReadOutline(editing.Text()).divisions[1].inquire, 1);
    QCOMPARE(editing.Model()->data(editing.Model()->IndexOf(OutlinePlace::Division(0))).toString(),
             QStringLiteral("Раздел 1: задаётся 0 из 2, пропускается"));
    SaveScreenshot(editing.pane, QStringLiteral("editor-division-form.png"));
}

void EditorOutlinePaneTest::reorderByKeyboard() {
    Editing editing;
    // A question up within its division, and the selection goes with it.
    editing.Click(OutlinePlace::Question(0, 1));
    editing.Key(Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(editing.pane.Selection(), OutlinePlace::Question(0, 0));
    QCOMPARE(ReadOutline(editing.Text()).divisions[0].questions[0].kind, AnswerKind::Choices);
    // Past the end of its division it goes into the next one, at its start.
    editing.Key(Qt::Key_Down, Qt::ControlModifier);
    editing.Key(Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(editing.pane.Selection(), OutlinePlace::Question(1, 0));
    TestOutline outline = ReadOutline(editing.Text());
    QCOMPARE(outline.divisions[0].questions.size(), std::size_t(1));
    QCOMPARE(outline.divisions[1].questions.size(), std::size_t(2));
    QCOMPARE(outline.divisions[1].questions[0].kind, AnswerKind::Choices);
    QCOMPARE(outline.divisions[1].questions[1].kind, AnswerKind::Number);
    // The last question of the last division goes nowhere.
    editing.Click(OutlinePlace::Question(1, 1));
    const std::string before = editing.Text();
    editing.Key(Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(editing.Text(), before);
    // An answer down, and a division up.
    editing.Click(OutlinePlace::Answer(1, 0, 0));
    editing.Key(Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(editing.pane.Selection(), OutlinePlace::Answer(1, 0, 1));
    QVERIFY(editing.Text().find("<answer score=\"-1\">3/5\n<answer score=\"1\">2/4") !=
            std::string::npos);
    editing.Click(OutlinePlace::Division(1));
    editing.Key(Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(editing.pane.Selection(), OutlinePlace::Division(0));
    outline = ReadOutline(editing.Text());
    QCOMPARE(outline.divisions[0].questions.size(), std::size_t(2));
    QCOMPARE(outline.divisions[1].questions[0].kind, AnswerKind::OneChoice);
    QCOMPARE(editing.undoTexts.size(), 5);
}

void EditorOutlinePaneTest::reorderByDrop() {
    Editing editing;
    OutlineTreeModel* model = editing.Model();
    const auto drop = [&](const OutlinePlace& dragged, int row, const OutlinePlace& onto) {
        std::unique_ptr<QMimeData> data(model->mimeData({model->IndexOf(dragged)}));
        const QModelIndex parent = model->IndexOf(onto);
        if (!model->canDropMimeData(data.get(), Qt::MoveAction, row, 0, parent)) return false;
        model->dropMimeData(data.get(), Qt::MoveAction, row, 0, parent);
        return WaitUntil([&] { return !editing.undoTexts.isEmpty(); });
    };
    // The number question dropped between the two of division 1.
    QVERIFY(drop(OutlinePlace::Question(1, 0), 1, OutlinePlace::Division(0)));
    TestOutline outline = ReadOutline(editing.Text());
    QCOMPARE(outline.divisions[0].questions.size(), std::size_t(3));
    QCOMPARE(outline.divisions[0].questions[1].kind, AnswerKind::Number);
    QCOMPARE(outline.divisions[1].questions.size(), std::size_t(0));
    QCOMPARE(editing.pane.Selection(), OutlinePlace::Question(0, 1));
    // The first question dropped below the last one of its own division.
    editing.undoTexts.clear();
    QVERIFY(drop(OutlinePlace::Question(0, 0), 3, OutlinePlace::Division(0)));
    outline = ReadOutline(editing.Text());
    QCOMPARE(outline.divisions[0].questions[2].kind, AnswerKind::OneChoice);
    QCOMPARE(editing.pane.Selection(), OutlinePlace::Question(0, 2));
    // Drops that mean nothing or cannot be: an item onto its own place, an answer into
    // another question, a question among the divisions.
    QVERIFY(!drop(OutlinePlace::Question(0, 0), 0, OutlinePlace::Division(0)));
    QVERIFY(!drop(OutlinePlace::Question(0, 0), 1, OutlinePlace::Division(0)));
    QVERIFY(!drop(OutlinePlace::Answer(0, 0, 0), 0, OutlinePlace::Question(0, 1)));
    QVERIFY(!drop(OutlinePlace::Question(0, 0), 1, OutlinePlace()));
    // A division dropped onto the first one goes before it.
    editing.undoTexts.clear();
    QVERIFY(drop(OutlinePlace::Division(1), -1, OutlinePlace::Division(0)));
    QCOMPARE(ReadOutline(editing.Text()).divisions[0].questions.size(), std::size_t(0));
}

void EditorOutlinePaneTest::addAndRemoveFromTheTree() {
    Editing editing;
    // Insert on a question adds one of its kind after it.
    editing.Click(OutlinePlace::Question(0, 1));
    editing.Key(Qt::Key_Insert);
    QCOMPARE(editing.QuestionCount(0), 3);
    QCOMPARE(ReadOutline(editing.Text()).divisions[0].questions[2].kind, AnswerKind::Choices);
    QCOMPARE(editing.pane.Selection(), OutlinePlace::Question(0, 2));
    // The kind menu of the question button adds a question of the kind chosen.
    auto* addQuestion = editing.Find<QToolButton>("addQuestionButton");
    QVERIFY(addQuestion->menu() != nullptr);
    const QList<QAction*> kinds = addQuestion->menu()->actions();
    QCOMPARE(kinds.size(), 6);
    kinds[3]->trigger();  // a number
    QCOMPARE(editing.QuestionCount(0), 4);
    QCOMPARE(ReadOutline(editing.Text()).divisions[0].questions[3].kind, AnswerKind::Number);
    // Delete takes away what is selected, and its neighbour is selected then.
    editing.Key(Qt::Key_Delete);
    QCOMPARE(editing.QuestionCount(0), 3);
    QCOMPARE(editing.pane.Selection(), OutlinePlace::Question(0, 2));
    editing.Click(OutlinePlace::Answer(0, 0, 0));
    editing.Key(Qt::Key_Delete);
    QCOMPARE(ReadOutline(editing.Text()).divisions[0].questions[0].answers.size(), std::size_t(1));
    // A division after the selected one, from its button; then removed again.
    editing.Click(OutlinePlace::Division(0));
    QTest::mouseClick(editing.Find<QToolButton>("addDivisionButton"), Qt::LeftButton);
    QCOMPARE(ReadOutline(editing.Text()).divisions.size(), std::size_t(3));
    QCOMPARE(editing.pane.Selection(), OutlinePlace::Division(1));
    QCOMPARE(editing.QuestionCount(1), 1);
    QTest::mouseClick(editing.Find<QToolButton>("removeButton"), Qt::LeftButton);
    QCOMPARE(ReadOutline(editing.Text()).divisions.size(), std::size_t(2));
    // The test itself cannot be removed; Delete on it changes nothing.
    editing.Click(OutlinePlace::Test());
    const std::string before = editing.Text();
    editing.Key(Qt::Key_Delete);
    QCOMPARE(editing.Text(), before);
    QVERIFY(!editing.Find<QToolButton>("removeButton")->isEnabled());
}

void EditorOutlinePaneTest::addAndRemoveAnswersInTheForm() {
    Editing editing;
    editing.Click(OutlinePlace::Question(0, 1));
    QTest::mouseClick(editing.Find<QPushButton>("addAnswerButton"), Qt::LeftButton);
    auto* table = editing.Find<QTableWidget>("answersTable");
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->currentRow(), 2);
    editing.EditCell(table, 2, 0, QStringLiteral("4/8"));
    editing.EditCell(table, 2, 1, QStringLiteral("1"));
    TestOutline outline = ReadOutline(editing.Text());
    const OutlineQuestion& question = outline.divisions[0].questions[1];
    QCOMPARE(question.answers.size(), std::size_t(3));
    QCOMPARE(question.answers[2].score, 1);
    QCOMPARE(question.maximum, 2);
    // Moved up with the form's button, then removed.
    QTest::mouseClick(editing.Find<QPushButton>("answerUpButton"), Qt::LeftButton);
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("4/8"));
    QTest::mouseClick(editing.Find<QPushButton>("removeAnswerButton"), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("3/5"));
}

void EditorOutlinePaneTest::selectionAndFoldsSurviveAChange() {
    Editing editing;
    QTreeView* tree = editing.Tree();
    OutlineTreeModel* model = editing.Model();
    tree->collapse(model->IndexOf(OutlinePlace::Division(1)));
    tree->expand(model->IndexOf(OutlinePlace::Question(0, 1)));
    editing.Click(OutlinePlace::Answer(0, 1, 1));
    editing.selections.clear();
    editing.EditCell(editing.Find<QTableWidget>("answersTable"), 1, 1, QStringLiteral("0"));
    QCOMPARE(editing.undoTexts.size(), 1);
    QCOMPARE(editing.pane.Selection(), OutlinePlace::Answer(0, 1, 1));
    QVERIFY(!tree->isExpanded(model->IndexOf(OutlinePlace::Division(1))));
    QVERIFY(tree->isExpanded(model->IndexOf(OutlinePlace::Question(0, 1))));
    QVERIFY(tree->isExpanded(model->IndexOf(OutlinePlace::Division(0))));
    // The preview heard of no new selection: the question edited is the same.
    QVERIFY(editing.selections.isEmpty());
    editing.Click(OutlinePlace::Question(1, 0));
    QCOMPARE(editing.selections, (QList<QPair<int, int>>{{1, 0}}));
    editing.Click(OutlinePlace::Division(0));
    QCOMPARE(editing.selections.last(), (QPair<int, int>{0, -1}));

    // The text changed elsewhere (the source view) so that the selected question is gone:
    // the nearest one is selected.
    editing.Click(OutlinePlace::Question(0, 1));
    std::string shorter = kTest;
    shorter.erase(shorter.find("<question type=\"checkbox\">"),
                  shorter.find("</division>") - shorter.find("<question type=\"checkbox\">"));
    editing.pane.ShowOutline(ReadOutline(shorter), shorter);
    QCOMPARE(editing.pane.Selection(), OutlinePlace::Question(0, 0));
}

void EditorOutlinePaneTest::windowsLineEndsStayInATypedText() {
    std::string crlf;
    for (char c : kTest) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    crlf = Replaced(crlf, {{"Какая дробь больше?", "Какая дробь\r\nбольше?"}});
    Editing editing(crlf);
    auto* text = editing.Find<QPlainTextEdit>("questionText");
    QCOMPARE(text->toPlainText(), QStringLiteral("Какая дробь\nбольше?"));
    text->setFocus();
    QTextCursor cursor = text->textCursor();
    cursor.movePosition(QTextCursor::End);
    text->setTextCursor(cursor);
    QTest::keyClick(text, Qt::Key_Return);
    TypeText(text, QStringLiteral("(две дроби)"));
    editing.pane.CommitPendingText();
    QCOMPARE(editing.Text(), Replaced(crlf, {{"больше?\r\n", "больше?\r\n(две дроби)\r\n"}}));
}

void EditorOutlinePaneTest::pictureIsCopiedBesideTheTest() {
    QTemporaryDir folder;
    const QString testPath = folder.filePath(QStringLiteral("класс 5/дроби.q"));
    WriteFile(testPath, QByteArray::fromStdString(kTest));
    const QString picture = folder.filePath(QStringLiteral("Мои рисунки/Круг 1.PNG"));
    WriteFile(picture, QByteArray("not really a PNG, but bytes to copy"));

    Editing editing;
    editing.pane.SetTestPath(testPath);
    auto* text = editing.Find<QPlainTextEdit>("questionText");
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    FileDialog::QueueAnswer(picture);
    QTest::mouseClick(editing.Find<QPushButton>("pictureButton"), Qt::LeftButton);
    QCOMPARE(FileDialog::QueuedAnswerCount(), 0);
    QCOMPARE(editing.Text(),
             Replaced(kTest, {{"больше?\n", "больше?<img src=\"images/Krug_1.png\" alt=\"\">\n"}}));
    QCOMPARE(ReadBytes(folder.filePath(QStringLiteral("класс 5/images/Krug_1.png"))),
             ReadBytes(picture));

    // Without a saved test there is nowhere to copy to: the teacher is told, nothing changes.
    RecordedMessages messages;
    editing.pane.SetTestPath(QString());
    FileDialog::QueueAnswer(picture);
    const std::string before = editing.Text();
    QTest::mouseClick(editing.Find<QPushButton>("pictureButton"), Qt::LeftButton);
    QCOMPARE(editing.Text(), before);
    QCOMPARE(messages.All().size(), 1);
    QVERIFY(messages.Texts().first().contains(QStringLiteral("сохраните")));
}

void EditorOutlinePaneTest::pictureNamesAreSafeAndUnique() {
    const QList<QPair<QString, QString>> names = {
        {QStringLiteral("Круг 1.PNG"), QStringLiteral("Krug_1.png")},
        {QStringLiteral("treugolnik.jpg"), QStringLiteral("treugolnik.jpg")},
        {QStringLiteral("Щука и ёж.gif"), QStringLiteral("Shchuka_i_ezh.gif")},
        {QStringLiteral("★.png"), QStringLiteral("picture.png")},
        {QStringLiteral("a b&c\"d<e>.svg"), QStringLiteral("a_b_c_d_e.svg")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral(".hidden"), QStringLiteral("picture.hidden")},
    };
    for (const auto& [given, safe] : names) QCOMPARE(TestPictures::SafeName(given), safe);

    QTemporaryDir folder;
    const QString testPath = folder.filePath(QStringLiteral("test.q"));
    WriteFile(testPath, "<title>t</title>");
    const QString first = folder.filePath(QStringLiteral("a/pic.png"));
    const QString second = folder.filePath(QStringLiteral("b/pic.png"));
    WriteFile(first, "first");
    WriteFile(second, "second");
    QCOMPARE(TestPictures::CopyBesideTest(first, testPath).relativePath,
             QStringLiteral("images/pic.png"));
    // Another picture of the same name gets a number; the same picture again is the same file.
    QCOMPARE(TestPictures::CopyBesideTest(second, testPath).relativePath,
             QStringLiteral("images/pic-2.png"));
    QCOMPARE(TestPictures::CopyBesideTest(first, testPath).relativePath,
             QStringLiteral("images/pic.png"));
    QCOMPARE(ReadBytes(folder.filePath(QStringLiteral("images/pic-2.png"))), QByteArray("second"));
    const TestPictures::Copied missing =
        TestPictures::CopyBesideTest(folder.filePath(QStringLiteral("none.png")), testPath);
    QVERIFY(missing.relativePath.isEmpty());
    QVERIFY(missing.problem.contains(QStringLiteral("не найден")));
}

ARDO_SHELL_TEST_MAIN(EditorOutlinePaneTest)
#include "EditorOutlinePaneTest.moc"
