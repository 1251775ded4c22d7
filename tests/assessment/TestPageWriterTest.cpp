#include "assessment/TestPageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assessment/Clock.h"
#include "documents/RequestProtocol.h"
#include "documents/TestSource.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using testing::FixturePath;
using testing::ReadBytes;

// The page fragments, as the page format gives them.
const std::string kFormStart = "\n<FORM name=\"F\" method=\"GET\" action=\"QQQQQ\">";
const std::string kDefaultButton =
    "\n<p><INPUT type=\"hidden\" value=\"Ready\" name=\"action\">\n<a "
    "href=\"javascript:SendResault()\"><img border=\"0\" "
    "src=\"res:///opt/ardo/ardo/GIF/ready.gif\"></a>";
const std::string kQuestionEnd = "</label></td>\n</tr>\n</table></td></tr></table><p>";
const std::string kAnswerCell = "<tr>\n<td width=\"25\" valign=\"top\">\n";
const std::string kSeparator = "</td>\n</tr>\n";
const std::string kPlainTables =
    "<TABLE cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"100%\">\n<tr>\n<td><table "
    "width=\"100%\"><tr><td>";
const std::string kPlainAnswers = "</td></tr></table><tr><td><TABLE border=\"0\" width=\"100%\">";
const std::string kCutOff("\n<!-- Неожиданный конец файла -->\n"_cp1251);
const std::string kBadInside(
    "\n<!-- Ошибка: неверное значение параметра тега INSERT "
    "item=\"????\" -->"_cp1251);

// The sending script before the encoding of field names and values was added to it.
const std::string kOriginalScript =
    std::string("<script language=\"JavaScript\">function SendResault(){  ResUrl=\"") +
    kSentinelUrl +
    "\";  Delimeter=\"?\";  for(i=0;i<document.F.elements.length;i++)  {    "
    "AddStr=document.F.elements[i].name+'='+document.F.elements[i].value;    "
    "if(AddStr.length>1)    {      "
    "if(document.F.elements[i].type!='radio'&&document.F.elements[i].type!='checkbox')      {  "
    "      ResUrl=ResUrl+Delimeter+AddStr;        Delimeter=\"&\";      }      else      {     "
    "   if(document.F.elements[i].checked==true)        {          "
    "ResUrl=ResUrl+Delimeter+AddStr;          Delimeter=\"&\";        }      }    }  "
    "}location=ResUrl;}</script>";

std::string QuestionKey(int k, int t) {
    return "\n<INPUT type=\"hidden\" name=\"" + std::to_string(k) + "\" value=\"" +
           std::to_string(t) + "\">\n";
}

std::string Radio(int k, int a) {
    const std::string ks = std::to_string(k), as = std::to_string(a);
    return "<INPUT onfocus=\"blur();\" type=\"radio\" name=\"Q" + ks + "\" id=\"IQ" + ks + "A" +
           as + "\" value=\"" + as + "\">\n";
}

std::string CheckBox(int k, int a) {
    const std::string ks = std::to_string(k), as = std::to_string(a);
    return "<INPUT onfocus=\"blur();\" type=\"checkbox\" name=\"Q" + ks + "A" + as + "\" id=\"IQ" +
           ks + "A" + as + "\" value=\"1\">\n";
}

std::string Label(int k, int a) {
    return "</td>\n<td><label for=\"IQ" + std::to_string(k) + "A" + std::to_string(a) + "\">";
}

std::string Hidden(const std::string& name, const std::string& value) {
    return "<INPUT type=\"hidden\" name=\"" + name + "\" value=\"" + value + "\">";
}

class TestPageWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        PinClock(1078650300);  // 7 March 2004, 09:05 UTC
    }
    void TearDown() override { Clock::SetFixedTime(std::nullopt); }

    void PinClock(std::time_t time) { Clock::SetFixedTime(time); }

    // Writes the page of the markup; the counters stay readable in m_source.
    std::string Page(std::string_view markup,
                     const std::string& query = "action=StartTest&file=/t/a.q&name=Ann") {
        m_source.LoadMarkup(markup);
        TestPageWriter writer(m_source, "/opt/ardo/ardo");
        std::ostringstream out;
        m_lastResult = writer.WriteTestPage(out, query);
        m_asked = writer.AskedCount();
        m_seen = writer.SeenCount();
        return out.str();
    }

    // The (page question number, question ordinal) pairs of the question keys of a page.
    static std::vector<std::pair<int, int>> Keys(const std::string& page) {
        static const std::regex key("<INPUT type=\"hidden\" name=\"(\\d+)\" value=\"(\\d+)\">");
        std::vector<std::pair<int, int>> keys;
        for (std::sregex_iterator it(page.begin(), page.end(), key), end; it != end; ++it) {
            keys.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
        }
        return keys;
    }

    static int Count(const std::string& text, const std::string& part) {
        int count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    // The teacher's preview of the markup's division (and question), -1 for all.
    std::string PreviewPage(std::string_view markup, int division, int question = -1) {
        m_source.LoadMarkup(markup);
        TestPageWriter writer(m_source, "/opt/ardo/ardo");
        writer.SetPreview({division, question});
        std::ostringstream out;
        m_lastResult = writer.WriteTestPage(out, "");
        m_asked = writer.AskedCount();
        m_seen = writer.SeenCount();
        return out.str();
    }

    TestSource m_source;
    bool m_lastResult = false;
    // The counters of the page written last.
    int m_asked = 0;
    int m_seen = 0;
};

// The page itself is pinned byte for byte by the page cases; here, what the walk reports.
TEST_F(TestPageWriterTest, AWalkThatReachesTheHtmlEndTagSucceeds) {
    Page(ReadBytes(FixturePath("pages/test-page-whole.q")),
         ReadBytes(FixturePath("pages/test-page-whole.query")));
    EXPECT_TRUE(m_lastResult);
}

TEST_F(TestPageWriterTest, SendingScriptIsTheOriginalPlusFieldEncoding) {
    const std::string page = Page("<body></body>");
    const auto start = page.find("<script");
    const auto end = page.find("</script>");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::string script = page.substr(start, end + 9 - start);

    // The two changes, and nothing else: the encoding function and its use on each pair.
    const std::string encoder =
        "function EncodeField(s){  return "
        "String(s).replace(/[%&+#]/g,function(c){return "
        "'%'+c.charCodeAt(0).toString(16).toUpperCase();});}";
    const std::string encodedPair =
        "AddStr=EncodeField(document.F.elements[i].name)+'='+EncodeField(document.F.elements[i]."
        "value);";
    ASSERT_EQ(Count(script, encoder), 1);
    ASSERT_EQ(Count(script, encodedPair), 1);
    script.replace(script.find(encoder), encoder.size(), "");
    script.replace(script.find(encodedPair), encodedPair.size(),
                   "AddStr=document.F.elements[i].name+'='+document.F.elements[i].value;");
    EXPECT_EQ(script, kOriginalScript);
}

TEST_F(TestPageWriterTest, DrawsInquireQuestionsInFileOrder) {
    struct Case {
        const char* divisionTag;
        int asked;
    };
    const Case cases[] = {
        {"<division>", 1},
        {"<division inquire=\"0\">", 0},
        {"<division inquire=\"3\">", 3},
        {"<division inquire=\"9\">", 5},
        {"<division inquire=\"-2\">", 0},
        {"<division inquire=\"abc\">", 0},
        {"<division inquire=3>", 0},  // a value that runs into '>' reads as empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisionTag);
        const std::string page = Page(std::string("<body>") + c.divisionTag +
                                      "<question>q1<answer>a<question>q2<answer>a"
                                      "<question>q3<answer>a<question>q4<answer>a"
                                      "<question>q5<answer>a</division></body>");
        const auto keys = Keys(page);
        ASSERT_EQ(static_cast<int>(keys.size()), c.asked);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].first, static_cast<int>(i) + 1);
            if (i > 0) {
                EXPECT_LT(keys[i - 1].second, keys[i].second);
            }
        }
        EXPECT_EQ(m_asked, c.asked);
        EXPECT_EQ(m_seen, 5);  // the undrawn questions advance the ordinal too
    }
}

TEST_F(TestPageWriterTest, SkippedQuestionsAndDivisionsTakeNoOrdinal) {
    const std::string page = Page(
        "<body><division skip><question>s1<answer>a<question>s2<answer>a</division>"
        "<division inquire=\"2\"><question>q1<answer>a<question skip>x<answer>a"
        "<question>q2<answer>a</division>"
        "<division inquire=\"0\"><question>q3<question>q4<question>q5<question>q6</division>"
        "<division inquire=\"5\"><question>q7<answer>a</division></body>");
    // The third question on the page is the seventh eligible one of the test.
    EXPECT_EQ(Keys(page), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 7}}));
    EXPECT_EQ(m_seen, 7);
    EXPECT_EQ(page.find("s1"), std::string::npos);
    EXPECT_EQ(page.find(">x"), std::string::npos);
}

