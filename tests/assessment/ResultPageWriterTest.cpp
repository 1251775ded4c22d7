#include "assessment/ResultPageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "assessment/ActionDispatcher.h"
#include "assessment/Clock.h"
#include "documents/FieldString.h"
#include "documents/RequestProtocol.h"
#include "documents/TestSource.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/ScoreQuery.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using Mode = ResultPageWriter::Section;
using testing::CopyFixture;
using testing::PercentEncode;
using testing::ReadBytes;
using testing::ScoreQuery;
using testing::TempFolder;
using testing::WriteBytes;

const std::string kZeroMaximum("<p> Внимание!!! Максимальная сумма баллов равна нулю!!!<p>"_cp1251);
const std::string kNoErrors("<p>Ошибок не обнаружено<p>"_cp1251);
const std::string kNoMark("<p> Не обнаружены оценки <p>"_cp1251);
const std::string kQuestionNo("Вопрос №"_cp1251);

std::string Statistics(int maximum, int achieved, const std::string& percent) {
    return std::string("<TABLE><TR><TD>Максимально возможное число баллов<TD>"_cp1251) +
           std::to_string(maximum) + std::string("<TR><TD>Набрано баллов<TD>"_cp1251) +
           std::to_string(achieved) +
           std::string("<TR><TD>Набранно в процентах к максимально возможному<TD>"_cp1251) +
           percent + " %</table>";
}

struct Pass {
    bool result;
    std::string output;
};

