#include "assessment/QuestionListWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "assessment/ActionDispatcher.h"
#include "assessment/Clock.h"
#include "assessment/TestPageWriter.h"
#include "documents/RequestProtocol.h"
#include "documents/TestSource.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using testing::CopyFixture;
using testing::PercentEncode;
using testing::ReadBytes;
using testing::TempFolder;

const std::string kCutOff("\n<!-- Неожиданный конец файла -->\n"_cp1251);

std::string List(std::string_view markup, const std::string& query) {
    TestSource source;
    source.LoadMarkup(markup);
    std::ostringstream out;
    QuestionListWriter(source, "/opt/ardo/ardo").WriteQuestionList(out, query);
    return out.str();
}

// The fixture lists.q holds, in one division that asks for 2 of them: a coloured radio
// question scored 1, 5, 5; a radio question scored (none), 0, 0; a skipped question; a
// checkbox question scored 2, 0, -1 whose text has INSERT items; a question without
// answers. A skipped division, a MARK, RES and LOG tags and INSERT items stand around it.
class QuestionListTest : public ::testing::Test {
protected:
    std::string ListFixture(int type) {
        TestSource source;
        EXPECT_TRUE(source.Open(testing::FixturePath("assessment/lists/list.q")));
        std::ostringstream out;
        QuestionListWriter writer(source, "/opt/ardo/ardo");
        writer.WriteQuestionList(out,
                                 "file=list.q&type=" + std::to_string(type) + "&action=GetList");
        EXPECT_EQ(writer.AskedCount(), 4);
        return out.str();
    }
};

