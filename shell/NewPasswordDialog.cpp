#include "shell/NewPasswordDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/EncryptionTool.h"
#include "shell/MessageBox.h"
#include "text/Cp1251.h"

namespace ardo {

namespace {

QLineEdit* NewPasswordEdit(const char* objectName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

}  // namespace

NewPasswordDialog::NewPasswordDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("newPasswordDialog"));
    setWindowTitle(QStringLiteral("Введите пароль."));

    m_editPassword = NewPasswordEdit("passwordEdit", this);
    m_editConfirmation = NewPasswordEdit("confirmationEdit", this);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &NewPasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Введите пароль"), this));
    layout->addWidget(m_editPassword);
    layout->addWidget(new QLabel(QStringLiteral("Подтвердите пароль"), this));
    layout->addWidget(m_editConfirmation);
    layout->addWidget(buttons);
}

void NewPasswordDialog::accept() {
    const std::string password = Utf8ToCp1251(m_editPassword->text().toStdString());
    const std::string confirmation = Utf8ToCp1251(m_editConfirmation->text().toStdString());
    const std::string_view problem = EncryptionTool::CheckNewPassword(password, confirmation);
    if (!problem.empty()) {
        MessageBox::ShowPlain(problem, this);
        m_editPassword->clear();
        m_editConfirmation->clear();
        m_editPassword->setFocus();
        return;
    }
    m_strPassword = password;
    QDialog::accept();
}

}  // namespace ardo
