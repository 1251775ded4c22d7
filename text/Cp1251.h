#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace ardo {

// Unicode code points of the Windows-1251 bytes 0x80 to 0xFF. 0x98, which the code page
// leaves unassigned, maps to U+0098 so that every byte survives a round trip.
inline constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// The Windows-1251 byte of a code point, or -1 when the code page has none.
constexpr int Cp1251FromCodePoint(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<int>(codePoint);
    for (std::size_t i = 0; i < kCp1251High.size(); ++i) {
        if (kCp1251High[i] == codePoint) return static_cast<int>(0x80 + i);
    }
    return -1;
}

// Decodes the UTF-8 sequence at text[i] into codePoint and returns its length; 0 when it is
// malformed: a stray or missing continuation byte, a sequence cut short, an overlong form,
// a surrogate or a value beyond U+10FFFF.
constexpr std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t smallest = 0;  // the least value a sequence of this length may carry
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        codePoint = lead & 0x1F;
        length = 2;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        codePoint = lead & 0x0F;
        length = 3;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        codePoint = lead & 0x07;
        length = 4;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF) return 0;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
    return length;
}

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Windows-1251 bytes to UTF-8.
std::string Cp1251ToUtf8(std::string_view text);
// UTF-8 to Windows-1251; characters the code page lacks, and malformed sequences, become
// the replacement byte.
std::string Utf8ToCp1251(std::string_view text, char replacement = '?');

// A UTF-8 string literal converted to Windows-1251 at compile time, so that Russian texts
// stay readable in the source: "Файл открыт"_cp1251 is a std::string_view of static
// storage over the CP1251 bytes, NUL-terminated.
template <std::size_t N>
struct Cp1251Literal {
    char bytes[N]{};
    std::size_t size = 0;

    consteval Cp1251Literal(const char (&utf8)[N]) {
        const std::string_view text(utf8, N - 1);
        std::size_t i = 0;
        while (i < text.size()) {
            char32_t codePoint = 0;
            const std::size_t length = DecodeUtf8(text, i, codePoint);
            if (length == 0) throw "malformed UTF-8";
            const int byte = Cp1251FromCodePoint(codePoint);
            if (byte < 0) throw "a character that Windows-1251 lacks";
            bytes[size++] = static_cast<char>(byte);
            i += length;
        }
    }
};

template <Cp1251Literal Text>
constexpr std::string_view operator""_cp1251() {
    return std::string_view(Text.bytes, Text.size);
}

}  // namespace ardo
