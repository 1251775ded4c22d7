#include "assessment/QuestionListWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "assessment/ActionDispatcher.h"
#include "assessment/Clock.h"
#include "assessment/PageText.h"
#include "assessment/TestPageWriter.h"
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

const std::string kBadItemOutside(
    "\n<!-- Ошибка: неверное значение параметра тега INSERT item=?????? -->\n"_cp1251);
const std::string kBadItemInside(
    "\n<!-- Ошибка: неверное значение параметра тега INSERT item=????? -->\n"_cp1251);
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
        QuestionListWriter(source, "/opt/ardo/ardo")
            .WriteQuestionList(out, "file=list.q&type=" + std::to_string(type) + "&action=GetList");
        EXPECT_EQ(source.AskedCount, 4);
        return out.str();
    }

    // The page around the questions: MARK, RES and LOG left out, "username" empty outside
    // questions, "questionnumber" 0 before the division and 4 after it.
    static std::string Page(const std::string& questions) {
        return std::string(
                   "<html><head><title>Список</title></head><body><p>Top |Список|0|"_cp1251) +
               kBadItemOutside + questions + "<p>End 4</body></html>\r\n";
    }
    static std::string Table(bool onlyQuestions, const std::string& colour = "") {
        if (colour.empty()) {
            return onlyQuestions ? "<TABLE border=\"0\" width=\"100%\">\n<tr>\n<td>"
                                 : "<TABLE border=\"0\" width=\"100%\">\n<tr>\n<td colspan=\"2\">";
        }
        return "<TABLE border=\"0\" width=\"100%\" cellspacing=\"0\">\n<tr>\n" +
               (onlyQuestions ? "<td  bgcolor=\"" + colour + "\">"
                              : "<td bgcolor=\"" + colour + "\" colspan=\"2\">");
    }
    // The text of the third listed question, with its INSERT items filled.
    static std::string ThirdQuestionText() {
        return std::string("C20m 3 Имя Тестируемого "_cp1251) + kBadItemInside;
    }
    static std::string Row(const std::string& input, const std::string& colour,
                           bool ticked = false) {
        const std::string a = colour.empty() ? "" : " bgcolor=\"" + colour + "\"";
        return "<tr><td width=\"10\"" + a + " valign=\"top\"><input type=\"" + input + "\"" +
               (ticked ? " checked " : "") + "><td" + a + " width=\"100%\">";
    }
};

TEST_F(QuestionListTest, TypeOneListsQuestionsOnly) {
    const std::string end = "</table><p>&#32\n";
    EXPECT_EQ(ListFixture(1),
              Page(Table(true, "yellow") + "R155" + end + Table(true) + "R000" + end + Table(true) +
                   ThirdQuestionText() + end + Table(true) + "Bare</table><p>\n"));
}

TEST_F(QuestionListTest, TypeTwoShowsOnlyTheRightAnswersTicked) {
    // The radio row stands at the first answer and is followed by the right answer's text:
    // the first highest score (5), and for all scores 0 the first answer.
    const std::string radioRight =
        "<tr><td width=\"10\" bgcolor=\"blue\" valign=\"top\"><input type=\"radio\" checked>"
        "<td bgcolor=\"blue\" width=\"100%\">";
    const std::string radioFirst =
        "<tr><td width=\"10\" valign=\"top\"><input type=\"radio\" checked><td width=\"100%\">";
    const std::string boxRight =
        "<tr><td bgcolor=\"green\" width=\"10\" valign=\"top\"><input type=\"checkbox\" "
        "checked><td bgcolor=\"green\" width=\"100%\">";
    const std::string end = "</table><p>\n";
    EXPECT_EQ(ListFixture(2),
              Page(Table(false, "yellow") + "R155" + radioRight + "a5" + end + Table(false) +
                   "R000" + radioFirst + "z1" + end + Table(false) + ThirdQuestionText() +
                   boxRight + "c2" + end + Table(false) + "Bare" + end));
}

TEST_F(QuestionListTest, TypeThreeShowsAllAnswersUnticked) {
    const std::string end = "</table><p>\n";
    EXPECT_EQ(
        ListFixture(3),
        Page(Table(false, "yellow") + "R155" + Row("radio", "blue") + "a1" + Row("radio", "blue") +
             "a5" + Row("radio", "blue") + "b5" + end + Table(false) + "R000" + Row("radio", "") +
             "z1" + Row("radio", "") + "z2" + Row("radio", "") + "z3" + end + Table(false) +
             ThirdQuestionText() + Row("checkbox", "green") + "c2" + Row("checkbox", "green") +
             "c0" + Row("checkbox", "green") + "cm" + end + Table(false) + "Bare" + end));
}

TEST_F(QuestionListTest, TypeFourTicksRightAnswersAboveZero) {
    // The checkbox rows have a blank before their input.
    const auto box = [](bool ticked) {
        return "<tr><td width=\"10\" bgcolor=\"green\" valign=\"top\"> <input type=\"checkbox\"" +
               std::string(ticked ? " checked " : "") + "><td bgcolor=\"green\" width=\"100%\">";
    };
    const std::string end = "</table><p>\n";
    EXPECT_EQ(
        ListFixture(4),
        Page(Table(false, "yellow") + "R155" + Row("radio", "blue") + "a1" +
             Row("radio", "blue", true) + "a5" + Row("radio", "blue") + "b5" + end + Table(false) +
             "R000" + Row("radio", "") + "z1" + Row("radio", "") + "z2" + Row("radio", "") + "z3" +
             end + Table(false) + ThirdQuestionText() + box(true) + "c2" + box(false) + "c0" +
             box(false) + "cm" + end + Table(false) + "Bare" + end));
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
    QuestionListWriter(source, "/opt/ardo/ardo").WriteQuestionList(out, "type=2");
    EXPECT_EQ(out.str(),
              "<body><TABLE border=\"0\" width=\"100%\">\n<tr>\n<td colspan=\"2\">Q"
              "<tr><td width=\"10\" valign=\"top\"><input type=\"checkbox\" checked>"
              "<td width=\"100%\">yes</table><p>\n</body>\r\n");
    EXPECT_EQ(source.AskedCount, 1);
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
