#include "shell/authoring/DivisionForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/authoring/OutlineText.h"

namespace ardo {

namespace {

// How long typing must pause before the text goes into the test as one undo step.
constexpr int kTypingPauseMs = 700;
constexpr int kMostInquired = 9999;

}  // namespace

DivisionForm::DivisionForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("divisionForm"));
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("divisionHeading"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);

    m_inquire = new QSpinBox(this);
    m_inquire->setObjectName(QStringLiteral("inquireBox"));
    m_inquire->setRange(0, kMostInquired);
    m_inquire->setKeyboardTracking(false);  // one edit when the number is typed, not per digit
    m_ofCount = new QLabel(this);
    auto* all = new QPushButton(QStringLiteral("Все"), this);
    all->setObjectName(QStringLiteral("inquireAllButton"));
    all->setToolTip(QStringLiteral("Задавать все вопросы раздела"));
    auto* inquireRow = new QHBoxLayout;
    inquireRow->addWidget(m_inquire);
    inquireRow->addWidget(m_ofCount);
    inquireRow->addWidget(all);
    inquireRow->addStretch();

    m_skip = new QCheckBox(QStringLiteral("Пропускать раздел (его вопросы не задаются)"), this);
    m_skip->setObjectName(QStringLiteral("divisionSkipBox"));

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("divisionText"));
    m_text->setPlaceholderText(
        QStringLiteral("Разметка между началом раздела и его первым вопросом"));
    m_textPause = new QTimer(this);
    m_textPause->setSingleShot(true);
    m_textPause->setInterval(kTypingPauseMs);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Задавать вопросов:"), inquireRow);
    form->addRow(QString(), m_skip);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addLayout(form);
    layout->addWidget(
        new QLabel(QStringLiteral("Текст раздела (на странице теста не виден):"), this));
    layout->addWidget(m_text, 1);

    connect(m_inquire, &QSpinBox::valueChanged, this, [this](int count) {
        if (!m_showing) emit InquireChanged(count);
    });
    connect(all, &QPushButton::clicked, this, [this] { m_inquire->setValue(m_questionCount); });
    connect(m_skip, &QCheckBox::toggled, this, [this](bool skip) {
        if (!m_showing) emit SkipChanged(skip);
    });
    connect(m_text, &QPlainTextEdit::textChanged, m_textPause, qOverload<>(&QTimer::start));
    connect(m_textPause, &QTimer::timeout, this, &DivisionForm::CommitText);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        if (old == m_text) CommitText();
    });
}

void DivisionForm::ShowDivision(int number, const OutlineDivision& division,
                                const std::string& utf8Text) {
    m_showing = true;
    m_questionCount = static_cast<int>(division.questions.size());
    m_heading->setText(QStringLiteral("Раздел %1").arg(number + 1));
    m_inquire->setValue(division.inquire);
    m_ofCount->setText(QStringLiteral("из %1").arg(m_questionCount));
    m_skip->setChecked(division.skip);
    m_shownText = ContentText(utf8Text, division.text);
    m_textPause->stop();
    ShowInField(m_text, m_shownText);
    m_showing = false;
}

void DivisionForm::CommitText() {
    m_textPause->stop();
    const QString typed = WithLineEndsOf(m_text->toPlainText(), m_shownText);
    if (typed == m_shownText) return;
    m_shownText = typed;
    emit TextEdited(typed);
}

}  // namespace ardo
