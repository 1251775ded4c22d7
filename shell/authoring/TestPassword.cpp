#include "shell/authoring/TestPassword.h"

#include "documents/TestSource.h"
#include "shell/authoring/PasswordDialog.h"
#include "shell/common/MessageBox.h"

namespace ardo {

bool TestPassword::AskFor(TestSource& test, QWidget* parent) {
    if (!test.IsEncoded()) return true;
    PasswordDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    switch (test.Unlock(dialog.Password())) {
        case TestSource::PasswordCheck::Accepted:
            return true;
        case TestSource::PasswordCheck::Wrong:
            MessageBox::ShowPlain(QStringLiteral("Ошибочный пароль!!!"), parent);
            return false;
        case TestSource::PasswordCheck::Refused:
            break;
    }
    MessageBox::ShowPlain(std::string_view(test.Status()), parent);
    return false;
}

}  // namespace ardo
