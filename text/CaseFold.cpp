#include "text/CaseFold.h"

#include "text/Cp1251.h"

namespace ardo {

namespace {

// Whether the code point lies in [first, last] at an even distance from first: the
// capital of a run where capitals and small letters alternate.
constexpr bool IsPairedCapital(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last && (c - first) % 2 == 0;
}

// The small letter of a capital, the code point itself for every other character. Unicode's
// simple lower-case mapping of these blocks.
constexpr char32_t SmallLetter(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0xC0) return c;
    // Latin-1: À to Þ, but for the multiplication sign.
    if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
    // Latin Extended-A: pairs, with a stretch whose capitals are odd, and Ÿ that pairs back
    // into Latin-1.
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    if ((c >= 0x139 && c <= 0x147) || (c >= 0x179 && c <= 0x17D)) return c % 2 == 1 ? c + 1 : c;
    if (IsPairedCapital(c, 0x100, 0x12F) || IsPairedCapital(c, 0x132, 0x137) ||
        IsPairedCapital(c, 0x14A, 0x177)) {
        return c + 1;
    }
    // Greek: the capitals with a tonos, then the alphabet, where U+03A2 is no letter.
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c >= 0x391 && c <= 0x3AB) return c == 0x3A2 ? c : c + 0x20;
    // The final sigma folds with sigma, as a case-blind comparison expects.
    if (c == 0x3C2) return 0x3C3;
    // Cyrillic: Ѐ to Џ (Ё among them), А to Я, then the pairs of the other languages.
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c == 0x4C0) return 0x4CF;
    if (c >= 0x4C1 && c <= 0x4CE) return c % 2 == 1 ? c + 1 : c;
    if (IsPairedCapital(c, 0x460, 0x481) || IsPairedCapital(c, 0x48A, 0x4BF) ||
        IsPairedCapital(c, 0x4D0, 0x52F)) {
        return c + 1;
    }
    return c;
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
    std::string folded;
    folded.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(utf8, i, codePoint);
        if (length == 0) {
            folded += utf8[i++];
            continue;
        }
        const char32_t small = SmallLetter(codePoint);
        if (small == codePoint) {
            folded.append(utf8.substr(i, length));
        } else {
            AppendUtf8(folded, small);
        }
        i += length;
    }
    return folded;
}

}  // namespace ardo
