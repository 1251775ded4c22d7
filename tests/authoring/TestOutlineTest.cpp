#include "authoring/TestOutline.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "authoring/TextEdit.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using testing::FixturePath;
using testing::ReadBytes;

std::string_view Slice(std::string_view text, TextSpan span) {
    return text.substr(span.from, span.size());
}

// A test of every part the outline reads, in UTF-8, with CR LF line breaks.
const std::string kTest =
    "<html>\r\n<head>\r\n<title>Дроби</title>\r\n"
    "<MARK score=\"85%\"><b>5</b></MARK>\r\n"
    "<mark score=\"50%\">3</mark>\r\n"
    "<mark>2</mark>\r\n"
    "<RES file=\"result.htm\">\r\n"
    "</head>\r\n<body bgcolor=\"#FFFFF0\">\r\n<LOG file=\"journal.htm\">\r\n"
    "<h3>Раздел</h3>\r\n"
    "<DIVISION inquire=\"2\">\r\nОбщий текст\r\n"
    "<QUESTION qbgcolor=\"#E0ECFF\" abgcolor=\"#F5F9FF\">\r\nКакая дробь больше?\r\n"
    "<ANSWER score=\"0\">2/3\r\n"
    "<ANSWER score=\"1\">3/4\r\n"
    "<QUESTION type=\"checkbox\" skip>\r\nКакие равны 1/2?\r\n"
    "<ANSWER score=\"1\">2/4\r\n"
    "<ANSWER score=\"1\">5/10\r\n"
    "<ANSWER score=\"-1\">3/5\r\n"
    "<question type=\"NUMBER\">Сколько?<answer score=\"2\" tolerance=\"0,5\">3,5\r\n"
    "</DIVISION>\r\n"
    "<division skip inquire=\"1\">\r\n"
    "<question type=\"match\">Пары<answer score=\"1\" match=\"Марс\">Красная"
    "<answer score=\"1\" match=\"Земля\">Голубая<answer match=\"Венера\">\r\n"
    "</division>\r\n"
    "</body>\r\n</html>\r\n";

