#include "shell/results/ResultDetailsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "results/ResultAnalysis.h"
#include "shell/results/ResultsTableModel.h"

namespace ardo {

namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// "2, 3 (Москва; Казань)": the numbers ticked, with the answers' texts when known.
QString TickedText(const QuestionOutcome& outcome, const TestQuestion* question) {
    const std::vector<int> ticked = ResultAnalysis::TickedAnswers(outcome.answers);
    if (ticked.empty()) return QStringLiteral("нет ответа");
    QStringList numbers;
    QStringList texts;
    for (const int answer : ticked) {
        numbers << QString::number(answer);
        if (question != nullptr && answer >= 1 &&
            answer <= static_cast<int>(question->answers.size())) {
            texts << Text(question->answers[static_cast<std::size_t>(answer - 1)]);
        }
    }
    QString shown = numbers.join(QStringLiteral(", "));
    if (!texts.isEmpty()) shown += QStringLiteral(" (") + texts.join(QStringLiteral("; ")) + ')';
    return shown;
}

QTableWidgetItem* NumberItem(int value) {
    auto* item = new QTableWidgetItem(QString::number(value));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignTop);
    return item;
}

QTableWidgetItem* TextItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    return item;
}

}  // namespace

ResultDetailsDialog::ResultDetailsDialog(const ResultEvent& event,
                                         const std::vector<TestQuestion>& questions,
                                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Результат: ") + Text(event.name));
    setObjectName(QStringLiteral("resultDetails"));
    auto* layout = new QVBoxLayout(this);

    auto* heading = new QFormLayout;
    const QDateTime time = ResultsTableModel::EventTime(event);
    heading->addRow(QStringLiteral("Тестируемый:"), new QLabel(Text(event.name)));
    heading->addRow(QStringLiteral("Тест:"), new QLabel(Text(event.testTitle)));
    heading->addRow(QStringLiteral("Файл теста:"), new QLabel(Text(event.testFile)));
    heading->addRow(QStringLiteral("Время:"),
                    new QLabel(time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                                              : Text(event.time)));
    heading->addRow(QStringLiteral("Компьютер:"), new QLabel(Text(event.computer)));
    heading->addRow(QStringLiteral("Баллы:"),
                    new QLabel(QStringLiteral("%1 из %2 (%3)")
                                   .arg(event.points)
                                   .arg(event.maxPoints)
                                   .arg(ResultsTableModel::PercentText(event.percent))));
    heading->addRow(QStringLiteral("Оценка:"), new QLabel(Text(event.mark)));
    if (event.awayCount > 0) {
        heading->addRow(
            QStringLiteral("Вне окна теста:"),
            new QLabel(QStringLiteral("%1 раз, %2 с").arg(event.awayCount).arg(event.awaySeconds)));
    }
    layout->addLayout(heading);

    if (questions.empty()) {
        layout->addWidget(
            new QLabel(QStringLiteral("Файл теста не читается: тексты вопросов не показаны.")));
    }
    // Each question by its number in the test, with the place the pupil's page gave it
    // beside (a drawn or shuffled page numbers its questions 1, 2, 3 in its own order).
    m_questions = new QTableWidget(static_cast<int>(event.questions.size()), kColumnCount, this);
    m_questions->setObjectName(QStringLiteral("questions"));
    m_questions->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("На странице"), QStringLiteral("Вопрос"),
         QStringLiteral("Баллы"), QStringLiteral("Из"), QStringLiteral("Отмечены ответы")});
    m_questions->horizontalHeaderItem(kNumber)->setToolTip(
        QStringLiteral("Номер вопроса в тесте, как в анализе вопросов"));
    m_questions->horizontalHeaderItem(kPlace)->setToolTip(
        QStringLiteral("Номер вопроса на странице тестируемого"));
    m_questions->verticalHeader()->hide();
    m_questions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_questions->setWordWrap(true);
    m_questions->setAlternatingRowColors(true);
    for (std::size_t i = 0; i < event.questions.size(); ++i) {
        const QuestionOutcome& outcome = event.questions[i];
        const TestQuestion* question =
            outcome.number >= 1 && outcome.number <= static_cast<int>(questions.size())
                ? &questions[static_cast<std::size_t>(outcome.number - 1)]
                : nullptr;
        const int row = static_cast<int>(i);
        m_questions->setItem(row, kNumber, NumberItem(outcome.number));
        m_questions->setItem(row, kPlace, NumberItem(row + 1));
        m_questions->setItem(row, kQuestion, TextItem(question ? Text(question->text) : QString()));
        m_questions->setItem(row, kPoints, NumberItem(outcome.points));
        m_questions->setItem(row, kMaximum, NumberItem(outcome.maxPoints));
        m_questions->setItem(row, kTicked, TextItem(TickedText(outcome, question)));
        if (outcome.points < outcome.maxPoints) {
            for (int column = 0; column < kColumnCount; ++column) {
                m_questions->item(row, column)->setBackground(QColor(0xFF, 0xE8, 0xE8));
            }
        }
    }
    // The numbers as wide as their headers, whole; the texts share the rest and wrap, each
    // row as tall as its longest text whatever the widths become.
    QHeaderView* header = m_questions->horizontalHeader();
    for (const int column : {kNumber, kPlace, kPoints, kMaximum}) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    header->setSectionResizeMode(kQuestion, QHeaderView::Stretch);
    header->setSectionResizeMode(kTicked, QHeaderView::Stretch);
    header->setTextElideMode(Qt::ElideNone);
    m_questions->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_questions);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(640);
    resize(820, 540);
}

}  // namespace ardo
