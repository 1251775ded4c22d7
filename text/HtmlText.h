#pragma once

#include <string>
#include <string_view>

namespace ardo {

// Escapes a value from outside the test markup (a name, a file path) for HTML text and
// attribute values: & < > " and ' become character references; other bytes are unchanged.
std::string HtmlEscape(std::string_view text);

// The text a reader sees in a piece of Windows-1251 HTML, as UTF-8: tags taken out,
// character references decoded, runs of blanks and line ends made one blank, the ends
// trimmed. A mark written as "<b>5&nbsp;(отлично)</b>" gives "5 (отлично)".
std::string PlainTextFromHtml(std::string_view cp1251Html);

}  // namespace ardo
