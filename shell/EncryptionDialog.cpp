#include "shell/EncryptionDialog.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "documents/EncryptionTool.h"
#include "shell/FileDialog.h"
#include "shell/MessageBox.h"
#include "shell/NewPasswordDialog.h"
#include "shell/PasswordDialog.h"
#include "text/Cp1251.h"

namespace ardo {

namespace {

QString FromCp1251(std::string_view text) {
    return QString::fromStdString(Cp1251ToUtf8(text));
}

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

    m_editSource = new QLineEdit(this);
    m_editSource->setObjectName(QStringLiteral("sourceEdit"));
    m_editSource->setReadOnly(true);
    auto* chooseSource = new QPushButton(QStringLiteral("..."), this);
    chooseSource->setObjectName(QStringLiteral("chooseSourceButton"));
    chooseSource->setAutoDefault(false);
    chooseSource->setFixedWidth(36);

    m_editResult = new QLineEdit(this);
    m_editResult->setObjectName(QStringLiteral("resultEdit"));
    m_editResult->setReadOnly(true);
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

    m_btnAction = new QPushButton(this);
    m_btnAction->setObjectName(QStringLiteral("actionButton"));
    m_btnAction->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Исходный файл :"), this), 0, 0, 1, 2);
    layout->addWidget(m_editSource, 1, 0);
    layout->addWidget(chooseSource, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Результирующий файл :"), this), 2, 0, 1, 2);
    layout->addWidget(m_editResult, 3, 0);
    layout->addWidget(chooseResult, 3, 1);
    layout->addWidget(note, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnAction);
    buttons->addWidget(close);
    layout->addLayout(buttons, 5, 0, 1, 2);
    setMinimumWidth(460);

    connect(chooseSource, &QPushButton::clicked, this, &EncryptionDialog::ChooseSource);
    connect(chooseResult, &QPushButton::clicked, this, &EncryptionDialog::ChooseResult);
    connect(m_btnAction, &QPushButton::clicked, this, &EncryptionDialog::RunAction);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    ResetAction();
}

void EncryptionDialog::ChooseSource() {
    const QString chosen =
        FileDialog::GetOpenFileName(this, FileDialog::TestFileFilter(), QStringLiteral("q"));
    if (chosen.isEmpty()) return;
    m_strSourcePath = ToPath(chosen);
    EncryptionTool tool;
    if (tool.OpenSource(m_strSourcePath)) {
        if (m_strResultPath.empty()) m_strResultPath = m_strSourcePath;
    }
    m_btnAction->setText(FromCp1251(tool.ActionCaption()));
    m_btnAction->setEnabled(tool.SourceAction() != EncryptionTool::Action::None);
    ShowPaths();
}

void EncryptionDialog::ChooseResult() {
    const QString chosen =
        FileDialog::GetSaveFileName(this, FileDialog::TestFileFilter(), QStringLiteral("q"));
    if (chosen.isEmpty()) return;
    m_strResultPath = ToPath(chosen);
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
    const EncryptionTool::Outcome outcome = tool.Run(m_strSourcePath, m_strResultPath, prompts);
    if (outcome.kind == EncryptionTool::Outcome::Kind::Cancelled) return;
    MessageBox::ShowPlain(outcome.message, this);
    if (outcome.Succeeded()) ResetAction();
}

void EncryptionDialog::ResetAction() {
    m_strSourcePath.clear();
    m_strResultPath.clear();
    m_btnAction->setText(FromCp1251(EncryptionTool::kCaptionNone));
    m_btnAction->setEnabled(false);
    ShowPaths();
}

void EncryptionDialog::ShowPaths() {
    m_editSource->setText(FromPath(m_strSourcePath));
    m_editResult->setText(FromPath(m_strResultPath));
}

}  // namespace ardo
