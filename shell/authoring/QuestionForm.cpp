#include "shell/authoring/QuestionForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/authoring/OutlineText.h"
#include "shell/authoring/QuestionKindNames.h"
#include "shell/authoring/SymbolTable.h"
#include "shell/authoring/TestPictures.h"
#include "shell/common/FileDialog.h"
#include "shell/common/MessageBox.h"

namespace ardo {

namespace {

// How long typing must pause before the text goes into the test as one undo step.
constexpr int kTypingPauseMs = 700;

QString KindHint(AnswerKind kind) {
    switch (kind) {
        case AnswerKind::OneChoice:
            return QStringLiteral("Ученик выбирает один ответ и получает его баллы.");
        case AnswerKind::Choices:
            return QStringLiteral(
                "Ученик отмечает несколько ответов; баллы отмеченных складываются, так что "
                "неверным ответам дайте 0 или минус.");
        case AnswerKind::Text:
            return QStringLiteral(
                "Ученик вписывает ответ; засчитываются написанные здесь варианты (без учёта "
                "регистра и лишних пробелов).");
        case AnswerKind::Number:
            return QStringLiteral(
                "Ученик вписывает число; ответ верен, если отличается от написанного здесь не "
                "больше допуска.");
        case AnswerKind::Order:
            return QStringLiteral(
                "Ученик расставляет ответы по порядку; здесь они стоят в верном порядке, баллы "
                "— за каждый ответ на своём месте.");
        case AnswerKind::Match:
            return QStringLiteral(
                "Ученик подбирает каждому ответу пару; ответ без текста только добавляет "
                "лишнюю пару в список.");
    }
    return {};
}

QString ColumnTitle(QuestionForm::Column column, AnswerKind kind) {
    switch (column) {
        case QuestionForm::Column::Text:
            if (kind == AnswerKind::Number) return QStringLiteral("Число");
            if (kind == AnswerKind::Match) return QStringLiteral("Левая часть");
            return QStringLiteral("Ответ");
        case QuestionForm::Column::Pair:
            return QStringLiteral("Пара");
        case QuestionForm::Column::Tolerance:
            return QStringLiteral("Допуск");
        case QuestionForm::Column::Score:
            return QStringLiteral("Баллы");
    }
    return {};
}

void SetCell(QTableWidget* table, int row, int column, const QVariant& value) {
    QTableWidgetItem* item = table->item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    if (item->data(Qt::EditRole) != value) item->setData(Qt::EditRole, value);
}

QIcon Swatch(const QString& colour) {
    QPixmap pixmap(16, 16);
    const QColor shown(colour);
    pixmap.fill(shown.isValid() ? shown : QColor(Qt::transparent));
    return QIcon(pixmap);
}

}  // namespace

QuestionForm::QuestionForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("questionForm"));
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("questionHeading"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("kindBox"));
    for (AnswerKind kind : kQuestionKinds) m_kind->addItem(QuestionKindName(kind));
    m_skip = new QCheckBox(QStringLiteral("Не задавать"), this);
    m_skip->setObjectName(QStringLiteral("questionSkipBox"));
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(new QLabel(QStringLiteral("Тип:"), this));
    kindRow->addWidget(m_kind);
    kindRow->addStretch();
    kindRow->addWidget(m_skip);
    m_kindHint = new QLabel(this);
    m_kindHint->setObjectName(QStringLiteral("kindHint"));
    m_kindHint->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addLayout(kindRow);
    layout->addWidget(m_kindHint);
    layout->addWidget(MakeTextBox(), 2);
    layout->addWidget(MakeAnswersBox(), 3);
    layout->addWidget(MakeColoursRow());

    connect(m_kind, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(kQuestionKinds.size()) &&
            kQuestionKinds[index] != m_shownKind) {
            emit KindChosen(kQuestionKinds[index]);
        }
    });
    connect(m_skip, &QCheckBox::toggled, this, [this](bool skip) {
        if (!m_showing) emit SkipChanged(skip);
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old == m_text) CommitText();
        const bool cellEditor = now != nullptr && qobject_cast<QLineEdit*>(now) != nullptr &&
                                m_answers->isAncestorOf(now);
        if (now == m_text || now == m_feedback || cellEditor) m_symbolTarget = now;
    });
}

