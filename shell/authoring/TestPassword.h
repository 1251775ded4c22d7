#pragma once

#include <functional>
#include <string_view>

class QWidget;

namespace ardo {

class TestSource;

// The password gate of a protected test's questions and answers: the password dialog, and
// the answer checked as the test's form wants it (compared with the one an encoded file
// keeps, or the key of a sealed file derived from it).
class TestPassword {
public:
    // True for a test in neither protected form, or when the user typed its password (a
    // locked sealed test is then opened with it, and its key kept for the run); a wrong
    // one is told ("Ошибочный пароль!!!"), as is a sealed file found changed or damaged,
    // and a cancel is not. An accepted password is handed to accepted (when given) before
    // it is wiped, for what the same password opens besides the test.
    static bool AskFor(TestSource& test, QWidget* parent,
                       const std::function<void(std::string_view password)>& accepted = {});
};

}  // namespace ardo
