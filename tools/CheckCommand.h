#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ardo {

// ardo-tool check [--format text|json] [--password-stdin] FILE...: the checker's findings,
// one line each, and a summary; exit status 0 clean, 1 warnings only, 2 errors.
int RunCheckCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);

}  // namespace ardo
