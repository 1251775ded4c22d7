#include "documents/FieldString.h"

#include <array>

#include "documents/Ascii.h"

namespace ardo {

namespace {

int HexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Windows-1251 lower-casing: A to Z and А to Я (192 to 223); every other byte, Ё included,
// stays as it is.
constexpr std::array<unsigned char, 256> kLowerCase = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 192 && c <= 223)) {
            table[c] = static_cast<unsigned char>(c + 32);
        } else {
            table[c] = static_cast<unsigned char>(c);
        }
    }
    return table;
}();

}  // namespace

unsigned char FieldString::DecodeChar(std::size_t i, std::size_t* next) const {
    const auto at = [this](std::size_t k) -> unsigned char {
        return k < m_text.size() ? static_cast<unsigned char>(m_text[k]) : 0;
    };
    std::size_t after = i + 1;
    unsigned char result = at(i);
    switch (result) {
        case '\0':
            after = i;
            break;
        case '&':
            result = 0;
            break;
        case '+':
            result = ' ';
            break;
        case '%': {
            int value = 0;
            after = i + 3;
            for (std::size_t k = i + 1; k <= i + 2; ++k) {
                value *= 16;
                const unsigned char c = at(k);
                if (c == '\0') {
                    value = 0;
                    after = i;
                    break;
                }
                const int digit = HexDigitValue(c);
                if (digit < 0) {
                    after = k;
                    break;
                }
                value += digit;
            }
            result = static_cast<unsigned char>(value);
            break;
        }
        default:
            break;
    }
    if (next != nullptr) *next = after;
    return result;
}

bool FieldString::FindField(std::string_view name, std::size_t* valueStart) const {
    if (m_text.empty()) return false;
    std::size_t fieldStart = 0;
    for (;;) {
        std::size_t position = fieldStart;
        std::size_t matched = 0;
        std::size_t next = position;
        unsigned char c = DecodeChar(position, &next);
        while (c != 0 && matched < name.size() && c == static_cast<unsigned char>(name[matched])) {
            ++matched;
            position = next;
            c = DecodeChar(position, &next);
        }
        if (matched == name.size() && (c == '=' || c == 0)) {
            if (valueStart != nullptr) *valueStart = c == '=' ? next : std::string::npos;
            return true;
        }
        const std::size_t ampersand = m_text.find('&', fieldStart);
        if (ampersand == std::string::npos || ampersand + 1 >= m_text.size()) return false;
        fieldStart = ampersand + 1;
    }
}

bool FieldString::HasField(std::string_view name) const {
    return FindField(name, nullptr);
}

std::string FieldString::FieldValue(std::string_view name) const {
    std::size_t position = 0;
    std::string value;
    if (!FindField(name, &position) || position == std::string::npos) return value;
    for (;;) {
        std::size_t next = position;
        const unsigned char c = DecodeChar(position, &next);
        if (c == 0) break;
        value += static_cast<char>(c);
        position = next;
    }
    return value;
}

int FieldString::FieldInt(std::string_view name) const {
    return ParseAtoi(FieldValue(name));
}

void FieldString::LowerCase() {
    for (char& c : m_text) c = static_cast<char>(kLowerCase[static_cast<unsigned char>(c)]);
}

}  // namespace ardo
