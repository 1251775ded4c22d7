#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ardo {

// ardo-tool import [--format aiken|gift|moodle-xml] SOURCE RESULT.q: writes a plain test
// from a question bank; the items it cannot ask are named with their lines.
int RunImportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err);
// ardo-tool export --format gift|moodle-xml [--password-stdin] TEST RESULT: writes the
// test's questions for other systems; notes say what could not be carried over.
int RunExportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err);

}  // namespace ardo
