#include "assessment/TypedAnswer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "text/CaseFold.h"
#include "text/Cp1251.h"
#include "text/HtmlText.h"
#include "text/Utf8Text.h"

namespace ardo {

namespace {

constexpr char32_t kSmallYo = U'ё';
constexpr char32_t kSmallYe = U'е';

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Replaces each "&#NNN;" and "&#xHH;" of UTF-8 text with its character; a reference that
// does not name a character stays as it is.
std::string DecodeNumericReferences(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '&' && i + 2 < text.size() && text[i + 1] == '#') {
            const bool hex = text[i + 2] == 'x' || text[i + 2] == 'X';
            const std::size_t digits = i + (hex ? 3 : 2);
            const std::size_t semicolon = text.find(';', digits);
            std::uint32_t value = 0;
            if (semicolon != std::string_view::npos && semicolon > digits &&
                semicolon - digits <= 8) {
                const auto [end, error] = std::from_chars(
                    text.data() + digits, text.data() + semicolon, value, hex ? 16 : 10);
                if (error == std::errc() && end == text.data() + semicolon && value > 0 &&
                    value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
                    AppendUtf8(decoded, static_cast<char32_t>(value));
                    i = semicolon + 1;
                    continue;
                }
            }
        }
        decoded += text[i++];
    }
    return decoded;
}

// Folds case, reads ё as е, trims and makes each run of blanks one blank.
std::string Normalise(std::string_view utf8) {
    const std::string folded = FoldCase(utf8);
    std::string normal;
    normal.reserve(folded.size());
    bool blank = false;
    std::size_t i = 0;
    while (i < folded.size()) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(folded, i, codePoint);
        if (length == 0) {
            normal += folded[i++];
            blank = false;
            continue;
        }
        if (length == 1 && IsBlank(folded[i])) {
            blank = true;
        } else if (codePoint == U'\u00A0') {
            blank = true;
        } else {
            if (blank && !normal.empty()) normal += ' ';
            blank = false;
            if (codePoint == kSmallYo) {
                AppendUtf8(normal, kSmallYe);
            } else {
                normal.append(folded, i, length);
            }
        }
        i += length;
    }
    return normal;
}

}  // namespace

std::string TypedTextAsUtf8(std::string_view cp1251Typed) {
    return DecodeNumericReferences(Cp1251ToUtf8(cp1251Typed));
}

std::string NormalisedTypedText(std::string_view cp1251Typed) {
    return Normalise(TypedTextAsUtf8(cp1251Typed));
}

std::string NormalisedAnswerText(std::string_view cp1251Html) {
    return Normalise(PlainTextFromHtml(cp1251Html));
}

bool TextMatches(std::string_view typed, std::string_view accepted) {
    // A glob match with backtracking to the last "*" only: linear in practice and never
    // worse than the product of the two lengths, however many stars the answer holds.
    std::size_t t = 0;
    std::size_t a = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < typed.size()) {
        if (a < accepted.size() && accepted[a] == '*') {
            star = a++;
            resume = t;
        } else if (a < accepted.size() && accepted[a] == typed[t]) {
            ++a;
            ++t;
        } else if (star != std::string_view::npos) {
            a = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (a < accepted.size() && accepted[a] == '*') ++a;
    return a == accepted.size();
}

std::optional<double> ReadTypedNumber(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    std::string number(text.substr(begin, end - begin));
    std::size_t i = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    std::size_t digits = 0;
    bool separator = false;
    for (std::size_t j = i; j < number.size(); ++j) {
        const char c = number[j];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if ((c == ',' || c == '.') && !separator) {
            separator = true;
            number[j] = '.';
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) return std::nullopt;
    // from_chars reads no leading "+" and is independent of the locale.
    const char* first = number.data() + (number[0] == '+' ? 1 : 0);
    double value = 0;
    const auto [last, error] = std::from_chars(first, number.data() + number.size(), value);
    if (error != std::errc() || last != number.data() + number.size()) return std::nullopt;
    return value;
}

bool NumberMatches(double typed, double accepted, double tolerance) {
    const double slack = 1e-9 * std::max({1.0, std::fabs(accepted), std::fabs(tolerance)});
    return std::fabs(typed - accepted) <= std::fabs(tolerance) + slack;
}

std::string HtmlEscapeTyped(std::string_view cp1251Typed) {
    std::string escaped;
    std::size_t i = 0;
    while (i < cp1251Typed.size()) {
        // "&#" digits ";" passes as it stands.
        if (cp1251Typed.compare(i, 2, "&#") == 0) {
            std::size_t j = i + 2;
            while (j < cp1251Typed.size() && j - i < 10 && cp1251Typed[j] >= '0' &&
                   cp1251Typed[j] <= '9') {
                ++j;
            }
            if (j > i + 2 && j < cp1251Typed.size() && cp1251Typed[j] == ';') {
                escaped.append(cp1251Typed, i, j + 1 - i);
                i = j + 1;
                continue;
            }
        }
        escaped += HtmlEscape(cp1251Typed.substr(i, 1));
        ++i;
    }
    return escaped;
}

std::string AnswerToken(std::string_view text) {
    // FNV-1a: stable, quick and good enough to tell a question's answers apart.
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char token[17];
    std::snprintf(token, sizeof token, "%016llx", static_cast<unsigned long long>(hash));
    return token;
}

}  // namespace ardo
