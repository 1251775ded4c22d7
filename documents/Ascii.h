#pragma once

#include <string_view>

namespace ardo {

// Character classes of the test markup, request fields and version 1.0 files. They are the
// plain ASCII ones on the byte taken as unsigned, so Cyrillic letters (bytes 128 to 255) are
// neither letters, digits nor white space, whatever the C locale says.

constexpr bool IsAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool IsAsciiDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// The bytes 9 to 13 (tab, LF, VT, FF, CR) and the space.
constexpr bool IsAsciiSpace(unsigned char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

// Upper-cases a to z only.
constexpr unsigned char AsciiUpper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// A decimal number read as atoi reads it: leading white space, an optional sign, digits up
// to the first other character (or a NUL, or the end of the view); no digits give 0. Unlike
// atoi it never overflows: values beyond the range of int are clamped to INT_MIN or INT_MAX.
int ParseAtoi(std::string_view text);

}  // namespace ardo
