#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "text/Cp1251.h"
#include "text/Utf8Text.h"

namespace ardo {
namespace {

struct DetectionCase {
    const char* what;
    std::string bytes;
    bool utf8;
};

TEST(Utf8TextTest, TellsUtf8FromWindows1251) {
    const std::string utf8Test =
        "<html><title>Физика</title><question>Сила?<answer score=1>Ньютон</html>";
    const DetectionCase cases[] = {
        {"empty", "", false},
        {"ASCII only", "<title>Physics</title><answer score=1>", false},
        {"byte order mark, ASCII after it", "\xEF\xBB\xBF<answer>", true},
        {"short UTF-8 word", "Да", true},
        {"short Windows-1251 word", std::string("Да"_cp1251), false},
        {"one Windows-1251 word", std::string("Тест"_cp1251), false},
        {"UTF-8 test", utf8Test, true},
        {"the same test in Windows-1251", Utf8ToCp1251(utf8Test), false},
        {"only a name is not ASCII, UTF-8", "<answer score=1>Ivan Петров", true},
        {"only a name is not ASCII, Windows-1251",
         "<answer score=1>Ivan " + std::string("Петров"_cp1251), false},
        {"Windows-1251 quotes and dashes", std::string("«Да» — №1"_cp1251), false},
        {"UTF-8 cut inside a letter", std::string("Да").substr(0, 3), false},
        {"overlong encoding", "<answer>\xC0\xAF", false},
        {"character outside Windows-1251", "x \xE2\x88\x9A 2", true},
    };
    for (const DetectionCase& c : cases) {
        EXPECT_EQ(IsUtf8Text(c.bytes), c.utf8) << c.what;
    }
}

// Only a whole mark at the very start goes; a cut one or one further in is text.
TEST(Utf8TextTest, OnlyAByteOrderMarkAtTheStartIsDropped) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\xEF\xBB\xBFid;name", "id;name"},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        {"\xEF\xBBid", "\xEF\xBBid"},
        {"id\xEF\xBB\xBF", "id\xEF\xBB\xBF"},
        {"", ""},
    };
    for (const auto& [text, without] : cases) {
        EXPECT_EQ(WithoutByteOrderMark(text), without) << text;
    }
}

TEST(Utf8TextTest, ConvertsToWindows1251WithReferencesForTheRest) {
    // The byte order mark goes; Cyrillic, Latin-1 signs and typographic quotes become their
    // bytes; the rest become references, each noted as one character of the original.
    const Utf8Conversion converted = ConvertUtf8ToCp1251(
        "\xEF\xBB\xBF"
        "Ёж «√x ≤ α» 中😀 №5 °€");
    const std::string expected = std::string("Ёж «"_cp1251) + "&#8730;x &#8804; &#945;" +
                                 std::string("»"_cp1251) + " &#20013;&#128512; " +
                                 std::string("№5 °€"_cp1251);
    EXPECT_EQ(converted.text, expected);
    EXPECT_EQ(converted.referenceCount, 5);
    ASSERT_EQ(converted.shifts.size(), 5u);
    EXPECT_EQ(converted.shifts[0].position, 4);
    EXPECT_EQ(converted.shifts[0].bytes, 7);
    EXPECT_EQ(converted.shifts[0].characters, 1);
    EXPECT_EQ(converted.text.substr(converted.shifts[4].position, converted.shifts[4].bytes),
              "&#128512;");
}

TEST(Utf8TextTest, ConversionStopsAtTheEndOfItsBytes) {
    // ASCII blocks of eight up to the very end, in bytes that go on beyond the view.
    const std::string buffer = "Да 12345678XYZ";
    const std::string_view text(buffer.data(), buffer.size() - 3);
    const std::optional<Utf8Conversion> converted = ConvertIfUtf8(text);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->text, std::string("Да 12345678"_cp1251));
    // References outgrow the input; what follows them still fits.
    std::string combining;
    for (int i = 0; i < 300; ++i) combining += "\xCC\xB0";  // U+0330, not in Windows-1251
    std::string expected;
    for (int i = 0; i < 300; ++i) expected += "&#816;";
    const std::string tail(2000, 'a');
    EXPECT_EQ(ConvertIfUtf8(combining + tail)->text, expected + tail);
    EXPECT_FALSE(ConvertIfUtf8("plain ASCII text"));
    EXPECT_FALSE(ConvertIfUtf8(std::string("Тест"_cp1251)));
    EXPECT_EQ(ConvertIfUtf8("\xEF\xBB\xBF"
                            "ASCII")
                  ->text,
              "ASCII");
}

TEST(Utf8TextTest, ManyReferencesBeforeALongAsciiTailStayInsideTheBuffer) {
    // Each "√" (3 bytes) becomes "&#8730;" (7): a run of them used to leave less room than
    // the ASCII after them needed, and the eight-byte blocks wrote past the buffer.
    for (const int count : {1, 5, 40, 300}) {
        SCOPED_TRACE(count);
        std::string utf8;
        std::string expected;
        for (int i = 0; i < count; ++i) {
            utf8 += "\xE2\x88\x9A";
            expected += "&#8730;";
        }
        const std::string tail(1000, 'x');
        utf8 += tail;
        expected += tail;
        const std::optional<Utf8Conversion> converted = ConvertIfUtf8(utf8);
        ASSERT_TRUE(converted);
        EXPECT_EQ(converted->text, expected);
        EXPECT_EQ(converted->referenceCount, count);
    }
}

TEST(Utf8TextTest, DisplayTextDecodesNumericReferences) {
    const std::string text = std::string("Корень &#8730;2, &#x3B1;, &#X3b2; и &amp;"_cp1251);
    EXPECT_EQ(Cp1251ToDisplayUtf8(text), "Корень √2, α, β и &amp;");
    // What names no character, or is cut short, stays as written.
    for (const std::string_view kept :
         {"&#0;", "&#;", "&#x;", "&#55296;", "&#1114112;", "&#12", "&#12a;", "&", "&#"}) {
        EXPECT_EQ(Cp1251ToDisplayUtf8(kept), kept);
    }
}

}  // namespace
}  // namespace ardo
