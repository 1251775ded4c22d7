#include "tools/CheckCommand.h"

#include "authoring/FindingReport.h"
#include "authoring/TestChecker.h"
#include "tools/PasswordInput.h"
#include "tools/ToolCommand.h"

namespace ardo {

namespace {

constexpr std::string_view kCheckArguments = "[--format text|json] [--password-stdin] FILE...";

}  // namespace

int RunCheckCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err) {
    bool json = false;
    bool passwordFromStdin = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--password-stdin") {
            passwordFromStdin = true;
        } else if (argument == "--format" && i + 1 < arguments.size() &&
                   (arguments[i + 1] == "json" || arguments[i + 1] == "text")) {
            json = arguments[++i] == "json";
        } else if (argument.starts_with("--")) {
            return UsageError(err, "check", kCheckArguments);
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty()) return UsageError(err, "check", kCheckArguments);

    PasswordInput input(passwordFromStdin);
    Findings all;
    for (const std::string& file : files) {
        const auto askPassword = [&input, &file] {
            return input.Ask("Пароль теста " + file + ": ");
        };
        Findings findings = TestChecker().CheckFile(file, askPassword);
        if (!json) {
            for (const Finding& finding : findings) out << FindingLine(finding) << '\n';
        }
        all.insert(all.end(), findings.begin(), findings.end());
    }
    if (json) {
        out << FindingsJson(all);
    } else {
        out << FindingsSummary(all, static_cast<int>(files.size())) << '\n';
    }
    return CheckStatus(all);
}

}  // namespace ardo
