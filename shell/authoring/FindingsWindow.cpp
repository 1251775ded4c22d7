#include "shell/authoring/FindingsWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include "authoring/FindingReport.h"
#include "shell/common/Icons.h"

namespace ardo {

namespace {

QIcon SeverityIcon(Finding::Severity severity, const QStyle* style) {
    switch (severity) {
        case Finding::Severity::Error:
            return style->standardIcon(QStyle::SP_MessageBoxCritical);
        case Finding::Severity::Warning:
            return style->standardIcon(QStyle::SP_MessageBoxWarning);
        case Finding::Severity::Note:
            return style->standardIcon(QStyle::SP_MessageBoxInformation);
    }
    return {};
}

QString RowText(const Finding& finding, bool otherFile) {
    QString text = QStringLiteral("Строка %1, столбец %2 — %3")
                       .arg(finding.line)
                       .arg(finding.column)
                       .arg(QString::fromStdString(std::string(SeverityWord(finding.severity))));
    if (otherFile) text += QStringLiteral(" (файл %1)").arg(QString::fromStdString(finding.file));
    return text + QStringLiteral(":\n") + QString::fromStdString(finding.message);
}

}  // namespace

FindingsWindow::FindingsWindow(const QString& testTitle, const Findings& findings, QWidget* parent)
    : QDialog(parent), m_findings(findings) {
    setObjectName(QStringLiteral("findingsWindow"));
    setWindowTitle(QStringLiteral("Проверка теста — ") + testTitle);
    setWindowIcon(Icons::Application());
    setAttribute(Qt::WA_DeleteOnClose);

    auto* summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("findingsSummary"));
    summary->setWordWrap(true);
    const int errors = CountFindings(findings, Finding::Severity::Error);
    const int warnings = CountFindings(findings, Finding::Severity::Warning);
    summary->setText(
        errors + warnings == 0
            ? QStringLiteral("Ошибок не найдено.")
            : QStringLiteral("Ошибок: %1, предупреждений: %2.").arg(errors).arg(warnings));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("findingsList"));
    m_list->setWordWrap(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAlternatingRowColors(true);
    const std::string testFile = findings.empty() ? std::string() : findings.front().file;
    for (const Finding& finding : findings) {
        auto* item = new QListWidgetItem(SeverityIcon(finding.severity, style()),
                                         RowText(finding, finding.file != testFile), m_list);
        item->setToolTip(QString::fromStdString(finding.file));
    }
    m_list->setVisible(!findings.empty());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy =
        buttons->addButton(QStringLiteral("Копировать"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("findingsCopy"));
    copy->setEnabled(!findings.empty());
    connect(copy, &QPushButton::clicked, this, &FindingsWindow::CopyToClipboard);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* shortcut = new QShortcut(QKeySequence::Copy, m_list);
    connect(shortcut, &QShortcut::activated, this, &FindingsWindow::CopyToClipboard);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(720, findings.empty() ? 120 : 420);
}

QString FindingsWindow::CopiedText() const {
    QString text;
    for (int row = 0; row < m_list->count(); ++row) {
        if (!m_list->selectedItems().isEmpty() && !m_list->item(row)->isSelected()) continue;
        text += QString::fromStdString(FindingLine(m_findings[static_cast<std::size_t>(row)])) +
                QLatin1Char('\n');
    }
    return text;
}

void FindingsWindow::CopyToClipboard() {
    QApplication::clipboard()->setText(CopiedText());
}

}  // namespace ardo
