#pragma once

#include <string>
#include <string_view>

namespace ardo {

// A value of the test quoted in a finding's message: Windows-1251 text as the teacher wrote
// it, shown in UTF-8 between «», cut when long.
std::string QuoteForFinding(std::string_view cp1251);

}  // namespace ardo