Pass Evaluate(std::string_view markup, const std::string& query, Mode mode) {
    TestSource source;
    source.LoadMarkup(markup);
    ResultPageWriter writer(source, "/opt/ardo/ardo");
    std::ostringstream out;
    const bool result = writer.WriteSection(out, ScoreQuery(source, query), mode);
    return {result, out.str()};
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The decoded index of a query must read every field exactly as FieldString reads it.
TEST(SubmittedFieldsTest, ReadsEveryFieldAsFieldStringDoes) {
    const std::vector<std::string> queries = {
        "",
        "1=3&Q1=2&Q1=4&2=5",          // the first of two fields wins
        "Q1A2=1&Q1=3&Q1A=7",          // a name that is a prefix of another
        "%51%31=5&Q%31A1=1",          // encoded names
        "Q1&Q2=&Q3=x&",               // no "=", empty value, trailing "&"
        "&&Q1=1&&Q2=2",               // empty fields
        "Q1%3D9=4&name=a+b%2Cc%00d",  // an encoded "=" ends the name; %00 ends the value
        "Q1=%4G&Q2=%&Q3=%",           // malformed escapes
        "Q1=+12&Q2=-3x&Q3=%2D5",      // numbers as atoi reads them
        "01=5&1=6&Q01=1&Q1A01=1&Q1A1=2&0=3&Q0=4&Q1A0=8",     // numbers as no page writes them
        "Q2A1=1&Q1A2=5&Q1A1=1&Q1A2=9&Q1A3",                  // out of order, repeated
        "Q1A5=1&2=1&999999=1&Q999999=2&Q1A999999=3&Q3A1=4",  // above the count of fields
    };
    const std::vector<std::string> names = {
        "1",    "2",    "Q1",   "Q2",   "Q3",   "Q1A2",   "Q1A",     "Q1A1",
        "Q",    "name", "Q19",  "01",   "Q01",  "Q1A01",  "0",       "Q0",
        "Q1A0", "Q1A3", "Q1A5", "Q2A1", "Q3A1", "999999", "Q999999", "Q1A999999"};
    for (const std::string& query : queries) {
        const FieldString expected(query);
        const SubmittedFields fields(query);
        for (const std::string& name : names) {
            SCOPED_TRACE(query + " / " + name);
            EXPECT_EQ(fields.Has(name), expected.HasField(name));
            EXPECT_EQ(fields.Value(name), expected.FieldValue(name));
            EXPECT_EQ(fields.Int(name), expected.FieldInt(name));
        }
        // The numbered reads that scoring makes.
        for (const int k : {0, 1, 2, 3, 999999}) {
            const std::string number = std::to_string(k);
            SCOPED_TRACE(query + " / question " + number);
            EXPECT_EQ(fields.Ordinal(k), expected.FieldInt(number));
            EXPECT_EQ(fields.TickedAnswer(k), expected.FieldInt("Q" + number));
            for (const int a : {0, 1, 2, 3, 5, 999999}) {
                const std::string name = "Q" + number + "A" + std::to_string(a);
                EXPECT_EQ(fields.Tick(k, a), expected.FieldInt(name)) << name;
            }
        }
    }
}

// One radio question (scores 1, 3, -2), one checkbox question (0, 1, 1, -1).
constexpr std::string_view kTwoQuestions =
    "<html><body><division inquire=\"2\">"
    "<question>Radio?<answer score=\"1\">one<answer score=\"3\">three<answer score=\"-2\">minus"
    "<question type=\"checkbox\">Boxes?<answer score=\"0\">zero<answer score=\"1\">a"
    "<answer score=\"1\">b<answer score=\"-1\">bad"
    "</division></body></html>";

TEST(EvaluateAnswersTest, ScoresRadioAndCheckboxQuestions) {
    struct Case {
        std::string answers;
        int achieved;
        std::string percent;
    };
    // Maximum: 3 for the radio question, 2 for the checkbox question.
    const Case cases[] = {
        {"Q1=2&Q2A2=1&Q2A3=1", 5, "100.0"},
        {"Q1=1&Q2A2=1", 2, "40.0"},
        {"Q2A2=1&Q2A3=1", 0, "0.0"},               // nothing ticked: the lowest score, -2
        {"Q1=3&Q2A4=1", -3, "-60.0"},              // negative totals give a negative share
        {"Q1=9&Q2A1=1&Q2A2=1&Q2A3=1", 2, "40.0"},  // beyond the last answer: 0
        {"Q1=2&Q2A2=1&Q2A3=1&Q2A4=1", 4, "80.0"},
        {"Q1=2&Q2A2=3", 6, "120.0"},  // a tick counts as its value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        const Pass pass = Evaluate(kTwoQuestions, "1=1&2=2&" + c.answers, Mode::Statistics);
        EXPECT_TRUE(pass.result);
        EXPECT_EQ(pass.output, Statistics(5, c.achieved, c.percent));
    }
}

TEST(EvaluateAnswersTest, FindsQuestionsByOrdinalPastSkippedOnes) {
    // Ordinals count the questions without "skip" outside skipped divisions, a question
    // outside any division included; the type is compared without regard to case.
    constexpr std::string_view markup =
        "<html><body><question>Loose<answer score=\"1\">x"
        "<division skip><question>Hidden<answer score=\"100\">h</division>"
        "<division><question skip>Off<answer score=\"100\">o"
        "<question type=\"CHECKBOX\">Second<answer score=\"2\">y<answer score=\"5\">z"
        "<question>Third<answer score=\"7\">w</division></body></html>";
    EXPECT_EQ(Evaluate(markup, "1=2&Q1A2=1&2=3&Q2=1", Mode::Statistics).output,
              Statistics(14, 12, "85.7"));
    EXPECT_EQ(Evaluate(markup, "1=1&Q1=1&2=3&Q2=1", Mode::Statistics).output,
              Statistics(8, 8, "100.0"));
}

TEST(EvaluateAnswersTest, ReportsAZeroMaximumInEveryMode) {
    constexpr std::string_view noPositive =
        "<body><division><question type=\"checkbox\">Q<answer score=\"0\">a<answer "
        "score=\"-1\">b</division>";
    for (const Mode mode : {Mode::Errors, Mode::Statistics, Mode::Mark}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // No question submitted at all, and questions whose maximums add up to 0.
        for (const auto& [markup, query] : {std::pair{kTwoQuestions, std::string("name=x")},
                                            std::pair{noPositive, std::string("1=1")}}) {
            const Pass pass = Evaluate(markup, query, mode);
            EXPECT_FALSE(pass.result);
            EXPECT_EQ(pass.output, kZeroMaximum);
        }
    }
}

TEST(EvaluateAnswersTest, StopsSilentlyAtAnOrdinalThatCannotBeFound) {
    // Beyond the last question, lower than the one before, and inside a skipped division
    // that never ends: each pass stops where it is, without totals or closing message.
    for (const std::string query : {"1=1&Q1=1&2=5", "1=2&Q1A2=1&2=1&Q2=2", "1=1&Q1=1&2=2"}) {
        SCOPED_TRACE(query);
        std::string markup(kTwoQuestions);
        if (query == "1=1&Q1=1&2=2") {
            markup =
                "<body><division><question>Q<answer score=\"1\">a</division>"
                "<division skip><question>H<answer score=\"1\">h";
        }
        const Pass statistics = Evaluate(markup, query, Mode::Statistics);
        EXPECT_FALSE(statistics.result);
        EXPECT_EQ(statistics.output, "");
    }
    // In the errors mode the blocks of the questions before stay.
    const Pass errors = Evaluate(kTwoQuestions, "1=1&Q1=1&2=5", Mode::Errors);
    EXPECT_FALSE(errors.result);
    EXPECT_EQ(Count(errors.output, kQuestionNo), 1u);
    EXPECT_EQ(errors.output.find(kNoErrors), std::string::npos);
}

TEST(EvaluateAnswersTest, AQuestionCutOffByTheEndOfTheTestAddsNothing) {
    constexpr std::string_view markup =
        "<body><division><question>A<answer score=\"2\">a</division>"
        "<division><question>B<answer score=\"5\">b";
    EXPECT_EQ(Evaluate(markup, "1=1&Q1=1&2=2&Q2=1", Mode::Statistics).output,
              Statistics(2, 2, "100.0"));
}

TEST(EvaluateAnswersTest, ARadioQuestionWithoutAnswersAddsMinus32000ToTheMaximum) {
    constexpr std::string_view markup =
        "<body><division><question>Empty</division>"
        "<division><question>A<answer score=\"32005\">a</division>";
    EXPECT_EQ(Evaluate(markup, "1=1&2=2&Q2=1", Mode::Statistics).output,
              Statistics(5, 32005, "640100.0"));
}

TEST(EvaluateAnswersTest, HugeFieldValuesWrapInsteadOfOverflowing) {
    constexpr std::string_view markup =
        "<body><division><question type=\"checkbox\">A<answer score=\"2000000000\">a"
        "<answer score=\"2000000000\">b</division>";
    // 2 * 2000000000 wraps to -294967296 as the 32-bit sum it is.
    const Pass pass = Evaluate(markup, "1=1&Q1A1=2147483647&Q1A2=1", Mode::Statistics);
    EXPECT_TRUE(pass.result);
    EXPECT_NE(pass.output.find("<TD>-294967296<TR>"), std::string::npos);
}

// A radio question whose answer scores are 0 to 10 lets a pass reach any total of a
// maximum of 10; marks then decide by their thresholds.
std::string ScaleTest(const std::string& marks, int answers = 11) {
    std::string markup = "<html><head>" + marks + "</head><body><division><question>Q";
    for (int score = 0; score < answers; ++score) {
        markup += "<answer score=\"" + std::to_string(score) + "\">" + std::to_string(score);
    }
    return markup + "</division></body></html>";
}

TEST(EvaluateAnswersTest, ChoosesTheMarkOfTheHighestThresholdReached) {
    const std::string percentMarks = ScaleTest(
        "<mark score=\"0\">zero</mark><mark score=\"50%\">half</mark>"
        "<mark score=\"80%\">most</mark><mark score=\"60%\">sixty</mark>");
    const std::string tieMarks = ScaleTest(
        "<mark score=\"5\">first</mark><mark score=\"5\">second</mark>"
        "<mark>any</mark><mark score=\"3\">three</mark>");
    const std::string sevenMarks = ScaleTest("<mark score=\"50%\">half</mark>", 8);
    // A tag with a blank after its "<" is one MARK, met once with its score.
    const std::string blankMarks = ScaleTest("<mark>any</mark>< mark score=\"5\">five</mark>");
    struct Case {
        const std::string& markup;
        int achieved;
        std::string mark;
    };
    const Case cases[] = {
        {percentMarks, 4, "zero"},
        {percentMarks, 5, "half"},
        {percentMarks, 6, "sixty"},  // 60% of 10 is reached by exactly 6
        {percentMarks, 7, "sixty"},
        {percentMarks, 8, "most"},
        {percentMarks, 10, "most"},
        {tieMarks, 5, "second"},  // the later of two equal thresholds
        {tieMarks, 3, "three"},
        {tieMarks, 2, "any"},      // no score: the lowest threshold that can win
        {sevenMarks, 3, kNoMark},  // 50% of 7 is 3.5
        {sevenMarks, 4, "half"},
        {blankMarks, 4, "any"},
        {blankMarks, 5, "five"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup.substr(0, 80) + " / " + std::to_string(c.achieved));
        const Pass pass =
            Evaluate(c.markup, "1=1&Q1=" + std::to_string(c.achieved + 1), Mode::Mark);
        EXPECT_EQ(pass.output, c.mark);
        EXPECT_EQ(pass.result, c.mark != kNoMark);
    }
}

TEST(EvaluateAnswersTest, ATotalBelowMinus32000ReachesNoMark) {
    constexpr std::string_view markup =
        "<mark>any</mark><body><division><question type=\"checkbox\">Q<answer score=\"1\">a"
        "<answer score=\"-1\">b</division>";
    EXPECT_EQ(Evaluate(markup, "1=1&Q1A2=32000", Mode::Mark).output, "any");
    EXPECT_EQ(Evaluate(markup, "1=1&Q1A2=32002", Mode::Mark).output, kNoMark);
}

TEST(EvaluateAnswersTest, AMarkWithoutItsEndTagWritesNothing) {
    const Pass pass = Evaluate(ScaleTest("<mark score=\"1\">unended"), "1=1&Q1=3", Mode::Mark);
    EXPECT_FALSE(pass.result);
    EXPECT_EQ(pass.output, "");
}

TEST(ErrorBlocksTest, CheckboxBlockListsMissedAndWronglyTickedAnswers) {
    const Pass pass = Evaluate(kTwoQuestions, "1=1&Q1=2&2=2&Q2A2=1&Q2A4=1", Mode::Errors);
    EXPECT_TRUE(pass.result);
    const std::string expected = std::string(
        "<p><TABLE width=\"100%\" border=\"0\"><tr ><td><i>Вопрос №2</i>"
        "<tr ><td>Boxes?"
        "<tr ><td> Пропущен вариант ответа (Оценка 1)<tr ><td>b"
        "<tr ><td> Помечен неверный вариант ответа (Оценка -1)<tr ><td>bad"
        "</table>"_cp1251);
    EXPECT_EQ(pass.output, expected);
}

TEST(ErrorBlocksTest, RadioBlocksNameTheTickedAndTheLastRightAnswer) {
    // Two answers share the highest score: either is right, and a wrong answer's block
    // names the later of them.
    constexpr std::string_view markup =
        "<body><division><question>Pick<answer score=\"2\">first<answer score=\"-1\">wrong"
        "<answer score=\"2\">second</division>";
    EXPECT_EQ(Evaluate(markup, "1=1&Q1=1", Mode::Errors).output, kNoErrors);
    EXPECT_EQ(Evaluate(markup, "1=1&Q1=2", Mode::Errors).output,
              std::string("<p><TABLE width=\"100% \" border=\"0\"><tr ><td><i>Вопрос №1</i>"
                          "<tr ><td>Pick<tr ><td>Получен неверный ответ (Оценка -1.)"
                          "<tr ><td>wrong<tr ><td>Правильный ответ (Оценка 2.)<tr ><td>second"
                          "</table>"_cp1251));
    // Unanswered: the lowest score of the question.
    EXPECT_EQ(
        Evaluate(markup, "1=1", Mode::Errors).output,
        std::string("<p><TABLE width=\"100% \" border=\"0\"><tr ><td><i>Вопрос №1</i>"
                    "<tr ><td>Pick<tr ><td>Ответ не получен. (Оценка -1.)</table><p>"_cp1251));
}

TEST(ErrorBlocksTest, ATickedZeroAnswerIsListedOnlyBesideAnotherError) {
    // Answer 1 scores 0: ticked alongside the right answers it costs nothing, so there is
    // no block; in a question with a missed answer it is listed with its score 0.
    EXPECT_EQ(Evaluate(kTwoQuestions, "1=2&Q1A1=1&Q1A2=1&Q1A3=1", Mode::Errors).output, kNoErrors);
    const std::string block = Evaluate(kTwoQuestions, "1=2&Q1A1=1&Q1A2=1", Mode::Errors).output;
    EXPECT_NE(block.find("(Оценка 0)<tr ><td>zero"_cp1251), std::string::npos);
}

// A small test on disk with a result template beside it, run through WriteResultPage.
class ResultPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        Clock::SetFixedTime(1078650300);  // 7 March 2004, 09:05 UTC
        m_test = CopyFixture(m_folder, "assessment/results/scored.q");
        // The test names the templates its requests ask for, as a request's "res" field
        // must come from one of the test's RES tags.
        std::string markup = ReadBytes(m_test);
        markup.insert(markup.find("<body>") + 6,
                      "<res file=\"template.q\"><res file=\"plain.q\"><res file=\"broken.q\">"
                      "<res file=\"missing.q\"><res file=\"encoded.q\">");
        WriteBytes(m_test, markup);
    }
    void TearDown() override { Clock::SetFixedTime(std::nullopt); }

    std::string Page(const std::string& query) {
        TestSource source;
        EXPECT_TRUE(source.Open(m_test));
        ResultPageWriter writer(source, "/opt/ardo/ardo");
        std::ostringstream out;
        writer.WriteResultPage(out,
                               ScoreQuery(source, "file=" + PercentEncode(m_test) + "&" + query));
        return out.str();
    }

    TempFolder m_folder;
    std::string m_test;
};