TEST_F(TestPageWriterTest, AQuestionTagWithABlankIsCountedOnce) {
    const std::string page = Page(
        "<body><division inquire=\"9\">< question>a<answer>x<question>b<answer>y"
        "</division></body>");
    EXPECT_EQ(Keys(page), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}}));
    EXPECT_EQ(m_seen, 2);
}

TEST_F(TestPageWriterTest, DivisionsWrittenInTheSameSecondDrawTheSamePositions) {
    std::string division = "<division inquire=\"2\">";
    for (int i = 0; i < 6; ++i) division += "<question>q<answer>a";
    division += "</division>";
    const std::string markup = "<body>" + division + division + "</body>";

    for (const std::time_t second : {1078650300, 1078650301, 1200000000}) {
        PinClock(second);
        const std::string page = Page(markup);
        const auto keys = Keys(page);
        ASSERT_EQ(keys.size(), 4u);
        EXPECT_EQ(keys[2].second - 6, keys[0].second);
        EXPECT_EQ(keys[3].second - 6, keys[1].second);
        // The same second gives the same page again.
        EXPECT_EQ(Page(markup), page);
    }
}

TEST_F(TestPageWriterTest, WritesQuestionsAndTheirAnswers) {
    struct Case {
        const char* name;
        std::string markup;
        std::string expected;
    };
    const Case cases[] = {
        {"check boxes, plain tables",
         "<question type=\"CheckBox\">Q<answer>a<answer score=2>b\n</division>",
         QuestionKey(1, 1) + kPlainTables + "Q" + kPlainAnswers + kAnswerCell + CheckBox(1, 1) +
             Label(1, 1) + "a" + kSeparator + kAnswerCell + CheckBox(1, 2) + Label(1, 2) + "b\n" +
             kQuestionEnd},
        {"unquoted type is no check-box type", "<question type=checkbox>Q<answer>a<question>",
         QuestionKey(1, 1) + kPlainTables + "Q" + kPlainAnswers + kAnswerCell + Radio(1, 1) +
             Label(1, 1) + "a" + kQuestionEnd},
        {"no answers", "<question>Only text <b>bold</b></division>",
         QuestionKey(1, 1) + kPlainTables + "Only text <b>bold</b>" + kQuestionEnd},
        // The cut-off comment stands in place of the text after the last tag.
        {"cut off by the end of the text", "<question>Q<answer>a",
         QuestionKey(1, 1) + kPlainTables + "Q" + kPlainAnswers + kAnswerCell + Radio(1, 1) +
             Label(1, 1) + kCutOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_source.LoadMarkup(c.markup);
        TestPageWriter writer(m_source, "/opt/ardo/ardo");
        std::ostringstream out;
        writer.WriteQuestion(out, "name=Ann", 0, 1, 1);
        EXPECT_EQ(out.str(), c.expected);
    }
}

TEST_F(TestPageWriterTest, FillsInsertItemsOutsideQuestions) {
    struct Case {
        const char* insert;
        const char* query;
        std::string expected;
    };
    const std::string noTitle("Имя теста не обнаружено"_cp1251);
    const std::string badTime(
        "\n<!-- Ошибка: неверное значение параметра тега INSERT item=\"time\" -->\n"_cp1251);
    const Case cases[] = {
        // Rule of the page: a name from outside the test is escaped.
        {"<insert item=\"username\">", "name=A%26B+%3Cb%3E", "A&amp;B &lt;b&gt;"},
        {"<insert item=\"username\">", "file=x", ""},
        {"<insert item=\"TimeDate\">", "", "07/03/2004 09:05"},
        {"<insert item=\"timedate and more words\">", "", "07/03/2004 09:05"},
        {"<insert item=\"  testname\">", "", noTitle},
        {"<insert item=\"questionnumber\">", "", "0"},
        {"<insert item=\"time\">", "", badTime},
        {"<insert item=\"\">", "", ""},
        {"<insert>", "", ""},
        {"<insertx item=\"username\">", "name=Ann", "<insertx item=\"username\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.insert);
        EXPECT_EQ(Page(std::string("<p>") + c.insert + "</html>", c.query),
                  "<p>" + c.expected + "</html>");
    }
}

TEST_F(TestPageWriterTest, FillsInsertItemsInsideQuestions) {
    struct Case {
        const char* insert;
        const char* query;
        std::string expected;
    };
    const Case cases[] = {
        {"<insert item=\"username\">", "name=A%26B", "A&amp;B"},
        {"<insert item=\"username\">", "name=", ""},
        {"<insert item=\"testname\">", "", "T"},
        {"<insert item=\"QuestionNumber\">", "", "2"},
        {"<insert item=\"timedate\">", "", "07/03/2004 09:05"},
        {"<insert item=\"submitbutton\">", "", kBadInside},
        {"<insert item=\"\">", "", kBadInside},
        {"<insert item=\"bogus\">", "", kBadInside},
        {"<insert>", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.insert);
        const std::string page =
            Page(std::string("<title>T</title><division inquire=\"2\"><question>first"
                             "<question>[") +
                     c.insert + "]</division></html>",
                 c.query);
        EXPECT_NE(page.find(kPlainTables + "[" + c.expected + "]" + kQuestionEnd),
                  std::string::npos)
            << page;
    }
}

TEST_F(TestPageWriterTest, SubmitButtonsStandWhereInsertsAskForThem) {
    const std::string custom =
        "\n<p><INPUT type=\"hidden\" value=\"Ready\" name=\"action\">\n<a "
        "href=\"javascript:SendResault()\"><img border=\"0\" src=\"send.gif\"></a>";

    std::string page = Page("<body>x</body>");
    EXPECT_EQ(Count(page, "name=\"action\""), 1);
    EXPECT_NE(page.find("x" + kDefaultButton + "<script"), std::string::npos);

    page = Page("<body><insert item=\"submitbutton\" img=\"send.gif\">x</body>");
    EXPECT_EQ(Count(page, "name=\"action\""), 1);
    EXPECT_NE(page.find(custom + "x<script"), std::string::npos);

    page = Page(
        "<body><insert item=\"submitbutton\">x<insert item=\"SubmitButton\" "
        "img=\"send.gif\"></body>");
    EXPECT_EQ(Count(page, "name=\"action\""), 2);
    EXPECT_NE(page.find(kDefaultButton + "x" + custom + "<script"), std::string::npos);
}

TEST_F(TestPageWriterTest, EscapesTheNameAndPathInHiddenFields) {
    const std::string page = Page("<body></body>", "file=%2Ft%2F%22a%22.q&name=A%26B%22");
    EXPECT_NE(page.find(kFormStart + Hidden("name", "A&amp;B&quot;") +
                        Hidden("file", "/t/&quot;a&quot;.q")),
              std::string::npos);
    // Without the fields there are no hidden fields for them.
    EXPECT_NE(Page("<body></body>", "action=StartTest").find(kFormStart + kDefaultButton),
              std::string::npos);
}

TEST_F(TestPageWriterTest, MissingClosingTagsEndThePageEarly) {
    struct Case {
        const char* markup;
        std::string expected;
    };
    const Case cases[] = {
        {"<body>a<mark score=1>b</body>", "<body>" + kFormStart + Hidden("name", "Ann") + "a"},
        {"<body>a<division skip><question>q</body>",
         "<body>" + kFormStart + Hidden("name", "Ann") + "a"},
        {"<body><division><question>q<answer>x</body>",
         "<body>" + kFormStart + Hidden("name", "Ann") + QuestionKey(1, 1) + kPlainTables + "q" +
             kPlainAnswers + kAnswerCell + Radio(1, 1) + Label(1, 1) + "x" + kCutOff},
        {"no tags at all", ""},
        {"<body><p", "<body>" + kFormStart + Hidden("name", "Ann") + "<p\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(Page(c.markup, "name=Ann"), c.expected);
        EXPECT_FALSE(m_lastResult);
    }
}

// A test of three divisions: one that draws one of three, a skipped one, and one that draws
// none, with a skipped question in the middle.
const char kPreviewTest[] =
    "<html><body><p>Intro</p>"
    "<division><question>a1<answer>x<question>a2<answer>x<question>a3<answer>x</division>"
    "<p>Between</p>"
    "<division skip><question>s1<answer>x</division>"
    "<division inquire=\"0\"><question>c1<answer>x<question skip>c2<answer>x"
    "<question>c3<answer>x</division></body></html>";

// The question texts a page shows, in page order: each question's text stands between its
// table and its answers.
std::vector<std::string> ShownQuestions(const std::string& page) {
    static const std::regex text("<tr><td>([a-z0-9]+)</td></tr></table>");
    std::vector<std::string> shown;
    for (std::sregex_iterator it(page.begin(), page.end(), text), end; it != end; ++it) {
        shown.push_back((*it)[1]);
    }
    return shown;
}

TEST_F(TestPageWriterTest, PreviewShowsEveryQuestionInItsScopeNoneDrawn) {
    using Shown = std::vector<std::string>;
    struct Case {
        int division;
        int question;
        Shown shown;
    };
    const Case cases[] = {
        // The whole test: every question a sitting could be asked, whatever inquire says.
        {-1, -1, {"a1", "a2", "a3", "c1", "c3"}},
        {0, -1, {"a1", "a2", "a3"}},
        // A division or question named by the preview shows even when it is skipped.
        {1, -1, {"s1"}},
        {2, -1, {"c1", "c3"}},
        {0, 2, {"a3"}},
        {2, 1, {"c2"}},
        {2, 2, {"c3"}},
        // Beyond the test: nothing of the divisions, the rest of the page stands.
        {3, -1, {}},
        {0, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.division << "," << c.question);
        const std::string page = PreviewPage(kPreviewTest, c.division, c.question);
        EXPECT_EQ(ShownQuestions(page), c.shown);
        EXPECT_EQ(m_asked, static_cast<int>(c.shown.size()));
        // The page around the questions is the pupil's: the body's own text, the button
        // and the sending script.
        EXPECT_NE(page.find("<p>Intro</p>"), std::string::npos);
        EXPECT_NE(page.find("<p>Between</p>"), std::string::npos);
        EXPECT_NE(page.find(kDefaultButton), std::string::npos);
        EXPECT_TRUE(m_lastResult);
        // Page numbers run from 1 on the page.
        const auto keys = Keys(page);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].first, static_cast<int>(i) + 1);
        }
    }
}

