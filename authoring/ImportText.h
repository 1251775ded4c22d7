#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/Quiz.h"

namespace ardo {

// What the readers of the exchange formats share.

// The lines of an imported file as UTF-8: a byte order mark dropped, a file that is not
// UTF-8 read as Windows-1251, CR LF and lone CR taken as line ends.
std::vector<std::string> ImportLines(std::string_view bytes);

// The name of a quiz from the paths of its categories ("$course$/top/Алгебра/Дроби"): the
// last part of the path they all share, else of the first one; never Moodle's own
// "$course$" or "top".
std::string TitleFromCategories(const Quiz& quiz);

// The text with blanks, tabs and line ends cut from both sides.
std::string TrimmedText(std::string_view text);

}  // namespace ardo