QWidget* QuestionForm::MakeTextBox() {
    auto* box = new QWidget(this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    struct Format {
        const char* tag;
        const char* label;
        const char* tip;
    };
    const Format formats[] = {
        {"b", "Ж", "Полужирный (тег b)"},
        {"i", "К", "Курсив (тег i)"},
        {"sub", "x₂", "Нижний индекс (тег sub)"},
        {"sup", "x²", "Верхний индекс, степень (тег sup)"},
    };
    for (const Format& format : formats) {
        auto* button = new QToolButton(box);
        const QString tag = QString::fromLatin1(format.tag);
        button->setObjectName(QStringLiteral("format_") + tag);
        button->setText(QString::fromUtf8(format.label));
        button->setToolTip(QString::fromUtf8(format.tip));
        button->setFocusPolicy(Qt::NoFocus);
        QFont font = button->font();
        font.setBold(tag == QLatin1String("b"));
        font.setItalic(tag == QLatin1String("i"));
        button->setFont(font);
        connect(button, &QToolButton::clicked, this, [this, tag] { WrapSelection(tag); });
        buttons->addWidget(button);
    }
    auto* picture = new QPushButton(QStringLiteral("Рисунок…"), box);
    picture->setObjectName(QStringLiteral("pictureButton"));
    picture->setToolTip(
        QStringLiteral("Скопировать рисунок в папку images рядом с тестом и "
                       "вставить его в текст вопроса"));
    connect(picture, &QPushButton::clicked, this, &QuestionForm::InsertPicture);
    buttons->addWidget(picture);
    buttons->addStretch();

    m_text = new QPlainTextEdit(box);
    m_text->setObjectName(QStringLiteral("questionText"));
    m_text->setPlaceholderText(QStringLiteral("Текст вопроса (можно с разметкой HTML)"));
    m_textPause = new QTimer(this);
    m_textPause->setSingleShot(true);
    m_textPause->setInterval(kTypingPauseMs);
    connect(m_text, &QPlainTextEdit::textChanged, m_textPause, qOverload<>(&QTimer::start));
    connect(m_textPause, &QTimer::timeout, this, &QuestionForm::CommitText);

    m_symbols = new SymbolTable(box);
    connect(m_symbols, &SymbolTable::SymbolChosen, this, &QuestionForm::InsertSymbol);

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_symbols);
    return box;
}

