#include "text/HtmlText.h"

#include <utility>

#include "text/Utf8Text.h"

namespace ardo {

namespace {

// The named references a test author is likely to write in a mark or a title, with the
// numeric reference each stands for; a no-break space becomes a plain blank.
constexpr std::pair<std::string_view, std::string_view> kNamedReferences[] = {
    {"&nbsp;", " "},        {"&amp;", "&#38;"},     {"&lt;", "&#60;"},       {"&gt;", "&#62;"},
    {"&quot;", "&#34;"},    {"&apos;", "&#39;"},    {"&laquo;", "&#171;"},   {"&raquo;", "&#187;"},
    {"&mdash;", "&#8212;"}, {"&ndash;", "&#8211;"}, {"&hellip;", "&#8230;"}, {"&copy;", "&#169;"},
    {"&deg;", "&#176;"},    {"&times;", "&#215;"},  {"&minus;", "&#8722;"},  {"&bdquo;", "&#8222;"},
    {"&ldquo;", "&#8220;"}, {"&rdquo;", "&#8221;"}, {"&numero;", "&#8470;"}};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string PlainTextFromHtml(std::string_view html) {
    // Tags and named references go first, in Windows-1251; the numeric references that
    // remain are decoded with the conversion to UTF-8.
    std::string text;
    bool pendingBlank = false;
    const auto append = [&](std::string_view part) {
        for (const char c : part) {
            if (IsBlank(c)) {
                pendingBlank = !text.empty();
                continue;
            }
            if (pendingBlank) text += ' ';
            pendingBlank = false;
            text += c;
        }
    };
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const std::size_t close = html.find('>', i);
            if (close != std::string_view::npos) {
                append(" ");
                i = close + 1;
                continue;
            }  // "5 < 6" holds no tag
        } else if (html[i] == '&') {
            bool named = false;
            for (const auto& [name, reference] : kNamedReferences) {
                if (html.substr(i, name.size()) == name) {
                    append(reference);
                    i += name.size();
                    named = true;
                    break;
                }
            }
            if (named) continue;
        }
        append(html.substr(i, 1));
        ++i;
    }
    return Cp1251ToDisplayUtf8(text);
}

}  // namespace ardo
