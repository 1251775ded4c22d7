#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ardo {

// What the readers of the exchange formats share.

// The lines of an imported file as UTF-8: a byte order mark dropped, a file that is not
// UTF-8 read as Windows-1251, CR LF and lone CR taken as line ends.
std::vector<std::string> ImportLines(std::string_view bytes);

// The text with blanks, tabs and line ends cut from both sides.
std::string TrimmedText(std::string_view text);

}  // namespace ardo
