#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

namespace ardo {

// Asks for the password of an encoded test, its characters hidden. OK takes the text as it
// is; the caller compares it with the test's stored password.
class PasswordDialog : public QDialog {
    Q_OBJECT

public:
    explicit PasswordDialog(QWidget* parent = nullptr);

    // The typed password as Windows-1251 bytes, as encoded files store it.
    std::string Password() const;

    // Makes a small dialog wide enough for a title bar to show its whole caption beside
    // the bar's icon and buttons; window managers elide a caption that does not fit
    // ("Введи…ароль").
    static void WidenForCaption(QDialog& dialog);

private:
    QLineEdit* m_passwordEdit = nullptr;
};

}  // namespace ardo
