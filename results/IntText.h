#pragma once

#include <charconv>
#include <system_error>

namespace ardo {

// Reads a decimal int at the start of [first, last) as std::from_chars does. The short
// numbers a results file is full of are read here, quicker than the library reads them;
// a longer one, which might not fit, and anything that is no number are left to it.
inline std::from_chars_result ReadInt(const char* first, const char* last, int& value) {
    const bool negative = first < last && *first == '-';
    const char* digits = first + (negative ? 1 : 0);
    constexpr int kMostDigits = 8;  // fewer than an int can always hold
    int read = 0;
    int number = 0;
    while (digits + read < last && read <= kMostDigits &&
           static_cast<unsigned>(digits[read] - '0') < 10) {
        number = number * 10 + (digits[read] - '0');
        ++read;
    }
    if (read == 0 || read > kMostDigits) return std::from_chars(first, last, value);
    value = negative ? -number : number;
    return {digits + read, std::errc()};
}

}  // namespace ardo
