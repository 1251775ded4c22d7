#include "results/HtmlText.h"

#include <charconv>
#include <utility>

#include "text/Cp1251.h"

namespace ardo {

namespace {

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The named references a test author is likely to write in a mark or a title.
constexpr std::pair<std::string_view, char32_t> kNamedReferences[] = {
    {"nbsp", 0x20},     {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},
    {"apos", '\''},     {"laquo", 0xAB},   {"raquo", 0xBB},   {"mdash", 0x2014}, {"ndash", 0x2013},
    {"hellip", 0x2026}, {"copy", 0xA9},    {"deg", 0xB0},     {"times", 0xD7},   {"minus", 0x2212},
    {"bdquo", 0x201E},  {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"numero", 0x2116}};

// Decodes the reference at text[i] ("&...;"); its length, or 0 when it is none.
std::size_t DecodeReference(std::string_view text, std::size_t i, char32_t& c) {
    const std::size_t end = text.find(';', i);
    if (end == std::string_view::npos || end - i > 12) return 0;
    const std::string_view body = text.substr(i + 1, end - i - 1);
    if (body.size() >= 2 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        unsigned value = 0;
        const auto result =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || value == 0 ||
            value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return 0;
        }
        c = value;
        return end - i + 1;
    }
    for (const auto& [name, value] : kNamedReferences) {
        if (body == name) {
            c = value;
            return end - i + 1;
        }
    }
    return 0;
}

bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string PlainTextFromHtml(std::string_view html) {
    std::string text;
    bool pendingBlank = false;
    const auto append = [&](char32_t c) {
        if (IsBlank(c)) {
            pendingBlank = !text.empty();
            return;
        }
        if (pendingBlank) text += ' ';
        pendingBlank = false;
        AppendUtf8(text, c);
    };
    for (std::size_t i = 0; i < html.size();) {
        const auto byte = static_cast<unsigned char>(html[i]);
        if (byte == '<') {
            const std::size_t close = html.find('>', i);
            if (close != std::string_view::npos) {
                append(' ');
                i = close + 1;
                continue;
            }
            append('<');  // "5 < 6" holds no tag
            ++i;
            continue;
        }
        char32_t c = 0;
        if (byte == '&') {
            if (const std::size_t length = DecodeReference(html, i, c); length > 0) {
                append(c);
                i += length;
                continue;
            }
        }
        append(byte < 0x80 ? byte : kCp1251High[byte - 0x80]);
        ++i;
    }
    return text;
}

std::string Cp1251ForPage(std::string_view utf8) {
    std::string page;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(utf8, i, c);
        if (length == 0) {
            page += '?';  // not UTF-8: nothing to show it as
            ++i;
            continue;
        }
        const int byte = Cp1251FromCodePoint(c);
        if (byte >= 0) {
            page += static_cast<char>(byte);
        } else {
            page += "&#" + std::to_string(static_cast<unsigned>(c)) + ";";
        }
        i += length;
    }
    return page;
}

}  // namespace ardo