QWidget* QuestionForm::MakeAnswersBox() {
    auto* box = new QWidget(this);
    m_answers = new QTableWidget(0, 0, box);
    m_answers->setObjectName(QStringLiteral("answersTable"));
    m_answers->verticalHeader()->setSectionsClickable(false);
    m_answers->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_answers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_answers->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    connect(m_answers, &QTableWidget::itemChanged, this, &QuestionForm::TakeAnswerCell);
    connect(m_answers, &QTableWidget::currentCellChanged, this, &QuestionForm::UpdateAnswerButtons);

    auto* add = new QPushButton(QStringLiteral("Добавить ответ"), box);
    add->setObjectName(QStringLiteral("addAnswerButton"));
    m_removeAnswer = new QPushButton(QStringLiteral("Удалить ответ"), box);
    m_removeAnswer->setObjectName(QStringLiteral("removeAnswerButton"));
    m_answerUp = new QPushButton(QStringLiteral("Выше"), box);
    m_answerUp->setObjectName(QStringLiteral("answerUpButton"));
    m_answerDown = new QPushButton(QStringLiteral("Ниже"), box);
    m_answerDown->setObjectName(QStringLiteral("answerDownButton"));
    connect(add, &QPushButton::clicked, this, &QuestionForm::AnswerAddRequested);
    connect(m_removeAnswer, &QPushButton::clicked, this, [this] {
        if (m_answers->currentRow() >= 0) emit AnswerRemoveRequested(m_answers->currentRow());
    });
    connect(m_answerUp, &QPushButton::clicked, this, [this] {
        const int row = m_answers->currentRow();
        if (row > 0) emit AnswerMoveRequested(row, row - 1);
    });
    connect(m_answerDown, &QPushButton::clicked, this, [this] {
        const int row = m_answers->currentRow();
        if (row >= 0 && row + 1 < m_answers->rowCount()) emit AnswerMoveRequested(row, row + 1);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(m_removeAnswer);
    buttons->addStretch();
    buttons->addWidget(m_answerUp);
    buttons->addWidget(m_answerDown);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Ответы:"), box));
    layout->addWidget(m_answers, 1);
    layout->addLayout(buttons);
    return box;
}

QWidget* QuestionForm::MakeColoursRow() {
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    const auto colourRow = [this, box](QLineEdit*& field, const char* name,
                                       const std::string& attribute) {
        field = new QLineEdit(box);
        field->setObjectName(QString::fromLatin1(name));
        field->setPlaceholderText(QStringLiteral("как у страницы"));
        auto* choose = new QToolButton(box);
        choose->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        choose->setText(QStringLiteral("…"));
        choose->setToolTip(QStringLiteral("Выбрать цвет"));
        QLineEdit* target = field;
        connect(field, &QLineEdit::editingFinished, this,
                [this, target, attribute] { TakeColour(target, attribute); });
        connect(choose, &QToolButton::clicked, this,
                [this, target, attribute] { ChooseColour(target, attribute); });
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(choose);
        return row;
    };
    form->addRow(QStringLiteral("Фон вопроса:"),
                 colourRow(m_questionColour, "questionColourEdit", "qbgcolor"));
    form->addRow(QStringLiteral("Фон ответов:"),
                 colourRow(m_answersColour, "answersColourEdit", "abgcolor"));
    m_feedback = new QLineEdit(box);
    m_feedback->setObjectName(QStringLiteral("feedbackEdit"));
    m_feedback->setPlaceholderText(QStringLiteral("показывается в списке ошибок"));
    connect(m_feedback, &QLineEdit::editingFinished, this, [this] {
        if (m_showing) return;
        const QString text = m_feedback->text().trimmed();
        emit AttributeEdited("feedback",
                             text.isEmpty() ? std::nullopt : std::optional(text.toStdString()));
    });
    form->addRow(QStringLiteral("Пояснение к ошибке:"), m_feedback);
    return box;
}

void QuestionForm::ShowQuestion(int division, int number, const OutlineQuestion& question,
                                const std::string& utf8Text) {
    m_showing = true;
    m_heading->setText(QStringLiteral("Раздел %1, вопрос %2 — наибольший балл %3")
                           .arg(division + 1)
                           .arg(number + 1)
                           .arg(question.maximum));
    m_shownKind = question.kind;
    m_kind->setCurrentIndex(QuestionKindIndex(question.kind));
    m_kindHint->setText(KindHint(question.kind));
    m_skip->setChecked(question.skip);
    m_shownText = ContentText(utf8Text, question.text);
    m_textPause->stop();
    ShowInField(m_text, m_shownText);
    ShowAnswers(question, utf8Text);
    for (auto [field, value] : {std::pair{m_questionColour, question.QuestionColour()},
                                std::pair{m_answersColour, question.AnswersColour()},
                                std::pair{m_feedback, question.Feedback()}}) {
        ShowInField(field, QString::fromStdString(value));
    }
    const auto buttonOf = [this](QLineEdit* field) {
        return findChild<QToolButton*>(field->objectName() + QStringLiteral("Button"));
    };
    buttonOf(m_questionColour)->setIcon(Swatch(m_questionColour->text()));
    buttonOf(m_answersColour)->setIcon(Swatch(m_answersColour->text()));
    m_showing = false;
}

void QuestionForm::SetUpColumns(AnswerKind kind) {
    std::vector<Column> columns = {Column::Text};
    if (kind == AnswerKind::Match) columns.push_back(Column::Pair);
    if (kind == AnswerKind::Number) columns.push_back(Column::Tolerance);
    columns.push_back(Column::Score);
    if (columns == m_columns && m_answers->columnCount() == int(columns.size())) return;
    m_columns = columns;
    m_answers->setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    for (Column column : columns) titles.append(ColumnTitle(column, kind));
    m_answers->setHorizontalHeaderLabels(titles);
    QHeaderView* header = m_answers->horizontalHeader();
    for (int c = 0; c < int(columns.size()); ++c) {
        const bool wide = columns[c] == Column::Text || columns[c] == Column::Pair;
        header->setSectionResizeMode(c,
                                     wide ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
}

int QuestionForm::ColumnOf(Column column) const {
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c] == column) return static_cast<int>(c);
    }
    return -1;
}

void QuestionForm::ShowAnswers(const OutlineQuestion& question, const std::string& utf8Text) {
    const QSignalBlocker blocker(m_answers);
    // Every cell of every column is written below, so a column that now means something
    // else (a tolerance become a pair) shows its new value.
    SetUpColumns(question.kind);
    m_shownAnswers.clear();
    m_answers->setRowCount(static_cast<int>(question.answers.size()));
    for (std::size_t a = 0; a < question.answers.size(); ++a) {
        const OutlineAnswer& answer = question.answers[a];
        ShownAnswer shown{ContentText(utf8Text, answer.text),
                          QString::fromStdString(answer.Match()),
                          QString::fromStdString(answer.Tolerance()), answer.score};
        const int row = static_cast<int>(a);
        SetCell(m_answers, row, ColumnOf(Column::Text), ForTextField(shown.text));
        if (ColumnOf(Column::Pair) >= 0)
            SetCell(m_answers, row, ColumnOf(Column::Pair), shown.pair);
        if (ColumnOf(Column::Tolerance) >= 0) {
            SetCell(m_answers, row, ColumnOf(Column::Tolerance), shown.tolerance);
        }
        SetCell(m_answers, row, ColumnOf(Column::Score), shown.score);
        m_shownAnswers.push_back(shown);
    }
    UpdateAnswerButtons();
}

void QuestionForm::SelectAnswer(int answer) {
    if (answer >= 0 && answer < m_answers->rowCount()) {
        m_answers->setCurrentCell(answer, ColumnOf(Column::Text));
    }
}

void QuestionForm::UpdateAnswerButtons() {
    const int row = m_answers->currentRow();
    m_removeAnswer->setEnabled(row >= 0);
    m_answerUp->setEnabled(row > 0);
    m_answerDown->setEnabled(row >= 0 && row + 1 < m_answers->rowCount());
}

void QuestionForm::TakeAnswerCell(QTableWidgetItem* item) {
    const int a = item->row();
    if (m_showing || a < 0 || a >= int(m_shownAnswers.size())) return;
    const int c = item->column();
    if (c < 0 || c >= int(m_columns.size())) return;
    ShownAnswer& shown = m_shownAnswers[a];
    switch (m_columns[c]) {
        case Column::Text: {
            const QString text = WithLineEndsOf(item->text(), shown.text);
            if (text != shown.text) emit AnswerTextEdited(a, text);
            break;
        }
        case Column::Pair:
            if (item->text().trimmed() != shown.pair)
                emit AnswerPairEdited(a, item->text().trimmed());
            break;
        case Column::Tolerance:
            if (item->text().trimmed() != shown.tolerance) {
                emit AnswerToleranceEdited(a, item->text().trimmed());
            }
            break;
        case Column::Score: {
            bool whole = false;
            const int score = item->data(Qt::EditRole).toInt(&whole);
            if (!whole) {
                const QSignalBlocker blocker(m_answers);
                item->setData(Qt::EditRole, shown.score);
                MessageBox::ShowPlain(QStringLiteral("Баллы ответа — целое число."), this);
            } else if (score != shown.score) {
                emit AnswerScoreEdited(a, score);
            }
            break;
        }
    }
}

void QuestionForm::CommitText() {
    m_textPause->stop();
    const QString typed = WithLineEndsOf(m_text->toPlainText(), m_shownText);
    if (typed == m_shownText) return;
    m_shownText = typed;
    emit TextEdited(typed);
}

void QuestionForm::WrapSelection(const QString& tag) {
    QTextCursor cursor = m_text->textCursor();
    const QString open = u'<' + tag + u'>';
    const QString close = QStringLiteral("</") + tag + u'>';
    // A selection's paragraph separators become line breaks again in the text written.
    QString selected = cursor.selectedText();
    selected.replace(QChar::ParagraphSeparator, u'\n');
    cursor.beginEditBlock();
    cursor.insertText(open + selected + close);
    cursor.endEditBlock();
    if (selected.isEmpty())
        cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, close.size());
    m_text->setTextCursor(cursor);
    m_text->setFocus();
    CommitText();
}

