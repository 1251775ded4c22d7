#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text/Cp1251.h"
#include "text/HtmlText.h"

namespace ardo {
namespace {

struct TextCase {
    const char* what;
    std::string html;
    std::string text;
};

// Values from outside the markup: the five characters that could end a text or an
// attribute become references, everything else (Windows-1251 letters too) stays as it is.
TEST(HtmlTextTest, EscapesTheFiveMarkupCharactersOnly) {
    const TextCase cases[] = {
        {"nothing to escape", "Ivanov 5a", "Ivanov 5a"},
        {"empty", "", ""},
        {"each of the five", "&<>\"'", "&amp;&lt;&gt;&quot;&#39;"},
        {"a reference stays visible as written", "&amp;", "&amp;amp;"},
        {"a tag from a name", std::string("<b>Петров</b>"_cp1251),
         std::string("&lt;b&gt;Петров&lt;/b&gt;"_cp1251)},
        {"bytes above 127 and control bytes", "\xC0\x01\xFF", "\xC0\x01\xFF"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(HtmlEscape(c.html), c.text) << c.what;
    }
}

// What a reader sees of a mark or a title, in UTF-8.
TEST(HtmlTextTest, PlainTextIsWhatAReaderSees) {
    const TextCase cases[] = {
        {"a mark in bold with a no-break space", std::string("<b>5&nbsp;(отлично)</b>"_cp1251),
         "5 (отлично)"},
        {"tags between words leave one blank", std::string("Физика<br>7&nbsp;класс"_cp1251),
         "Физика 7 класс"},
        {"blanks and line ends become one blank, ends trimmed", "  a \r\n\t b  ", "a b"},
        {"named references", "&laquo;&lt;&gt;&amp;&raquo; &mdash; &numero;1", "«<>&» — №1"},
        {"numeric references", "&#8730;2 &#x3C0;", "√2 π"},
        {"a root as a question writes it", std::string("Чему равен &radic;49?"_cp1251),
         "Чему равен √49?"},
        {"signs of arithmetic and science", "2&sup2; &le; 5 &plusmn; 1 &ne; &pi;&times;r&sup3;",
         "2² ≤ 5 ± 1 ≠ π×r³"},
        {"a name that begins another is not taken for it", "&sup;&sup2;&notin;&not;", "⊃²∉&not;"},
        {"an unknown reference stays", "&foo;", "&foo;"},
        {"a lone < is no tag", "5 < 6", "5 < 6"},
        {"only tags", "<p></p><br>", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(PlainTextFromHtml(c.html), c.text) << c.what;
    }
}

}  // namespace
}  // namespace ardo
