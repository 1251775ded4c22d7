#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

namespace ardo {

// Asks for a new password twice, its characters hidden. OK closes the dialog only when the
// password has 3 to 19 characters and both fields agree; otherwise it says why, empties
// both fields and stays open.
class NewPasswordDialog : public QDialog {
    Q_OBJECT

public:
    explicit NewPasswordDialog(QWidget* parent = nullptr);

    // The accepted password as Windows-1251 bytes.
    std::string Password() const { return m_password; }

public slots:
    void accept() override;

private:
    QLineEdit* m_passwordEdit = nullptr;
    QLineEdit* m_confirmationEdit = nullptr;
    std::string m_password;
};

}  // namespace ardo