TEST(TestOutlineTest, ReadsEveryPartWithItsSpans) {
    const TestOutline outline = ReadOutline(kTest);
    EXPECT_EQ(outline.textSize, kTest.size());

    ASSERT_TRUE(outline.title);
    EXPECT_EQ(outline.Title(kTest), "Дроби");
    EXPECT_EQ(Slice(kTest, outline.title->whole), "<title>Дроби</title>");

    ASSERT_EQ(outline.marks.size(), 3u);
    EXPECT_EQ(Slice(kTest, outline.marks[0].element.text), "<b>5</b>");
    EXPECT_EQ(Slice(kTest, outline.marks[0].element.whole), "<MARK score=\"85%\"><b>5</b></MARK>");
    EXPECT_EQ(outline.marks[0].threshold, 85);
    EXPECT_TRUE(outline.marks[0].percent);
    EXPECT_EQ(outline.marks[2].threshold, std::nullopt);
    EXPECT_EQ(outline.Scale(), MarkScale::Percentages);

    EXPECT_EQ(outline.ResultTemplate(), "result.htm");
    EXPECT_EQ(outline.Journal(), "journal.htm");
    ASSERT_TRUE(outline.body);
    EXPECT_EQ(outline.body->Value("bgcolor"), "#FFFFF0");
    ASSERT_TRUE(outline.headEnd && outline.bodyEnd);
    EXPECT_EQ(Slice(kTest, outline.bodyEnd->span), "</body>");

    ASSERT_EQ(outline.divisions.size(), 2u);
    const OutlineDivision& first = outline.divisions[0];
    ASSERT_TRUE(first.heading);
    EXPECT_EQ(Slice(kTest, first.heading->text), "Раздел");
    EXPECT_TRUE(Slice(kTest, first.Block()).starts_with("<h3>Раздел</h3>\r\n<DIVISION"));
    EXPECT_FALSE(outline.divisions[1].heading);  // the /DIVISION before it is no heading
    EXPECT_EQ(first.inquire, 2);
    EXPECT_TRUE(first.hasInquire);
    EXPECT_FALSE(first.skip);
    EXPECT_EQ(Slice(kTest, first.text), "\r\nОбщий текст\r\n");
    ASSERT_TRUE(first.endTag);
    EXPECT_EQ(Slice(kTest, first.endTag->span), "</DIVISION>");
    ASSERT_EQ(first.questions.size(), 3u);
    EXPECT_EQ(first.Asked(), 2);  // the skipped question does not count

    const OutlineQuestion& radio = first.questions[0];
    EXPECT_EQ(radio.kind, AnswerKind::OneChoice);
    EXPECT_EQ(Slice(kTest, radio.text), "\r\nКакая дробь больше?\r\n");
    EXPECT_EQ(radio.QuestionColour(), "#E0ECFF");
    EXPECT_EQ(radio.AnswersColour(), "#F5F9FF");
    EXPECT_EQ(radio.maximum, 1);
    ASSERT_EQ(radio.answers.size(), 2u);
    EXPECT_EQ(Slice(kTest, radio.answers[1].text), "3/4\r\n");
    EXPECT_EQ(Slice(kTest, radio.answers[1].whole), "<ANSWER score=\"1\">3/4\r\n");
    EXPECT_EQ(radio.answers[1].score, 1);
    // A question runs to the next question's tag.
    EXPECT_EQ(radio.whole.to, first.questions[1].tag.span.from);

    const OutlineQuestion& boxes = first.questions[1];
    EXPECT_EQ(boxes.kind, AnswerKind::Choices);
    EXPECT_TRUE(boxes.skip);
    EXPECT_EQ(boxes.maximum, 2);

    const OutlineQuestion& number = first.questions[2];
    EXPECT_EQ(number.kind, AnswerKind::Number);
    EXPECT_EQ(number.answers[0].Tolerance(), "0,5");
    // The last question runs to the /DIVISION.
    EXPECT_EQ(number.whole.to, first.endTag->span.from);
    EXPECT_EQ(first.EndOfQuestions(), first.endTag->span.from);

    const OutlineDivision& second = outline.divisions[1];
    EXPECT_TRUE(second.skip);
    EXPECT_EQ(second.Asked(), 0);
    const OutlineQuestion& match = second.questions[0];
    EXPECT_EQ(match.kind, AnswerKind::Match);
    ASSERT_EQ(match.answers.size(), 3u);
    EXPECT_EQ(match.answers[0].Match(), "Марс");
    EXPECT_FALSE(match.answers[2].paired);  // only offers its pair
    EXPECT_EQ(match.maximum, 2);

    EXPECT_EQ(outline.MaximumTotal(), 3);  // the two asked of the first division
    EXPECT_EQ(outline.Answer(0, 2, 0)->score, 2);
    EXPECT_EQ(outline.Answer(0, 2, 1), nullptr);
    EXPECT_EQ(outline.Question(2, 0), nullptr);
    EXPECT_EQ(outline.Question(-1, 0), nullptr);
}

// A heading is the division's only when nothing of the test's own stands between them.
TEST(TestOutlineTest, ReadsADivisionsHeading) {
    struct Case {
        std::string before;
        std::string heading;  // its text, or empty for none
    };
    const Case cases[] = {
        {"<h3>Раздел 1</h3>\n", "Раздел 1"},
        {"<H2 align=\"center\">Часть <b>I</b></H2>  \r\n\r\n", "Часть <b>I</b>"},
        {"<h3>Тест: <insert item=\"testname\"></h3>\n", "Тест: <insert item=\"testname\">"},
        {"<h3>Раздел</h3><p>Текст</p>\n", ""},
        {"<h3>Раздел</h4>\n", ""},
        {"<h3><question>Q</h3>\n", ""},
        {"<h7>Раздел</h7>\n", ""},
        {"</h3>\n", ""},
    };
    for (const Case& c : cases) {
        const std::string text = "<body>" + c.before + "<division><question>Q<answer>A</division>";
        const TestOutline outline = ReadOutline(text);
        ASSERT_FALSE(outline.divisions.empty()) << c.before;
        const auto& heading = outline.divisions.back().heading;
        EXPECT_EQ(heading ? std::string(Slice(text, heading->text)) : "", c.heading) << c.before;
    }
}

