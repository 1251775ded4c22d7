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

// "%20" and the like in a reference as the bytes they stand for.
std::string PercentDecodedText(std::string_view text);

// Adds a picture to the bank under a name made from wanted (the name it had in the file):
// its last part, letters other than Latin ones, digits, "-" and "_" turned into "_", one
// extension kept; "-2", "-3"… added where another picture has the name. The same bytes
// under the same name are one picture. Returns the name.
std::string AddPicture(Quiz& quiz, std::string_view wanted, std::string bytes);

// The parts of a category path ("$course$/top/Дроби 1//2" gives "$course$", "top",
// "Дроби 1/2"), each trimmed.
std::vector<std::string> CategoryPathParts(std::string_view path);

// A name as one part of a category path: its "/" doubled.
std::string CategoryPathPart(std::string_view name);

// The text with blanks, tabs and line ends cut from both sides.
std::string TrimmedText(std::string_view text);

}  // namespace ardo
