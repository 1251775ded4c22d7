#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ardo {

// Where ardo-tool takes passwords from. Never from the command line, where other users
// could read them in the process list.
class PasswordInput {
public:
    // fromStdin: one line of standard input per password; otherwise the controlling
    // terminal, with echo switched off.
    explicit PasswordInput(bool fromStdin) : m_fromStdin(fromStdin) {}

    // Asks once (prompt in UTF-8, shown only on a terminal). The password comes back in
    // Windows-1251, the code page of the stored passwords; nothing when there is no input,
    // with Problem() saying why.
    std::optional<std::string> Ask(std::string_view prompt);
    bool FromStdin() const { return m_fromStdin; }
    std::string_view Problem() const { return m_problem; }

private:
    std::optional<std::string> ReadLineFromStdin();
    std::optional<std::string> ReadLineFromTerminal(std::string_view prompt);

    bool m_fromStdin;
    std::string_view m_problem;
};

}  // namespace ardo
