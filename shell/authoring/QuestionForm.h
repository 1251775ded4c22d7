#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "assessment/QuestionType.h"
#include "authoring/TestOutline.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QToolButton;

namespace ardo {

class SymbolTable;

// The form of one question: its text (markup, with buttons that wrap the selection in the
// tags for bold, italic, sub- and superscript, a table of signs, and a picture copied
// beside the test), its kind, its answers in a table with their scores and, as the kind
// needs, the tolerance of a number or the pair of a match, its colours, whether it is
// skipped and what the result page tells a pupil who got it wrong.
//
// The form changes nothing itself: each change is handed on by a signal, and the form
// shows the question again once the text has taken it.
class QuestionForm : public QWidget {
    Q_OBJECT

public:
    // The columns of the answers table; which of them show depends on the kind.
    enum class Column { Text, Pair, Tolerance, Score };

    explicit QuestionForm(QWidget* parent = nullptr);

    void ShowQuestion(int division, int number, const OutlineQuestion& question,
                      const std::string& utf8Text);
    // Selects the answer's row, as when the answer is chosen in the outline.
    void SelectAnswer(int answer);
    // The test's file: pictures are copied into the folder beside it.
    void SetTestPath(const QString& path) { m_testPath = path; }

    // Hands on the question's text now if the teacher changed it since the last time.
    void CommitText();

    // The table column that shows the value, -1 while the kind does not show it.
    int ColumnOf(Column column) const;

public slots:
    // Wraps the selection of the question's text in the tag ("b", "i", "sub", "sup"); with
    // nothing selected, writes the pair of tags with the cursor between them.
    void WrapSelection(const QString& tag);
    // Writes the sign where the cursor stands in the text last written in: the question's
    // text or the answer cell being edited.
    void InsertSymbol(const QString& symbol);
    // Asks for a picture, copies it beside the test and writes its IMG at the cursor.
    void InsertPicture();

signals:
    void TextEdited(const QString& html);
    void KindChosen(AnswerKind kind);
    void SkipChanged(bool skip);
    // qbgcolor, abgcolor, feedback; none removes the attribute.
    void AttributeEdited(const std::string& name, const std::optional<std::string>& value);
    void AnswerTextEdited(int answer, const QString& html);
    void AnswerScoreEdited(int answer, int score);
    void AnswerToleranceEdited(int answer, const QString& tolerance);
    void AnswerPairEdited(int answer, const QString& pair);
    void AnswerAddRequested();
    void AnswerRemoveRequested(int answer);
    // Moves the answer so that it stands at `to` afterwards.
    void AnswerMoveRequested(int answer, int to);

private:
    struct ShownAnswer {
        QString text;
        QString pair;
        QString tolerance;
        int score = 0;
    };

    QWidget* MakeTextBox();
    QWidget* MakeAnswersBox();
    QWidget* MakeColoursRow();
    void ShowAnswers(const OutlineQuestion& question, const std::string& utf8Text);
    void SetUpColumns(AnswerKind kind);
    void TakeAnswerCell(QTableWidgetItem* item);
    void ChooseColour(QLineEdit* field, const std::string& attribute);
    void TakeColour(QLineEdit* field, const std::string& attribute);
    void UpdateAnswerButtons();

    QLabel* m_heading = nullptr;
    QComboBox* m_kind = nullptr;
    QLabel* m_kindHint = nullptr;
    QCheckBox* m_skip = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QTimer* m_textPause = nullptr;
    SymbolTable* m_symbols = nullptr;
    QTableWidget* m_answers = nullptr;
    QPushButton* m_removeAnswer = nullptr;
    QPushButton* m_answerUp = nullptr;
    QPushButton* m_answerDown = nullptr;
    QLineEdit* m_questionColour = nullptr;
    QLineEdit* m_answersColour = nullptr;
    QLineEdit* m_feedback = nullptr;
    QPointer<QWidget> m_symbolTarget;

    AnswerKind m_shownKind = AnswerKind::OneChoice;
    QString m_shownText;
    std::vector<ShownAnswer> m_shownAnswers;
    std::vector<Column> m_columns;
    QString m_testPath;
    bool m_showing = false;
};

}  // namespace ardo