TEST_F(TestPageWriterTest, PreviewKeepsOrderAndMatchAnswersAsWritten) {
    const std::string markup =
        "<body><division>"
        "<question type=\"order\">O<answer score=\"1\">o1<answer score=\"1\">o2"
        "<answer score=\"1\">o3<answer score=\"1\">o4<answer score=\"1\">o5"
        "</division><division>"
        "<question type=\"match\">M<answer score=\"1\" match=\"p1\">m1"
        "<answer score=\"1\" match=\"p2\">m2<answer score=\"1\" match=\"p3\">m3"
        "<answer score=\"1\" match=\"p4\">m4<answer match=\"p5\"></division></body>";
    const auto positions = [](const std::string& page, std::initializer_list<const char*> parts) {
        std::vector<std::size_t> at;
        for (const char* part : parts) at.push_back(page.find(part));
        return at;
    };
    // A sitting's draw changes with the second it is written in; a preview never does.
    bool sittingsDiffer = false;
    for (const std::time_t second : {1078650300, 1078650301, 1078650302, 1200000000}) {
        PinClock(second);
        const std::string preview = PreviewPage(markup, -1);
        for (const auto& parts :
             {std::initializer_list<const char*>{">o1<", ">o2<", ">o3<", ">o4<", ">o5<"},
              std::initializer_list<const char*>{">m1<", ">m2<", ">m3<", ">m4<"},
              std::initializer_list<const char*>{">p1</option>", ">p2</option>", ">p3</option>",
                                                 ">p4</option>", ">p5</option>"}}) {
            const auto at = positions(preview, parts);
            EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << preview;
            EXPECT_EQ(std::count(at.begin(), at.end(), std::string::npos), 0);
        }
        const std::string sitting = Page(markup);
        const auto at = positions(sitting, {">o1<", ">o2<", ">o3<", ">o4<", ">o5<"});
        if (!std::is_sorted(at.begin(), at.end())) sittingsDiffer = true;
    }
    EXPECT_TRUE(sittingsDiffer);  // else the test above proves nothing
}

}  // namespace
}  // namespace ardo
