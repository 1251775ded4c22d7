#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "documents/LegacyConverter.h"
#include "documents/TestSource.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"
#include "text/Cp866.h"

namespace ardo {
namespace {

using testing::FixturePath;
using testing::ReadBytes;

constexpr std::string_view kTail =
    "</division>\n<p>Нажмите кнопку для завершения экзамена</p>\n"
    "<insert item=\"submitbutton\">\n<hr>\n"
    "Тест получен преобразованием файла данных программы Ardo V1.0\n</body>\n</html>\n"_cp1251;

// legacy-physics.q is legacy-physics.utf8.txt converted to CP866 with iconv; the expected
// markup was written out by hand, in CP1251.
TEST(LegacyConverterTest, ConvertsAVersion1FileWhole) {
    TestSource source;
    ASSERT_TRUE(source.Open(FixturePath("documents/legacy-physics.q")));
    EXPECT_FALSE(source.IsEncoded());
    EXPECT_EQ(source.Text(),
              ReadBytes(FixturePath("documents/legacy-physics.expected.htm")) + "\r\n");
    EXPECT_EQ(source.TestTitle(), "Физика &lt;9&gt;"_cp1251);
}

struct ConvertCase {
    const char* what;
    std::string_view input;
    std::string_view expectedPart;
};

TEST(LegacyConverterTest, ConversionEdges) {
    const ConvertCase cases[] = {
        {"default time", "T\r\n)* 1\r\n", "Time =1800;"},
        {"time line", "T\r\n)T 45\r\n)* 1\r\n", "Time =2700;"},
        {"lower-case time", "T\n)t5\n)* 1\n", "Time =300;"},
        {"time after a division", "T\r\n)* 1\r\n)T 45\r\n", "Time =1800;"},
        {"huge time", "T\r\n)T 99999999999\r\n", "Time =128849018820;"},
        {"mark for the lowest scores", "T\r\n)< ignored\r\nПлохо\r\n"_cp1251,
         "<mark  score=\"-32000\">Плохо</mark>\n</head>"_cp1251},
        {"mark text escaped", "T\n)>3\n\n\na<b\n", "<mark  score=\"3\">a&lt;b</mark>\n"},
        {"marks stop at a division", "T\n)* 1\n)> 3\nx\n", "windows-1251\">\n</head>"},
        {"title up to CR", "T<1>\rrest\r)* 1\r", "<title>T&lt;1&gt;</title>"},
        {"division title keeps LF, not escaped", "T\n)* 2\n\n):A<b>\n", "<h3>A<b>\n</h3>\n"},
        {"division title at the end", "T\n)* 2\n):A", "<h3>A</h3>\n<division inquire=\"2\">\n"},
        {"second division closes the first", "T\n)* 1\n)?Q\n)* 2\n",
         "<b>Q\n</division>\n<division inquire=\"2\">\n"},
        {"answer scores", "T\n)* 1\n)?Q\n)!5\nA\n)!   5\nB\n)!\nC\n",
         "Q\n</b>\n<answer score=\"5\">\nA\n<answer score=\"5\">\nB\n<answer score=\"0\">\nC\n"},
        {"question text escaped", "T\n)* 1\n)?2 > 1\n", "<b>2 &gt; 1\n"},
        {"other control lines dropped", "T\n)* 1\n)# note\n\n)T 5\nplain\n",
         "<division inquire=\"1\">\nplain\n</division>"},
        {"no division", "T\n)> 3\nx\n", "</script>\n</division>\n<p>"},
        {"ends at NUL", std::string_view("T\n\0)* 7\n", 8), "</script>\n</division>"},
    };
    for (const ConvertCase& c : cases) {
        const std::string markup = ConvertLegacy(c.input);
        EXPECT_NE(markup.find(c.expectedPart), std::string::npos) << c.what << "\n"
                                                                  << Cp1251ToUtf8(markup);
        EXPECT_TRUE(markup.ends_with(kTail)) << c.what;
    }
}

TEST(LegacyConverterTest, TextEndingInsideAConstructStillEndsWithTheTail) {
    const std::string_view endings[] = {
        "T\n)<", "T\n)>", "T\n)", "T\n)* 1\n)", "T\n)* ", "T\n)* 1\n)! ", "T\n)* 1\n)?", "", ")"};
    for (const std::string_view input : endings) {
        EXPECT_TRUE(ConvertLegacy(input).ends_with(kTail)) << input;
    }
}

TEST(Cp866Test, LettersAndPseudoGraphics) {
    std::string text = "\x80\x9F\xA0\xAF\xE0\xEF\xF0\xF1\xFC az";  // А Я а п р я Ё ё №
    Cp866ToCp1251InPlace(text);
    EXPECT_EQ(text, "АЯапряЁё№ az"_cp1251);

    std::string box = "\xDA\xC4\xBF\xB3\xBA\xC0\xCD\xD9\xB0\xDB\xFE";  // ┌─┐│║└═┘░█■
    Cp866ToCp1251InPlace(box);
    EXPECT_EQ(box, "+-+||+-+###");
}

}  // namespace
}  // namespace ardo
