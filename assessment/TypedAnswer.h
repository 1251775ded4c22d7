#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ardo {

// How a typed answer is compared with the answers a test accepts.

// A typed text as the comparison sees it, UTF-8: the numeric character references the
// engine sends for characters outside Windows-1251 decoded, letter case folded (Cyrillic
// too), ё read as е, the ends trimmed and each run of blanks made one blank.
std::string NormalisedTypedText(std::string_view cp1251Typed);

// A typed text as UTF-8, its numeric character references decoded: what the pupil typed,
// for the results that are kept in UTF-8.
std::string TypedTextAsUtf8(std::string_view cp1251Typed);

// An accepted answer's text, Windows-1251 HTML as the test gives it, normalised the same
// way after its tags are taken out and its character references decoded.
std::string NormalisedAnswerText(std::string_view cp1251Html);

// Whether a normalised typed text matches a normalised accepted answer, in which "*"
// stands for any run of characters (none included), as in Moodle's short answers.
bool TextMatches(std::string_view typed, std::string_view accepted);

// A number as a pupil or a teacher writes it: blanks around it, an optional sign, digits
// with a decimal comma or point. Nothing else may stand in the text; std::nullopt when it
// is not such a number.
std::optional<double> ReadTypedNumber(std::string_view text);

// Whether a typed number lies within an accepted value's tolerance. Both bounds belong to
// the range, and the comparison allows for the rounding of decimal fractions in binary.
bool NumberMatches(double typed, double accepted, double tolerance);

// A typed text escaped for a page: & < > " and ' become character references, but the
// numeric references the engine sent for characters outside Windows-1251 stay, so the
// page shows what the pupil typed.
std::string HtmlEscapeTyped(std::string_view cp1251Typed);

// An opaque name for an answer's text on a page, so that the scoring can find the answer
// a select or a hidden field speaks of without the page saying where the answer stands
// in the test. The same text always gives the same token.
std::string AnswerToken(std::string_view text);

}  // namespace ardo