// Values as the program's scanner reads them: a value that runs into ">" is empty, a
// quoted one keeps its blanks, a flag has none; each with the span an edit replaces.
TEST(TestOutlineTest, ReadsAttributesAsTheProgramDoes) {
    struct Case {
        std::string tag;
        std::string name;
        bool present;
        std::string value;
        std::string valueBytes;  // what the value span covers
    };
    const Case cases[] = {
        {"<answer score=\"5\">", "score", true, "5", "5"},
        {"<answer score=5 >", "score", true, "5", "5"},
        {"<answer score=5>", "score", true, "", "5"},
        {"<answer score=\"5>", "score", true, "", "5"},
        {"<answer SCORE=\"5\">", "score", false, "", ""},
        {"<answer feedback=\"a b\" score=\"2\">", "feedback", true, "a b", "a b"},
        {"<answer feedback=\"a b\" score=\"2\">", "score", true, "2", "2"},
        {"<question skip qbgcolor=\"white\">", "skip", true, "", ""},
        {"<question skipped>", "skip", false, "", ""},
        {"<question type=\"\">", "type", true, "", ""},
        {"<answer score=\"3\"/>", "score", true, "3", "3"},
    };
    for (const Case& c : cases) {
        const std::string text = c.tag + "x";
        // An ANSWER or QUESTION tag stands outside a division here: read as a loose
        // question or through the question before it.
        const std::string wrapped = "<question>" + text;
        const TestOutline outline = ReadOutline(wrapped);
        ASSERT_EQ(outline.looseQuestions.size(), c.tag.starts_with("<question") ? 2u : 1u) << c.tag;
        const OutlineQuestion& q = outline.looseQuestions.back();
        const OutlineTag& tag = c.tag.starts_with("<question") ? q.tag : q.answers.at(0).tag;
        const OutlineAttribute* attribute = tag.Attribute(c.name);
        ASSERT_EQ(attribute != nullptr, c.present) << c.tag;
        if (!attribute) continue;
        EXPECT_EQ(attribute->value, c.value) << c.tag;
        EXPECT_EQ(Slice(wrapped, attribute->valueSpan), c.valueBytes) << c.tag;
    }
}

TEST(TestOutlineTest, InsertionPointStandsBeforeTheTagsEnd) {
    const std::string text = "<question type=\"text\"><answer score=\"1\"/>да";
    const TestOutline outline = ReadOutline(text);
    ASSERT_EQ(outline.looseQuestions.size(), 1u);
    const OutlineQuestion& q = outline.looseQuestions[0];
    EXPECT_EQ(text.substr(q.tag.insertionPoint), text.substr(text.find('>')));
    EXPECT_EQ(text.substr(q.answers[0].tag.insertionPoint, 2), "/>");
}

TEST(TestOutlineTest, ReadsTheCountDownOfATimeLimit) {
    const std::string text =
        "<html><body onLoad=\"NextSecond()\"><script language=\"JavaScript\"> Time =900;\n"
        "function NextSecond()\n{ Time --; }\n</script>\n"
        "<division><question>Q<answer score=\"1\">A</division></body></html>";
    const TestOutline outline = ReadOutline(text);
    ASSERT_TRUE(outline.timeLimit);
    EXPECT_EQ(outline.timeLimit->seconds, 900);
    EXPECT_EQ(Slice(text, outline.timeLimit->secondsSpan), "900");
    EXPECT_TRUE(Slice(text, outline.timeLimit->script).starts_with("<script"));
    EXPECT_TRUE(Slice(text, outline.timeLimit->script).ends_with("</script>"));

    // A script of the test's own that happens to set a variable Time is no time limit.
    EXPECT_FALSE(ReadOutline("<script>Time =5;</script><answer>").timeLimit);
}

// A division without /DIVISION takes every question to the end of the text; a MARK without
// /MARK runs to the end, and the rest is still read.
TEST(TestOutlineTest, ReadsAHalfTypedTest) {
    const std::string text =
        "<title>T</title><mark score=\"1\">один<body><division inquire=\"1\">"
        "<question>Q<answer score=\"1\">A<question>R<answer sco";
    const TestOutline outline = ReadOutline(text);
    ASSERT_EQ(outline.marks.size(), 1u);
    EXPECT_FALSE(outline.marks[0].element.hasEndTag);
    ASSERT_EQ(outline.divisions.size(), 1u);
    EXPECT_FALSE(outline.divisions[0].endTag);
    ASSERT_EQ(outline.divisions[0].questions.size(), 2u);
    const OutlineAnswer& cut = outline.divisions[0].questions[1].answers.at(0);
    EXPECT_FALSE(cut.tag.closed);
    EXPECT_EQ(cut.tag.span.to, text.size());
    EXPECT_EQ(outline.divisions[0].whole.to, text.size());
}

