#pragma once

#include <string>

#include "authoring/Finding.h"

namespace ardo {

// The forms in which findings are shown: one line per finding as compilers write them
// ("FILE:LINE:COLUMN: ошибка: text", so editors can jump to it), a summary, JSON for other
// tools. All UTF-8.
std::string_view SeverityWord(Finding::Severity severity);
std::string FindingLine(const Finding& finding);
std::string FindingsSummary(const Findings& findings, int files);
std::string FindingsJson(const Findings& findings);

// How many findings are of that severity.
int CountFindings(const Findings& findings, Finding::Severity severity);

// 0 when nothing but notes was found, 1 for warnings only, 2 when there are errors.
int CheckStatus(const Findings& findings);

}  // namespace ardo
