#include "shell/authoring/TestForm.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "shell/authoring/OutlineText.h"
#include "shell/common/MessageBox.h"

namespace ardo {

namespace {

enum MarkColumn { kMarkText, kMarkThreshold };
constexpr int kLongestLimitMinutes = 24 * 60;

QString ThresholdText(const OutlineMark& mark) {
    if (!mark.threshold) return {};
    return QString::number(*mark.threshold) + (mark.percent ? QStringLiteral("%") : QString());
}

void SetCell(QTableWidget* table, int row, int column, const QString& text) {
    QTableWidgetItem* item = table->item(row, column);
    if (item == nullptr) {
        table->setItem(row, column, new QTableWidgetItem(text));
    } else if (item->text() != text) {
        item->setText(text);
    }
}

}  // namespace

TestForm::TestForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("testForm"));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("titleEdit"));

    m_marks = new QTableWidget(0, 2, this);
    m_marks->setObjectName(QStringLiteral("marksTable"));
    m_marks->setHorizontalHeaderLabels({QStringLiteral("Оценка"), QStringLiteral("От")});
    m_marks->horizontalHeader()->setSectionResizeMode(kMarkText, QHeaderView::Stretch);
    m_marks->horizontalHeader()->setSectionResizeMode(kMarkThreshold,
                                                      QHeaderView::ResizeToContents);
    m_marks->verticalHeader()->hide();
    m_marks->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_marks->setSelectionMode(QAbstractItemView::SingleSelection);
    m_marks->setToolTip(QStringLiteral(
        "Оценку получает итог не меньше её порога; оценка без порога — для всех остальных."));

    m_percentages = new QRadioButton(QStringLiteral("в процентах"), this);
    m_percentages->setObjectName(QStringLiteral("marksInPercentages"));
    m_points = new QRadioButton(QStringLiteral("в баллах"), this);
    m_points->setObjectName(QStringLiteral("marksInPoints"));
    auto* scale = new QButtonGroup(this);
    scale->addButton(m_percentages);
    scale->addButton(m_points);
    m_maximum = new QLabel(this);
    m_maximum->setObjectName(QStringLiteral("maximumLabel"));
    auto* addMark = new QPushButton(QStringLiteral("Добавить оценку"), this);
    addMark->setObjectName(QStringLiteral("addMarkButton"));
    m_removeMark = new QPushButton(QStringLiteral("Удалить оценку"), this);
    m_removeMark->setObjectName(QStringLiteral("removeMarkButton"));
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(new QLabel(QStringLiteral("Пороги:"), this));
    scaleRow->addWidget(m_percentages);
    scaleRow->addWidget(m_points);
    scaleRow->addStretch();
    scaleRow->addWidget(m_maximum);
    auto* markButtons = new QHBoxLayout;
    markButtons->addWidget(addMark);
    markButtons->addWidget(m_removeMark);
    markButtons->addStretch();

    m_journal = new QLineEdit(this);
    m_journal->setObjectName(QStringLiteral("journalEdit"));
    m_journal->setPlaceholderText(QStringLiteral("без журнала"));
    m_journal->setToolTip(QStringLiteral("Файл журнала результатов рядом с тестом (тег LOG)"));
    m_template = new QLineEdit(this);
    m_template->setObjectName(QStringLiteral("templateEdit"));
    m_template->setPlaceholderText(QStringLiteral("страница результатов по умолчанию"));
    m_template->setToolTip(QStringLiteral("Файл шаблона страницы результатов (тег RES)"));
    m_minutes = new QSpinBox(this);
    m_minutes->setObjectName(QStringLiteral("timeLimitBox"));
    m_minutes->setRange(0, kLongestLimitMinutes);
    m_minutes->setSuffix(QStringLiteral(" мин"));
    m_minutes->setSpecialValueText(QStringLiteral("без ограничения"));
    m_minutes->setKeyboardTracking(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название:"), m_title);
    form->addRow(QStringLiteral("Журнал:"), m_journal);
    form->addRow(QStringLiteral("Шаблон результатов:"), m_template);
    form->addRow(QStringLiteral("Время на тест:"), m_minutes);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Оценки:"), this));
    layout->addLayout(scaleRow);
    layout->addWidget(m_marks, 1);
    layout->addLayout(markButtons);

    connect(m_title, &QLineEdit::editingFinished, this, [this] {
        if (!m_showing) emit TitleEdited(m_title->text());
    });
    connect(m_journal, &QLineEdit::editingFinished, this, [this] {
        if (!m_showing) emit JournalEdited(m_journal->text().trimmed());
    });
    connect(m_template, &QLineEdit::editingFinished, this, [this] {
        if (!m_showing) emit ResultTemplateEdited(m_template->text().trimmed());
    });
    connect(m_minutes, &QSpinBox::valueChanged, this, [this](int minutes) {
        if (!m_showing && minutes * 60 != m_seconds) emit TimeLimitEdited(minutes * 60);
    });
    connect(m_percentages, &QRadioButton::clicked, this, [this] { emit ScaleChosen(true); });
    connect(m_points, &QRadioButton::clicked, this, [this] { emit ScaleChosen(false); });
    connect(addMark, &QPushButton::clicked, this, &TestForm::MarkAddRequested);
    connect(m_removeMark, &QPushButton::clicked, this, [this] {
        if (m_marks->currentRow() >= 0) emit MarkRemoveRequested(m_marks->currentRow());
    });
    connect(m_marks, &QTableWidget::itemChanged, this, &TestForm::TakeMarkCell);
    connect(m_marks, &QTableWidget::currentCellChanged, this,
            [this](int row) { m_removeMark->setEnabled(row >= 0); });
}

