#include "text/NumberText.h"

#include <charconv>
#include <system_error>

namespace ardo {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// to_chars into a buffer that grows until the text fits: a fixed value near a double's
// largest needs more than three hundred digits.
template <typename... Format>
std::string Written(double value, Format... format) {
    std::string text(32, '\0');
    for (;;) {
        const auto [end, error] =
            std::to_chars(text.data(), text.data() + text.size(), value, format...);
        if (error == std::errc()) {
            text.resize(static_cast<std::size_t>(end - text.data()));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

}  // namespace

std::optional<double> ReadDecimal(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    // from_chars takes a minus sign only; strtod a plus sign too.
    if (start + 1 < text.size() && text[start] == '+' && text[start + 1] != '-') ++start;
    double value = 0;
    const std::from_chars_result read =
        std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (read.ec != std::errc()) return std::nullopt;
    return value;
}

std::string WriteSignificant(double value, int digits) {
    return Written(value, std::chars_format::general, digits);
}

std::string WriteFixed(double value, int decimals) {
    return Written(value, std::chars_format::fixed, decimals);
}

}  // namespace ardo
