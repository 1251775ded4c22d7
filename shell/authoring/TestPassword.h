#pragma once

class QWidget;

namespace ardo {

class TestSource;

// The password gate of an encoded test's questions and answers: the password dialog, and
// the answer compared with the one the file keeps.
class TestPassword {
public:
    // True for a test that is not encoded, or when the user typed its password; a wrong
    // one is told ("Ошибочный пароль!!!"), a cancel is not.
    static bool AskFor(const TestSource& test, QWidget* parent);
};

}  // namespace ardo
