#include "shell/authoring/TestPassword.h"

#include "documents/TestSource.h"
#include "shell/authoring/PasswordDialog.h"
#include "shell/common/MessageBox.h"

namespace ardo {

bool TestPassword::AskFor(TestSource& test, QWidget* parent,
                          const std::function<void(std::string_view password)>& accepted) {
    if (!test.IsEncoded()) return true;
    PasswordDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    const std::string password = dialog.Password();
    switch (test.Unlock(password)) {
        case TestSource::PasswordCheck::Accepted:
            if (accepted) accepted(password);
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
