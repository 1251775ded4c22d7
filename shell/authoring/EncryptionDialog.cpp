#include "shell/authoring/EncryptionDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "documents/EncryptionTool.h"
#include "shell/authoring/NewPasswordDialog.h"
#include "shell/authoring/PasswordDialog.h"
#include "shell/common/Cp1251Text.h"
#include "shell/common/FileDialog.h"
#include "shell/common/MessageBox.h"

namespace ardo {

namespace {

std::string ToPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

EncryptionDialog::EncryptionDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("encryptionDialog"));
    setWindowTitle(QStringLiteral("Шифрование файлов"));

    m_sourceEdit = new QLineEdit(this);
    m_sourceEdit->setObjectName(QStringLiteral("sourceEdit"));
    m_sourceEdit->setReadOnly(true);
    auto* chooseSource = new QPushButton(QStringLiteral("..."), this);
    chooseSource->setObjectName(QStringLiteral("chooseSourceButton"));
    chooseSource->setAutoDefault(false);
    chooseSource->setFixedWidth(36);

    m_resultEdit = new QLineEdit(this);
    m_resultEdit->setObjectName(QStringLiteral("resultEdit"));
    m_resultEdit->setReadOnly(true);
    auto* chooseResult = new QPushButton(QStringLiteral("..."), this);
    chooseResult->setObjectName(QStringLiteral("chooseResultButton"));
    chooseResult->setAutoDefault(false);
    chooseResult->setFixedWidth(36);

    auto* note = new QLabel(
        QStringLiteral("Если в качестве результирующего выбрать тот же файл, что выбран в "
                       "качестве исходного, то шифрование/дешифрование файла произойдет "
                       "\"на месте\"."),
        this);
    note->setWordWrap(true);

    // The encoded form only hides a test from a glance; the sealed one protects it, at the
    // price of the password at every first start in a run.
    m_strongCheck =
        new QCheckBox(QStringLiteral("надёжное шифрование: пароль нужен и для запуска"), this);
    m_strongCheck->setObjectName(QStringLiteral("strongCheck"));

    m_actionButton = new QPushButton(this);
    m_actionButton->setObjectName(QStringLiteral("actionButton"));
    m_actionButton->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Исходный файл :"), this), 0, 0, 1, 2);
    layout->addWidget(m_sourceEdit, 1, 0);
    layout->addWidget(chooseSource, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Результирующий файл :"), this), 2, 0, 1, 2);
    layout->addWidget(m_resultEdit, 3, 0);
    layout->addWidget(chooseResult, 3, 1);
    layout->addWidget(note, 4, 0, 1, 2);
    layout->addWidget(m_strongCheck, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_actionButton);
    buttons->addWidget(close);
    layout->addLayout(buttons, 6, 0, 1, 2);
    setMinimumWidth(460);

    connect(chooseSource, &QPushButton::clicked, this, &EncryptionDialog::ChooseSource);
    connect(chooseResult, &QPushButton::clicked, this, &EncryptionDialog::ChooseResult);
    connect(m_actionButton, &QPushButton::clicked, this, &EncryptionDialog::RunAction);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    ResetAction();
}

void EncryptionDialog::ChooseSource() {
    const QString chosen = FileDialog::GetOpenFileName(
        this, FileDialog::TestFileFilter(), QStringLiteral("q"), FileDialog::Place::Tests);
    if (chosen.isEmpty()) return;
    m_sourcePath = ToPath(chosen);
    EncryptionTool tool;
    if (tool.OpenSource(m_sourcePath)) {
        if (m_resultPath.empty()) m_resultPath = m_sourcePath;
    }
    m_actionButton->setText(FromCp1251(tool.ActionCaption()));
    m_actionButton->setEnabled(tool.SourceAction() != EncryptionTool::Action::None);
    m_strongCheck->setEnabled(tool.SourceAction() == EncryptionTool::Action::Encrypt);
    ShowPaths();
}

void EncryptionDialog::ChooseResult() {
    const QString chosen =
        FileDialog::GetSaveFileName(this, FileDialog::TestFileFilter(), QStringLiteral("q"), {},
                                    FileDialog::Browsing::Full, FileDialog::Place::Tests);
    if (chosen.isEmpty()) return;
    m_resultPath = ToPath(chosen);
    ShowPaths();
}

void EncryptionDialog::RunAction() {
    EncryptionTool::Prompts prompts;
    prompts.askPassword = [this]() -> std::optional<std::string> {
        PasswordDialog dialog(this);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Password();
    };
    prompts.askNewPassword = [this]() -> std::optional<EncryptionTool::NewPassword> {
        NewPasswordDialog dialog(this);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return EncryptionTool::NewPassword{dialog.Password(), dialog.Password()};
    };
    EncryptionTool tool;
    const TestFileFormat form =
        m_strongCheck->isChecked() ? TestFileFormat::Sealed : TestFileFormat::Encoded;
    const EncryptionTool::Outcome outcome =
        tool.Run(m_sourcePath, m_resultPath, prompts, EncryptionTool::Action::None, form);
    if (outcome.kind == EncryptionTool::Outcome::Kind::Cancelled) return;
    MessageBox::ShowPlain(outcome.message, this);
    if (outcome.Succeeded()) ResetAction();
}

void EncryptionDialog::ResetAction() {
    m_sourcePath.clear();
    m_resultPath.clear();
    m_actionButton->setText(FromCp1251(EncryptionTool::kCaptionNone));
    m_actionButton->setEnabled(false);
    m_strongCheck->setEnabled(false);
    ShowPaths();
}

void EncryptionDialog::ShowPaths() {
    m_sourceEdit->setText(FromPath(m_sourcePath));
    m_resultEdit->setText(FromPath(m_resultPath));
}

}  // namespace ardo