// Every span lies inside the text and in order, whatever the bytes.
void ExpectSpansInside(const TestOutline& outline, std::size_t size) {
    const auto inside = [size](TextSpan span) { return span.from <= span.to && span.to <= size; };
    const auto tagInside = [&](const OutlineTag& tag) {
        bool ok = inside(tag.span) && tag.insertionPoint <= size;
        for (const OutlineAttribute& a : tag.attributes)
            ok = ok && inside(a.span) && inside(a.valueSpan);
        return ok;
    };
    if (outline.title) {
        EXPECT_TRUE(inside(outline.title->whole) && inside(outline.title->text));
    }
    for (const OutlineMark& mark : outline.marks) {
        EXPECT_TRUE(inside(mark.element.whole) && inside(mark.element.text) &&
                    tagInside(mark.element.tag));
    }
    const auto questionInside = [&](const OutlineQuestion& q) {
        bool ok = inside(q.whole) && inside(q.text) && tagInside(q.tag);
        for (const OutlineAnswer& a : q.answers) {
            ok = ok && inside(a.whole) && inside(a.text) && tagInside(a.tag) &&
                 a.whole.from >= q.whole.from && a.whole.to <= q.whole.to;
        }
        return ok;
    };
    for (const OutlineDivision& d : outline.divisions) {
        EXPECT_TRUE(inside(d.whole) && inside(d.text) && tagInside(d.tag));
        for (const OutlineQuestion& q : d.questions) {
            EXPECT_TRUE(questionInside(q));
            EXPECT_TRUE(q.whole.from >= d.whole.from && q.whole.to <= d.whole.to);
        }
    }
    for (const OutlineQuestion& q : outline.looseQuestions) EXPECT_TRUE(questionInside(q));
    if (outline.timeLimit) {
        EXPECT_TRUE(inside(outline.timeLimit->script));
    }
}

TEST(TestOutlineTest, EveryPrefixAndRandomBytesReadSafely) {
    for (std::size_t n = 0; n <= kTest.size(); ++n) {
        const std::string_view prefix(kTest.data(), n);
        ExpectSpansInside(ReadOutline(prefix), n);
    }
    std::mt19937 random(7);
    const std::string alphabet = "<>/=\" \r\nqQuestionANSWERdivisionmarkscoreskip!-";
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(static_cast<std::size_t>(random() % 200), '\0');
        for (char& c : bytes) {
            c = random() % 4 == 0 ? static_cast<char>(random() % 256)
                                  : alphabet[random() % alphabet.size()];
        }
        ExpectSpansInside(ReadOutline(bytes), bytes.size());
    }
}

// Each sample reads with as many divisions and questions as its markup holds, and a
// question's pieces tile it: its text, then its answers one after another.
TEST(TestOutlineTest, ReadsTheSamples) {
    struct Sample {
        const char* name;
        std::size_t divisions;
    };
    for (const Sample sample :
         {Sample{"fractions-5.q", 2}, Sample{"physics-7.q", 3}, Sample{"geography-6.tst", 0},
          Sample{"russian-5.q", 0}, Sample{"solar-system-4.q", 0}, Sample{"geometry-8.q", 0}}) {
        const std::string text =
            Cp1251ToUtf8(ReadBytes(FixturePath(std::string("../../samples/") + sample.name)));
        ASSERT_FALSE(text.empty()) << sample.name;
        const TestOutline outline = ReadOutline(text);
        if (sample.divisions) {
            EXPECT_EQ(outline.divisions.size(), sample.divisions) << sample.name;
        }
        EXPECT_FALSE(outline.divisions.empty()) << sample.name;
        EXPECT_TRUE(outline.title) << sample.name;
        for (const OutlineDivision& division : outline.divisions) {
            for (const OutlineQuestion& q : division.questions) {
                EXPECT_EQ(q.tag.span.to, q.text.from) << sample.name;
                std::size_t at = q.text.to;
                for (const OutlineAnswer& a : q.answers) {
                    EXPECT_EQ(a.whole.from, at) << sample.name;
                    at = a.whole.to;
                }
                EXPECT_EQ(at, q.whole.to) << sample.name;
            }
        }
    }
}

}  // namespace
}  // namespace ardo
