#include "text/HtmlText.h"

#include <utility>

#include "text/Utf8Text.h"

namespace ardo {

namespace {

// The named references a test author is likely to write in a question, an answer, a mark
// or a title (typography, arithmetic and the sciences' signs, Greek letters), with the
// numeric reference each stands for; a no-break space becomes a plain blank.
constexpr std::pair<std::string_view, std::string_view> kNamedReferences[] = {
    {"&nbsp;", " "},         {"&amp;", "&#38;"},      {"&lt;", "&#60;"},
    {"&gt;", "&#62;"},       {"&quot;", "&#34;"},     {"&apos;", "&#39;"},
    {"&laquo;", "&#171;"},   {"&raquo;", "&#187;"},   {"&mdash;", "&#8212;"},
    {"&ndash;", "&#8211;"},  {"&hellip;", "&#8230;"}, {"&copy;", "&#169;"},
    {"&deg;", "&#176;"},     {"&times;", "&#215;"},   {"&minus;", "&#8722;"},
    {"&bdquo;", "&#8222;"},  {"&ldquo;", "&#8220;"},  {"&rdquo;", "&#8221;"},
    {"&numero;", "&#8470;"}, {"&lsquo;", "&#8216;"},  {"&rsquo;", "&#8217;"},
    {"&sbquo;", "&#8218;"},  {"&middot;", "&#183;"},  {"&bull;", "&#8226;"},
    {"&sect;", "&#167;"},    {"&para;", "&#182;"},    {"&reg;", "&#174;"},
    {"&trade;", "&#8482;"},  {"&euro;", "&#8364;"},   {"&micro;", "&#181;"},
    {"&permil;", "&#8240;"}, {"&prime;", "&#8242;"},  {"&Prime;", "&#8243;"},
    {"&radic;", "&#8730;"},  {"&plusmn;", "&#177;"},  {"&divide;", "&#247;"},
    {"&le;", "&#8804;"},     {"&ge;", "&#8805;"},     {"&ne;", "&#8800;"},
    {"&asymp;", "&#8776;"},  {"&equiv;", "&#8801;"},  {"&infin;", "&#8734;"},
    {"&sum;", "&#8721;"},    {"&prod;", "&#8719;"},   {"&part;", "&#8706;"},
    {"&int;", "&#8747;"},    {"&ang;", "&#8736;"},    {"&perp;", "&#8869;"},
    {"&and;", "&#8743;"},    {"&or;", "&#8744;"},     {"&cap;", "&#8745;"},
    {"&cup;", "&#8746;"},    {"&isin;", "&#8712;"},   {"&notin;", "&#8713;"},
    {"&sub;", "&#8834;"},    {"&sup;", "&#8835;"},    {"&empty;", "&#8709;"},
    {"&forall;", "&#8704;"}, {"&exist;", "&#8707;"},  {"&sdot;", "&#8901;"},
    {"&sup1;", "&#185;"},    {"&sup2;", "&#178;"},    {"&sup3;", "&#179;"},
    {"&frac12;", "&#189;"},  {"&frac14;", "&#188;"},  {"&frac34;", "&#190;"},
    {"&larr;", "&#8592;"},   {"&rarr;", "&#8594;"},   {"&uarr;", "&#8593;"},
    {"&darr;", "&#8595;"},   {"&harr;", "&#8596;"},   {"&rArr;", "&#8658;"},
    {"&hArr;", "&#8660;"},   {"&alpha;", "&#945;"},   {"&beta;", "&#946;"},
    {"&gamma;", "&#947;"},   {"&delta;", "&#948;"},   {"&epsilon;", "&#949;"},
    {"&lambda;", "&#955;"},  {"&mu;", "&#956;"},      {"&pi;", "&#960;"},
    {"&rho;", "&#961;"},     {"&sigma;", "&#963;"},   {"&tau;", "&#964;"},
    {"&phi;", "&#966;"},     {"&omega;", "&#969;"},   {"&Delta;", "&#916;"},
    {"&Sigma;", "&#931;"},   {"&Omega;", "&#937;"},   {"&Pi;", "&#928;"},
    {"&Phi;", "&#934;"},     {"&Gamma;", "&#915;"},   {"&Lambda;", "&#923;"},
    {"&theta;", "&#952;"}};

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
