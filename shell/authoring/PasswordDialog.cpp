#include "shell/authoring/PasswordDialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/common/Cp1251Text.h"

namespace ardo {

PasswordDialog::PasswordDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowTitle(QStringLiteral("Введите пароль"));

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Введите пароль:"), this));
    layout->addWidget(m_passwordEdit);
    layout->addWidget(buttons);
    WidenForCaption(*this);
}

void PasswordDialog::WidenForCaption(QDialog& dialog) {
    // Title bars draw in a bold font, often larger than the dialog's own; the allowance
    // covers the icon, three buttons and the bar's margins.
    constexpr int kTitleBarAllowance = 160;
    QFont font = dialog.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    const int caption = QFontMetrics(font).horizontalAdvance(dialog.windowTitle());
    dialog.setMinimumWidth(
        std::max(dialog.minimumSizeHint().width(), caption + kTitleBarAllowance));
}

std::string PasswordDialog::Password() const {
    return ToCp1251(m_passwordEdit->text());
}

}  // namespace ardo