// The lists of the four types are pinned byte for byte by the page cases; every type counts
// the questions it lists.
TEST_F(QuestionListTest, EveryTypeCountsTheQuestionsItLists) {
    for (const int type : {1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        ListFixture(type);
    }
}

TEST_F(QuestionListTest, AnUnknownTypeStillListsEveryQuestionToItsEnd) {
    for (const int type : {0, 7}) {
        SCOPED_TRACE(type);
        const std::string page = ListFixture(type);
        EXPECT_NE(page.find("b5</table><p>\n"), std::string::npos);
        EXPECT_NE(page.find("Bare</table><p>\n<p>End 4"), std::string::npos);
    }
}

TEST(QuestionListEndsTest, MissingClosingTagsEndThePage) {
    struct Case {
        std::string markup;
        std::string page;
    };
    const std::string table = "<TABLE border=\"0\" width=\"100%\">\n<tr>\n<td colspan=\"2\">";
    const Case cases[] = {
        {"<body>before<mark>never closed</body>", "<body>before"},
        {"<body>a<division skip><question>Q<answer>x</body>", "<body>a"},
        // A division without its end lists its questions; the last runs into the end.
        {"<body><division><question>Q<answer>x",
         "<body>" + table + "Q" +
             "<tr><td width=\"10\" valign=\"top\"><input type=\"radio\"><td width=\"100%\">" +
             "x\r\n" + kCutOff},
        {"text before the first tag", ""},
        {"lead<p>kept</html>after", "<p>kept</html>after\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(List(c.markup, "type=3"), c.page);
    }
}

TEST(QuestionListEndsTest, SkippedAnswersStopAtTheDivisionEnd) {
    // The last answer of a division is skipped up to its /DIVISION, never into the next
    // division's answers.
    const std::string page = List(
        "<body><division><question type=\"checkbox\">Q<answer score=\"1\">yes"
        "<answer>no</division>between<division><question>R<answer>r</division></body>",
        "type=2");
    EXPECT_NE(page.find("yes</table><p>\nbetween"), std::string::npos);
    EXPECT_EQ(page.find("no"), std::string::npos);
}

TEST(QuestionListEndsTest, TagsWithABlankAfterTheirBracketAreMetOnce) {
    // "< question>" is listed once, and a skipped "< answer>" leaves none of its tag behind.
    TestSource source;
    source.LoadMarkup(
        "<body><division>< question type=\"checkbox\">Q< answer score=\"1\">yes< answer>no"
        "</division></body>");
    std::ostringstream out;
    QuestionListWriter writer(source, "/opt/ardo/ardo");
    writer.WriteQuestionList(out, "type=2");
    EXPECT_EQ(out.str(),
              "<body><TABLE border=\"0\" width=\"100%\">\n<tr>\n<td colspan=\"2\">Q"
              "<tr><td width=\"10\" valign=\"top\"><input type=\"checkbox\" checked>"
              "<td width=\"100%\">yes</table><p>\n</body>\r\n");
    EXPECT_EQ(writer.AskedCount(), 1);
}

TEST(ListParameterPageTest, OffersTheFourTypesAndSendsTheFileBack) {
    TestSource empty;
    std::ostringstream out;
    QuestionListWriter(empty, "/opt/ardo & co/ardo")
        .WriteListParameterPage(out, "action=PrepareToList&file=%2Ftests%2Fa%26b%22c.q");
    const std::string expected =
        std::string(
            "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=windows-1251\"><title>Запрос параметров списка вопросов</title></head>"
            "<body bgcolor=\"silver\"><div align=\"center\"><FORM name=\"F\" "
            "action=\"http://ardo.invalid/QQQQQ\" method=\"GET\">\n"
            "<input type=\"hidden\" name=\"file\" value=\"/tests/a&amp;b&quot;c.q\">"
            "<table height=\"100%\"><tr><td valign=\"middle\" align=\"center\"><h2>Выбор "
            "параметров для вывода списка вопросов</h2><table><tr><td><input type=\"radio\" "
            "name=\"type\" id=\"b1\" value=\"1\" checked><label for=\"b1\"> Только "
            "вопросы</label><br><input type=\"radio\" name=\"type\" id=\"b2\" value=\"2\">"
            "<label for=\"b2\"> Вопросы и только правильный вариант ответа</label><br><input "
            "type=\"radio\" name=\"type\" id=\"b3\" value=\"3\"><label for=\"b3\"> Вопросы и "
            "все варианты ответа</label><br><input type=\"radio\" name=\"type\" id=\"b4\" "
            "value=\"4\"><label for=\"b4\"> Вопросы и все варианты ответа с пометкой "
            "правильных вариантов</label><p></td></tr></table><input type=\"hidden\" "
            "value=\"GetList\" name=\"action\"><a href=\"javascript:SendResault()\"><img "
            "border=\"0\" src=\"res:///opt/ardo &amp; co/ardo/GIF/list.gif\"></a>"_cp1251) +
        TestPageWriter::SendResaultScript() + "</td></tr></table></form></div></body></html>";
    EXPECT_EQ(out.str(), expected);
}

TEST(QuestionListRequestsTest, PrepareToListAndGetListGoThroughTheDispatcher) {
    setenv("TZ", "UTC", 1);
    tzset();
    Clock::SetFixedTime(1078650300);
    TempFolder folder;
    setenv("ARDO_DEBUG_TRACE", folder.File("trace.txt").c_str(), 1);
    const std::string test = CopyFixture(folder, "assessment/lists/list.q");
    testing::RecordingHost host;
    ActionDispatcher dispatcher(host, "/opt/ardo/ardo");
    bool cancel = false;
    const std::string file = "&file=" + PercentEncode(test);
    dispatcher.BeforeNavigate2(std::string(kSentinelUrl) + "?action=PrepareToList" + file, cancel);
    EXPECT_NE(ReadBytes(test + ".htm").find("name=\"file\" value=\"" + test + "\">"),
              std::string::npos);

    // The parameter page sends file, type and action, in that order.
    dispatcher.BeforeNavigate2(
        std::string(kSentinelUrl) + "?" + file.substr(1) + "&type=1&action=GetList", cancel);
    const std::string page = ReadBytes(test + ".htm");
    EXPECT_EQ(page.find("<html><head><title>"), 0u);
    EXPECT_NE(page.find("R155</table><p>&#32\n"), std::string::npos);
    EXPECT_EQ(page.find("a5"), std::string::npos);
    Clock::SetFixedTime(std::nullopt);
    unsetenv("ARDO_DEBUG_TRACE");
}

}  // namespace
}  // namespace ardo