TEST_F(ResultPageTest, ZeroMaximumFillsAllThreeSections) {
    const std::string page = Page("name=Ann");
    EXPECT_EQ(Count(page, kZeroMaximum), 3u);
    EXPECT_EQ(page.find(kNoMark), std::string::npos);
}

TEST_F(ResultPageTest, TemplateWithoutItemsIsCopiedUpToItsBodyEnd) {
    WriteBytes(m_folder.File("plain.q"),
               "<html><body><insert item=\"nothing\">Fixed text<insert></body>tail</html>");
    EXPECT_EQ(Page("name=Ann&res=plain.q&1=1&Q1=1"), "<html><body>Fixed text");
}

TEST_F(ResultPageTest, AnUnreadableTemplateGivesTheDefaultPage) {
    WriteBytes(m_folder.File("broken.q"), "no markup at all");
    for (const std::string res : {"missing.q", "broken.q", ""}) {
        SCOPED_TRACE(res);
        const std::string page = Page("name=Ann&res=" + res + "&1=1&Q1=1");
        EXPECT_EQ(page.find("<html><head><META"), 0u);
        EXPECT_NE(page.find("continue.gif"), std::string::npos);
    }
}

// A template is a page the test's author made for the result. A request can name any file
// as its "res": taken as it stands, it would write that file's text into the page file,
// an encoded test deciphered with every score.
TEST_F(ResultPageTest, OnlyAPlainTemplateTheTestNamesIsTaken) {
    CopyFixture(m_folder, "assessment/results/template.q", "unnamed.q");
    CopyFixture(m_folder, "../../samples/history-russia.q", "encoded.q");
    const std::string encoded = m_folder.File("encoded.q");
    {
        TestSource source;
        ASSERT_TRUE(source.Open(encoded));
        ASSERT_TRUE(source.IsEncoded());
    }
    const std::string queries[] = {
        // a template beside the test that the test does not name
        "file=" + PercentEncode(m_test) + "&name=Ann&res=unnamed.q&1=1&Q1=1",
        // an encoded file that the test names
        "file=" + PercentEncode(m_test) + "&name=Ann&res=encoded.q&1=1&Q1=1",
    };
    for (const std::string& query : queries) {
        SCOPED_TRACE(query);
        TestSource source;
        ASSERT_TRUE(source.Open(m_test));
        std::ostringstream out;
        ResultPageWriter(source, "/opt/ardo/ardo").WriteResultPage(out, ScoreQuery(source, query));
        EXPECT_EQ(out.str().find("<html><head><META"), 0u);
        EXPECT_EQ(out.str().find("score="), std::string::npos);
    }

    // The encoded test itself, asked for as its own template.
    TestSource source;
    ASSERT_TRUE(source.Open(encoded));
    std::ostringstream out;
    ResultPageWriter(source, "/opt/ardo/ardo")
        .WriteResultPage(out, ScoreQuery(source, "file=" + PercentEncode(encoded) +
                                                     "&name=Ann&res=encoded.q&1=1"));
    EXPECT_EQ(out.str().find("<html><head><META"), 0u);
    EXPECT_EQ(out.str().find("score="), std::string::npos);
}

