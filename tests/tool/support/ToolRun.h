#pragma once

#include <string>
#include <vector>

namespace ardo::testing {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// In a forked child: becomes ardo-tool with the arguments.
[[noreturn]] void ExecTool(const std::vector<std::string>& arguments);

// Runs ardo-tool with the arguments, feeding input to its standard input. The child starts
// a session of its own, so it has no controlling terminal to ask a password on.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input = "",
                const std::vector<std::string>& environment = {});

}  // namespace ardo::testing
