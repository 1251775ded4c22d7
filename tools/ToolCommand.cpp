#include "tools/ToolCommand.h"

#include "text/Cp1251.h"

namespace ardo {

void PrintMessage(std::ostream& err, std::string_view cp1251) {
    err << Cp1251ToUtf8(cp1251) << '\n';
}

int UsageError(std::ostream& err, std::string_view command, std::string_view arguments) {
    err << "usage: ardo-tool " << command << ' ' << arguments << '\n';
    return kExitUsage;
}

}  // namespace ardo
