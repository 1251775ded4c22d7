#pragma once

#include <string>
#include <string_view>

namespace ardo {

// UTF-8 text with its capital letters made small, so that two texts are compared without
// regard to letter case: "ИВАНОВ", "Иванов" and "иванов" fold alike. It covers the
// alphabets the program's users write names in: Latin (with the letters of Latin-1 and
// Latin Extended-A), Greek and Cyrillic (with Ё and the letters of the other Cyrillic
// languages). Any other character, and a malformed byte, stays as it is, so the fold never
// loses a byte and never depends on the machine's locale.
std::string FoldCase(std::string_view utf8);

}  // namespace ardo