void QuestionForm::InsertSymbol(const QString& symbol) {
    if (auto* line = qobject_cast<QLineEdit*>(m_symbolTarget.data()); line != nullptr) {
        line->insert(symbol);
        line->setFocus();
        return;
    }
    m_text->insertPlainText(symbol);
    m_text->setFocus();
    CommitText();
}

void QuestionForm::InsertPicture() {
    const QString picture =
        FileDialog::GetOpenFileName(this, TestPictures::FileFilter(), QString());
    if (picture.isEmpty()) return;
    const TestPictures::Copied copied = TestPictures::CopyBesideTest(picture, m_testPath);
    if (copied.relativePath.isEmpty()) {
        MessageBox::ShowPlain(copied.problem, this);
        return;
    }
    m_text->insertPlainText(TestPictures::ImageTag(copied.relativePath));
    m_text->setFocus();
    CommitText();
}

void QuestionForm::TakeColour(QLineEdit* field, const std::string& attribute) {
    if (m_showing) return;
    const QString colour = field->text().trimmed();
    emit AttributeEdited(attribute,
                         colour.isEmpty() ? std::nullopt : std::optional(colour.toStdString()));
}

void QuestionForm::ChooseColour(QLineEdit* field, const std::string& attribute) {
    const QColor chosen =
        QColorDialog::getColor(QColor(field->text().trimmed()), this, QStringLiteral("Цвет фона"));
    if (!chosen.isValid()) return;
    field->setText(chosen.name(QColor::HexRgb).toUpper());
    TakeColour(field, attribute);
}

}  // namespace ardo
