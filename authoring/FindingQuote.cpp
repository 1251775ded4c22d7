#include "authoring/FindingQuote.h"

#include "text/Utf8Text.h"

namespace ardo {

std::string QuoteForFinding(std::string_view cp1251) {
    constexpr std::size_t kLongest = 40;
    std::string text = Cp1251ToDisplayUtf8(cp1251.substr(0, kLongest));
    if (cp1251.size() > kLongest) text += "…";
    return "«" + text + "»";
}

}  // namespace ardo
