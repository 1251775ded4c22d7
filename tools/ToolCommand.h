#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ardo {

// Exit statuses of ardo-tool.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a reported failure: the message says what
inline constexpr int kExitUsage = 2;    // wrong command line
inline constexpr int kExitLeftOut = 3;  // done without the malformed items named, as import does

// One command of ardo-tool: its name, its arguments as shown in the usage text, and the
// function that runs it with the arguments after the name, writing its output to out and
// its messages to err (standard output and standard error). It returns the exit status.
struct ToolCommand {
    std::string_view name;
    std::string_view arguments;
    int (*run)(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
};

// Writes a Windows-1251 message in the terminal's encoding (UTF-8), followed by a line feed.
void PrintMessage(std::ostream& err, std::string_view cp1251);

// Reports a wrong command line for one command and returns kExitUsage.
int UsageError(std::ostream& err, std::string_view command, std::string_view arguments);

}  // namespace ardo
