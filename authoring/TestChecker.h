#pragma once

#include <functional>
#include <optional>
#include <string>

#include "authoring/Finding.h"
#include "documents/TestSource.h"

namespace ardo {

// Reads a test as the program does and names every fault that changes what a pupil sees
// or how the test is scored: a missing title or mark, marks that leave totals without a
// grade, divisions and questions that do not ask or score as written, unknown INSERT items,
// missing files, tags the page generator cannot finish. Nothing is written anywhere.
class TestChecker {
public:
    // Asks for the password of an encoded test; the password in Windows-1251, or nothing.
    using PasswordPrompt = std::function<std::optional<std::string>()>;

    // Checks the test file at path. An encoded test asks askPassword; without the right
    // password only what does not tell its answers is checked.
    Findings CheckFile(const std::string& path, const PasswordPrompt& askPassword = {}) const;

    // Checks a loaded test; testPath is where it was loaded from, against whose folder the
    // files it names are found. answersReadable false leaves out every check that would
    // tell the answers' scores.
    Findings CheckSource(const TestSource& source, const std::string& testPath,
                         bool answersReadable) const;
};

}  // namespace ardo
