#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace ardo {

// Writes text as it stands.
void WriteText(std::ostream& out, std::string_view text);

// Writes a printf-style formatted fragment.
void WriteFormatted(std::ostream& out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Writes the local date and time of Clock::Now() as "dd/mm/yyyy hh:mm".
void WriteDateTime(std::ostream& out);

// The file: URL of a folder, ending in "/": every byte of the path but letters, digits,
// "-", ".", "_", "~" and "/" is percent-encoded, so blanks, "#", "%" and Cyrillic letters
// (UTF-8 bytes) arrive as they are in the file system.
std::string FolderUrl(std::string_view folder);

// Puts a <base> element naming the folder into the page's head, right after its <head>
// tag (after <html>, or at the very start, when it has none), so that the page's relative
// addresses resolve against that folder wherever the page file itself lies.
void InsertBaseFolder(std::string& page, std::string_view folder);

}  // namespace ardo
