#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardo {

// Teachers on Linux save tests in UTF-8; the program works on Windows-1251. These functions
// are the one rule that tells the two apart and turns the first into the second.

// The UTF-8 byte order mark: Windows editors put it before a UTF-8 text, and spreadsheet
// programs read a CSV file as UTF-8 only when it starts with it.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The text without the byte order mark it may start with.
std::string_view WithoutByteOrderMark(std::string_view text);

// True when the bytes start with the UTF-8 byte order mark, or are valid UTF-8 holding at
// least one byte above 127. A Windows-1251 text with Cyrillic letters is practically never
// valid UTF-8 (a capital letter would have to be followed by a byte of 0x80 to 0xBF, which
// Windows-1251 uses for rare punctuation), and a pure ASCII text reads the same either way.
bool IsUtf8Text(std::string_view bytes);

// A run of the converted text that stands for fewer characters of the original: a numeric
// character reference (7 bytes, 1 character) or a rewritten word. Lets a reader of the
// converted text give columns as the teacher counts them in the file.
struct TextShift {
    int position = 0;    // byte index in the converted text
    int bytes = 0;       // length of the run in the converted text
    int characters = 0;  // characters of the original it stands for
};

struct Utf8Conversion {
    std::string text;               // Windows-1251
    std::vector<TextShift> shifts;  // in increasing position
    int referenceCount = 0;         // characters that became numeric references
};

// The conversion below in the same pass as the test of IsUtf8Text: nothing when the bytes
// are not UTF-8 by that rule. A Windows-1251 text is told at its first letter.
std::optional<Utf8Conversion> ConvertIfUtf8(std::string_view bytes);

// UTF-8 to Windows-1251 for a text that IsUtf8Text accepted: the byte order mark is dropped,
// characters that Windows-1251 has become their bytes, every other character becomes an
// HTML numeric character reference ("&#8730;"), so a page shows it exactly. A malformed
// sequence (there is none in an accepted text) becomes "?".
Utf8Conversion ConvertUtf8ToCp1251(std::string_view utf8);

// Windows-1251 text to UTF-8 for showing outside a page (the start dialog's list, the
// terminal): decimal and hexadecimal numeric character references become the characters
// they name, as a browser shows them; everything else is converted byte by byte.
std::string Cp1251ToDisplayUtf8(std::string_view text);

}  // namespace ardo
