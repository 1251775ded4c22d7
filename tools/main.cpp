// ardo-tool: the headless command-line companion of Ardo. Each command is one line of the
// table below; its function gets the arguments after the command's name and returns the
// exit status (ToolCommand.h).

#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "tools/CheckCommand.h"
#include "tools/DocumentCommands.h"
#include "tools/ExchangeCommands.h"
#include "tools/RequestCommand.h"
#include "tools/ResultsCommand.h"
#include "tools/ToolCommand.h"

namespace {

constexpr ardo::ToolCommand kCommands[] = {
    {"title", "FILE", ardo::RunTitleCommand},
    {"convert", "SOURCE RESULT", ardo::RunConvertCommand},
    {"encrypt", "[--strong] [--password-stdin] SOURCE RESULT", ardo::RunEncryptCommand},
    {"decrypt", "[--password-stdin] SOURCE RESULT", ardo::RunDecryptCommand},
    {"request", "[--now SECONDS] [--module PATH] QUERY", ardo::RunRequestCommand},
    {"check", "[--format text|json] [--password-stdin] FILE...", ardo::RunCheckCommand},
    {"import", "[--format aiken|gift|moodle-xml] SOURCE RESULT.q", ardo::RunImportCommand},
    {"export", "--format gift|moodle-xml [--password-stdin] TEST RESULT", ardo::RunExportCommand},
    {"results", "summary|export|import-journal|push|init-server ...", ardo::RunResultsCommand},
    // Further commands go here, one line each.
};

void PrintUsage(std::ostream& stream) {
    stream << "usage:\n";
    for (const ardo::ToolCommand& command : kCommands) {
        stream << "  ardo-tool " << command.name << ' ' << command.arguments << '\n';
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::span<char*> words(argv, static_cast<std::size_t>(argc));
    if (words.size() < 2) {
        PrintUsage(std::cerr);
        return ardo::kExitUsage;
    }
    const std::string name = words[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(std::cout);
        return ardo::kExitSuccess;
    }
    for (const ardo::ToolCommand& command : kCommands) {
        if (command.name == name) {
            const std::vector<std::string> arguments(words.begin() + 2, words.end());
            return command.run(arguments, std::cout, std::cerr);
        }
    }
    std::cerr << "ardo-tool: unknown command \"" << name << "\"\n";
    PrintUsage(std::cerr);
    return ardo::kExitUsage;
}
