#pragma once

#include <string>
#include <string_view>

namespace ardo {

// Rewrites a data file of version 1.0, already converted to Windows-1251, as a complete test
// in the test markup: head with title and marks, a count-down timer script, the divisions
// with their questions and answers, and a closing line saying where the test came from.
// The input ends at its first NUL byte. Never fails: text that matches no rule is copied or
// dropped, missing numbers read as 0.
std::string ConvertLegacy(std::string_view input);

}  // namespace ardo
