#include "shell/authoring/TestPassword.h"

#include "documents/TestSource.h"
#include "shell/authoring/PasswordDialog.h"
#include "shell/common/MessageBox.h"

namespace ardo {

bool TestPassword::AskFor(const TestSource& test, QWidget* parent) {
    if (!test.IsEncoded()) return true;
    PasswordDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    if (dialog.Password() == test.StoredPassword()) return true;
    MessageBox::ShowPlain(QStringLiteral("Ошибочный пароль!!!"), parent);
    return false;
}

}  // namespace ardo
