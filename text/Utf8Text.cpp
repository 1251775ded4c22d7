#include "text/Utf8Text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "text/Cp1251.h"

namespace ardo {

namespace {

// Windows-1251 bytes of the code points below U+0500 (Latin-1 signs and Cyrillic), 0 where
// the code page has none: the letters are most of a Russian text, so they are looked up
// at once; the few others (dashes, quotes, the euro sign) by the table search.
constexpr std::size_t kDirectRange = 0x500;
constexpr auto kDirectBytes = [] {
    std::array<unsigned char, kDirectRange> bytes{};
    for (std::size_t i = 0; i < kCp1251High.size(); ++i) {
        if (kCp1251High[i] < kDirectRange)
            bytes[kCp1251High[i]] = static_cast<unsigned char>(0x80 + i);
    }
    return bytes;
}();

int Cp1251ByteOf(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<int>(codePoint);
    if (codePoint < kDirectRange) {
        const unsigned char byte = kDirectBytes[codePoint];
        return byte == 0 ? -1 : byte;
    }
    return Cp1251FromCodePoint(codePoint);
}

// Length of the run of ASCII bytes at text[i], taken eight at a time where it can.
std::size_t AsciiRun(std::string_view text, std::size_t i) {
    const std::size_t start = i;
    while (i + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((word & 0x8080808080808080ull) != 0) break;
        i += 8;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i - start;
}

// Writes "&#NNN;" for the code point at out; returns the position after it.
char* WriteReference(char* out, char32_t codePoint) {
    char digits[16];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + codePoint % 10);
        codePoint /= 10;
    } while (codePoint != 0);
    *out++ = '&';
    *out++ = '#';
    while (length > 0) *out++ = digits[--length];
    *out++ = ';';
    return out;
}

// Reads a numeric character reference "&#NNN;" or "&#xHHH;" at text[i]; its length, or 0
// when there is none or it names no character.
std::size_t ReadReference(std::string_view text, std::size_t i, char32_t& codePoint) {
    if (text.substr(i, 2) != "&#") return 0;
    std::size_t k = i + 2;
    const bool hex = k < text.size() && (text[k] == 'x' || text[k] == 'X');
    if (hex) ++k;
    const std::size_t digitsStart = k;
    std::uint32_t value = 0;
    for (; k < text.size() && k - digitsStart < 8; ++k) {
        const char c = text[k];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (k == digitsStart || k >= text.size() || text[k] != ';') return 0;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return k + 1 - i;
}

}  // namespace

std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
    return text;
}

bool IsUtf8Text(std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark)) return true;
    bool sawHighByte = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        i += AsciiRun(bytes, i);
        if (i == bytes.size()) break;
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(bytes, i, codePoint);
        if (length == 0) return false;
        sawHighByte = true;
        i += length;
    }
    return sawHighByte;
}

std::optional<Utf8Conversion> ConvertIfUtf8(std::string_view bytes) {
    const bool marked = bytes.starts_with(kUtf8ByteOrderMark);
    bytes = WithoutByteOrderMark(bytes);
    Utf8Conversion result;
    std::string& out = result.text;
    // Windows-1251 is never longer than UTF-8 but for references: the buffer grows for them.
    out.resize(bytes.size() + 16);
    char* o = out.data();
    const char* end = out.data() + out.size();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    bool sawHighByte = false;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            // ASCII, eight bytes at a time where it can.
            if (i + 8 <= size) {
                std::uint64_t word;
                std::memcpy(&word, in + i, sizeof word);
                if ((word & 0x8080808080808080ull) == 0) {
                    std::memcpy(o, &word, sizeof word);
                    o += 8;
                    i += 8;
                    continue;
                }
            }
            *o++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        sawHighByte = true;
        // Cyrillic letters, most of a Russian text: two bytes, a direct look-up.
        if ((lead == 0xD0 || lead == 0xD1) && i + 1 < size && (in[i + 1] & 0xC0) == 0x80) {
            const unsigned byte = kDirectBytes[((lead & 0x1Fu) << 6) | (in[i + 1] & 0x3Fu)];
            if (byte != 0) {
                *o++ = static_cast<char>(byte);
                i += 2;
                continue;
            }
        }
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(bytes, i, codePoint);
        if (length == 0) return std::nullopt;  // not UTF-8: a Windows-1251 text
        i += length;
        const int byte = Cp1251ByteOf(codePoint);
        if (byte >= 0) {
            *o++ = static_cast<char>(byte);
            continue;
        }
        // Every other input byte gives at most one output byte, so the buffer holds the
        // rest of the input as long as each reference (at most 10 bytes) finds room for
        // itself, for all that input and for one more ASCII block.
        const std::size_t needed = 10 + (size - i) + 8;
        if (static_cast<std::size_t>(end - o) < needed) {
            const std::size_t used = static_cast<std::size_t>(o - out.data());
            out.resize(used + needed + bytes.size() / 4);
            o = out.data() + used;
            end = out.data() + out.size();
        }
        const auto position = static_cast<int>(o - out.data());
        o = WriteReference(o, codePoint);
        result.shifts.push_back({position, static_cast<int>(o - out.data()) - position, 1});
        ++result.referenceCount;
    }
    if (!sawHighByte && !marked) return std::nullopt;  // ASCII reads the same either way
    out.resize(static_cast<std::size_t>(o - out.data()));
    return result;
}

Utf8Conversion ConvertUtf8ToCp1251(std::string_view utf8) {
    if (std::optional<Utf8Conversion> converted = ConvertIfUtf8(utf8)) return std::move(*converted);
    // Malformed sequences: each byte that starts none becomes "?".
    utf8 = WithoutByteOrderMark(utf8);
    Utf8Conversion result;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(utf8, i, codePoint);
        if (length == 0) {
            result.text += '?';
            ++i;
            continue;
        }
        i += length;
        const int byte = Cp1251ByteOf(codePoint);
        if (byte >= 0) {
            result.text += static_cast<char>(byte);
            continue;
        }
        char reference[16];
        const auto position = static_cast<int>(result.text.size());
        result.text.append(reference, WriteReference(reference, codePoint));
        result.shifts.push_back({position, static_cast<int>(result.text.size()) - position, 1});
        ++result.referenceCount;
    }
    return result;
}

std::string Cp1251ToDisplayUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t codePoint = 0;
        const std::size_t length = text[i] == '&' ? ReadReference(text, i, codePoint) : 0;
        if (length > 0) {
            AppendUtf8(out, codePoint);
            i += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[i++]);
        AppendUtf8(out, byte < 0x80 ? char32_t{byte} : char32_t{kCp1251High[byte - 0x80]});
    }
    return out;
}

}  // namespace ardo
