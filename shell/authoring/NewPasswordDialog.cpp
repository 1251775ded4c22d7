#include "shell/authoring/NewPasswordDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/EncryptionTool.h"
#include "shell/authoring/PasswordDialog.h"
#include "shell/common/Cp1251Text.h"
#include "shell/common/MessageBox.h"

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

    m_passwordEdit = NewPasswordEdit("passwordEdit", this);
    m_confirmationEdit = NewPasswordEdit("confirmationEdit", this);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &NewPasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Введите пароль"), this));
    layout->addWidget(m_passwordEdit);
    layout->addWidget(new QLabel(QStringLiteral("Подтвердите пароль"), this));
    layout->addWidget(m_confirmationEdit);
    layout->addWidget(buttons);
    PasswordDialog::WidenForCaption(*this);
}

void NewPasswordDialog::accept() {
    const std::string password = ToCp1251(m_passwordEdit->text());
    const std::string confirmation = ToCp1251(m_confirmationEdit->text());
    const std::string_view problem = EncryptionTool::CheckNewPassword(password, confirmation);
    if (!problem.empty()) {
        MessageBox::ShowPlain(problem, this);
        m_passwordEdit->clear();
        m_confirmationEdit->clear();
        m_passwordEdit->setFocus();
        return;
    }
    m_password = password;
    QDialog::accept();
}

}  // namespace ardo
