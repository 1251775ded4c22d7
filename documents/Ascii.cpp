#include "documents/Ascii.h"

#include <climits>

namespace ardo {

int ParseAtoi(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsAsciiSpace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number, whose range is the larger one; once the limit is
    // passed no further digit changes the result.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long value = 0;
    while (i < text.size() && IsAsciiDigit(static_cast<unsigned char>(text[i])) && value < kLimit) {
        value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (negative) return value >= kLimit ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace ardo