// The whole road: the dispatcher writes the test page, the answers are sent as the page's
// form would send them, and the result page comes back into the same page file.
TEST(ResultRoundTripTest, AnswersSentFromTheTestPageAreScored) {
    setenv("TZ", "UTC", 1);
    tzset();
    Clock::SetFixedTime(1078650300);
    TempFolder folder;
    const std::string test = CopyFixture(folder, "assessment/results/scored.q");
    testing::RecordingHost host;
    ActionDispatcher dispatcher(host, "/opt/ardo/ardo");
    bool cancel = false;
    const std::string start = std::string(kSentinelUrl) +
                              "?action=StartTest&file=" + PercentEncode(test) +
                              "&name=%C0%ED%ED%E0";
    dispatcher.BeforeNavigate2(start, cancel);
    const std::string testPage = ReadBytes(test + ".htm");

    // The fields in the order SendResault sends them: the question keys, and for each
    // question its right answers as the test gives them (answer 1 of the radio question,
    // answers 1 and 3 of the checkbox one).
    std::string query = "name=%C0%ED%ED%E0&file=" + PercentEncode(test);
    const std::regex key("<INPUT type=\"hidden\" name=\"(\\d+)\" value=\"(\\d+)\">");
    int questions = 0;
    for (std::sregex_iterator it(testPage.begin(), testPage.end(), key), end; it != end; ++it) {
        const std::string k = (*it)[1];
        query += "&" + k + "=" + std::string((*it)[2]);
        query += (*it)[2] == "1" ? "&Q" + k + "=1" : "&Q" + k + "A1=1&Q" + k + "A3=1";
        ++questions;
    }
    ASSERT_EQ(questions, 2);
    dispatcher.BeforeNavigate2(std::string(kSentinelUrl) + "?" + query + "&action=Ready", cancel);

    const std::string page = ReadBytes(test + ".htm");
    EXPECT_NE(page.find(Statistics(4, 4, "100.0")), std::string::npos);
    EXPECT_NE(page.find("</table><b>Good</b><table"), std::string::npos);
    EXPECT_NE(page.find(kNoErrors), std::string::npos);
    EXPECT_NE(page.find("<b>\xC0\xED\xED\xE0</b>"), std::string::npos);
    Clock::SetFixedTime(std::nullopt);
}

}  // namespace
}  // namespace ardo