void TestForm::ShowTest(const TestOutline& outline, const std::string& utf8Text) {
    m_showing = true;
    ShowInField(m_title, ContentText(utf8Text, outline.title ? outline.title->text : TextSpan{}));
    ShowInField(m_journal, QString::fromStdString(outline.Journal()));
    ShowInField(m_template, QString::fromStdString(outline.ResultTemplate()));
    m_seconds = outline.timeLimit ? outline.timeLimit->seconds : 0;
    m_minutes->setValue((m_seconds + 59) / 60);
    ShowMarks(outline, utf8Text);
    m_showing = false;
}

void TestForm::ShowMarks(const TestOutline& outline, const std::string& utf8Text) {
    const QSignalBlocker blocker(m_marks);
    m_markTexts.clear();
    m_thresholds.clear();
    m_marks->setRowCount(static_cast<int>(outline.marks.size()));
    for (std::size_t m = 0; m < outline.marks.size(); ++m) {
        const int row = static_cast<int>(m);
        m_markTexts.append(ContentText(utf8Text, outline.marks[m].element.text));
        m_thresholds.append(ThresholdText(outline.marks[m]));
        SetCell(m_marks, row, kMarkText, ForTextField(m_markTexts.back()));
        SetCell(m_marks, row, kMarkThreshold, m_thresholds.back());
    }
    const MarkScale scale = outline.Scale();
    m_percentages->setChecked(scale == MarkScale::Percentages);
    m_points->setChecked(scale == MarkScale::Points);
    m_maximum->setText(QStringLiteral("наибольший итог: %1").arg(outline.MaximumTotal()));
    m_removeMark->setEnabled(m_marks->currentRow() >= 0 && m_marks->rowCount() > 0);
}

void TestForm::SelectMark(int mark) {
    if (mark >= 0 && mark < m_marks->rowCount()) m_marks->setCurrentCell(mark, kMarkText);
}

void TestForm::TakeMarkCell(QTableWidgetItem* item) {
    const int mark = item->row();
    if (mark < 0 || mark >= m_markTexts.size()) return;
    if (item->column() == kMarkText) {
        const QString text = WithLineEndsOf(item->text(), m_markTexts[mark]);
        if (text != m_markTexts[mark]) emit MarkTextEdited(mark, text);
        return;
    }
    const QString typed = item->text().trimmed();
    if (typed == m_thresholds[mark]) return;
    if (typed.isEmpty()) {
        emit MarkThresholdEdited(mark, std::nullopt);
        return;
    }
    static const QRegularExpression number(QStringLiteral("^([+-]?\\d{1,9})\\s*%?$"));
    const QRegularExpressionMatch match = number.match(typed);
    if (!match.hasMatch()) {
        const QSignalBlocker blocker(m_marks);
        item->setText(m_thresholds[mark]);
        MessageBox::ShowPlain(
            QStringLiteral("Порог оценки — целое число (баллов или процентов, как выбрано "
                           "над таблицей), а «%1» им не является. Оставьте поле пустым для "
                           "оценки, которую получают все остальные.")
                .arg(typed),
            this);
        return;
    }
    emit MarkThresholdEdited(mark, match.captured(1).toInt());
}

}  // namespace ardo
