#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "assessment/Clock.h"
#include "assessment/QuestionType.h"
#include "assessment/Scoring.h"
#include "assessment/SubmittedFields.h"
#include "assessment/TestPageWriter.h"
#include "assessment/TypedAnswer.h"
#include "documents/TestSource.h"
#include "results/AnswerCell.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

ScoredResult Score(std::string_view markup, const std::string& query) {
    TestSource source;
    source.LoadMarkup(markup);
    return Scoring(source).Score(SubmittedFields(query));
}

std::string PageOf(std::string_view markup) {
    TestSource source;
    source.LoadMarkup(markup);
    std::ostringstream page;
    TestPageWriter(source, "/opt/ardo/ardo").WriteTestPage(page, "action=StartTest&name=A");
    return page.str();
}

std::string Cp(std::string_view utf8) {
    return Utf8ToCp1251(utf8);
}

TEST(QuestionTypesTest, TypeValuesBeyondTheKnownOnesStayOneChoice) {
    struct Case {
        std::string_view type;
        AnswerKind kind;
    } cases[] = {
        {"checkbox", AnswerKind::Choices},  {"CheckBox", AnswerKind::Choices},
        {"text", AnswerKind::Text},         {"TEXT", AnswerKind::Text},
        {"number", AnswerKind::Number},     {"Order", AnswerKind::Order},
        {"match", AnswerKind::Match},       {"radio", AnswerKind::OneChoice},
        {"chekbox", AnswerKind::OneChoice}, {"txt", AnswerKind::OneChoice},
        {"", AnswerKind::OneChoice},        {"text ", AnswerKind::OneChoice},
    };
    for (const Case& c : cases) EXPECT_EQ(AnswerKindOfType(c.type), c.kind) << c.type;
}

TEST(QuestionTypesTest, TypedTextMatchesAsATeacherMeansIt) {
    struct Case {
        std::string_view typed;
        std::string_view accepted;
        bool matches;
    } cases[] = {
        {"Париж", "Париж", true},
        {"  париж  ", "ПАРИЖ", true},            // ends trimmed, Cyrillic case folded
        {"Лев   Толстой", "лев толстой", true},  // a run of blanks is one blank
        {"ёлка", "елка", true},                  // ё read as е, both ways
        {"ЕЛКА", "Ёлка", true},
        {"Пари", "Париж", false},
        {"Парижанка", "Париж*", true},  // "*" is any run of characters
        {"Париж", "Париж*", true},      // none included
        {"ампер", "*пер", true},
        {"ампер", "*пер*е", false},
        {"a&b=c+d%e#f", "A&amp;B=C+D%E#F", true},  // the answer is HTML, the typed text is not
        {"x", "<b>X</b>", true},
        {"&#8730;2", "&#8730;2", true},  // outside Windows-1251: a reference in both
        {"", "*", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            TextMatches(NormalisedTypedText(Cp(c.typed)), NormalisedAnswerText(Cp(c.accepted))),
            c.matches)
            << c.typed << " / " << c.accepted;
    }
}

TEST(QuestionTypesTest, TypedNumbersReadWithCommaOrPointAndNothingElse) {
    struct Case {
        std::string_view text;
        std::optional<double> value;
    } cases[] = {
        {"3,5", 3.5}, {" 3.5 ", 3.5}, {"-0,25", -0.25}, {"+7", 7.0}, {"12", 12.0},
        {",5", 0.5},  {"3,5,1", {}},  {"3 5", {}},      {"", {}},    {"1e3", {}},
        {"abc", {}},  {"-", {}},      {"0x10", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadTypedNumber(c.text), c.value) << c.text;
    EXPECT_TRUE(NumberMatches(3.45, 3.5, 0.05));  // a bound belongs to the range
    EXPECT_TRUE(NumberMatches(0.3, 0.1 + 0.2, 0));
    EXPECT_FALSE(NumberMatches(3.44, 3.5, 0.05));
    EXPECT_TRUE(NumberMatches(3.6, 3.5, -0.1));  // a negative tolerance reads as its size
}

constexpr std::string_view kTyped =
    "<html><body><division inquire=\"2\">"
    "<question type=\"text\">Capital?<answer score=\"2\">Paris<answer score=\"1\">Par*"
    "<answer score=\"-1\">London"
    "<question type=\"number\">Half of 7?<answer score=\"3\" tolerance=\"0,05\">3,5"
    "<answer score=\"1\" tolerance=\"1\">3</division></body></html>";

TEST(QuestionTypesTest, TypedAnswersScoreTheBestAnswerTheyMatch) {
    struct Case {
        std::string text;
        std::string number;
        int achieved;
    } cases[] = {
        {"paris", "3.5", 5},   // the best answer each: 2 + 3
        {"Parma", "3,46", 4},  // only "Par*" (1), and 3,46 within 0,05 of 3,5 (3)
        {"London", "2,2", 0},  // -1 and 1: within 1 of 3
        {"Rome", "10", 0},     // nothing matches: 0, not the lowest score
        {"", "", 0},           // nothing typed: not answered
    };
    for (const Case& c : cases) {
        const ScoredResult result = Score(kTyped, "1=1&2=2&Q1T=" + c.text + "&Q2T=" + c.number);
        ASSERT_EQ(result.questions.size(), 2u);
        EXPECT_EQ(result.maximum, 5);  // the highest answer score of each
        EXPECT_EQ(result.achieved, c.achieved) << c.text << " " << c.number;
        EXPECT_EQ(result.questions[0].typed, c.text);
        EXPECT_EQ(result.questions[0].tickedAnswers, c.text.empty() ? "" : "=" + c.text);
    }
}

constexpr std::string_view kOrderAndMatch =
    "<html><body><division inquire=\"2\">"
    "<question type=\"order\">Order?<answer score=\"1\">one<answer score=\"2\">two"
    "<answer score=\"3\">three"
    "<question type=\"match\">Pairs?<answer score=\"1\" match=\"Rome\">Italy"
    "<answer score=\"2\" match=\"Madrid\">Spain<answer match=\"Lisbon\"></division></body></html>";

// The query of a page on which the pupil put the order's answers where places says
// (by answer text) and chose the pairs pairs says; the page's slots in any order.
std::string OrderAndMatchQuery(const std::vector<std::pair<std::string, int>>& places,
                               const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string query = "1=1&2=2";
    int s = 0;
    for (const auto& [text, place] : places) {
        ++s;
        query += "&Q1I" + std::to_string(s) + "=" + AnswerToken(text);
        query += "&Q1P" + std::to_string(s) + "=" + (place ? std::to_string(place) : "");
    }
    s = 0;
    for (const auto& [left, right] : pairs) {
        ++s;
        query += "&Q2I" + std::to_string(s) + "=" + AnswerToken(left);
        query += "&Q2M" + std::to_string(s) + "=" + (right.empty() ? "" : AnswerToken(right));
    }
    return query;
}

TEST(QuestionTypesTest, OrderAndMatchScoreEachAnswerInItsPlaceOrWithItsPair) {
    struct Case {
        std::vector<std::pair<std::string, int>> places;
        std::vector<std::pair<std::string, std::string>> pairs;
        int order;
        int match;
        std::string orderCell;
        std::string matchCell;
    } cases[] = {
        {{{"three", 3}, {"one", 1}, {"two", 2}},
         {{"Spain", "Madrid"}, {"Italy", "Rome"}},
         6,
         3,
         ">1+,2+,3+",
         "~1+,2+"},
        {{{"two", 1}, {"one", 2}, {"three", 3}},
         {{"Italy", "Lisbon"}, {"Spain", "Madrid"}},
         3,
         2,
         ">2,1,3+",
         "~3,2+"},
        {{{"one", 0}, {"two", 0}, {"three", 0}},
         {{"Italy", ""}, {"Spain", ""}},
         0,
         0,
         ">0,0,0",
         "~0,0"},
        {{}, {}, 0, 0, ">0,0,0", "~0,0"},  // a request without the fields
    };
    for (const Case& c : cases) {
        const ScoredResult result = Score(kOrderAndMatch, OrderAndMatchQuery(c.places, c.pairs));
        ASSERT_EQ(result.questions.size(), 2u);
        EXPECT_EQ(result.questions[0].maximum, 6);  // the sum of the answer scores
        EXPECT_EQ(result.questions[1].maximum, 3);  // the distractor answers nothing
        EXPECT_EQ(result.questions[0].achieved, c.order);
        EXPECT_EQ(result.questions[1].achieved, c.match);
        EXPECT_EQ(result.questions[0].tickedAnswers, c.orderCell);
        EXPECT_EQ(result.questions[1].tickedAnswers, c.matchCell);
    }
}

TEST(QuestionTypesTest, ResultsCarryTypedAnswersWholeAndEscaped) {
    // A typed answer with the characters the cell and the request use, and one outside
    // Windows-1251 as the engine sends it.
    const ScoredResult result =
        Score(kTyped, "1=1&Q1T=" + std::string("a]b%25c;d%20") + "%26%238730%3B" + "&2=0");
    ASSERT_EQ(result.questions.size(), 1u);
    const std::string cell = result.questions[0].tickedAnswers;
    EXPECT_EQ(cell, "=a%5Db%25c;d √");
    EXPECT_EQ(AnswerCell::KindOf(cell), AnswerCell::Kind::Typed);
    EXPECT_EQ(AnswerCell::TypedText(cell), "a]b%c;d √");
    EXPECT_EQ(cell.find(']'), std::string::npos);

    const std::vector<AnswerCell::Placed> placed = AnswerCell::PlacedAnswers(">3,2+,0");
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].given, 3);
    EXPECT_FALSE(placed[0].right);
    EXPECT_EQ(placed[1].given, 2);
    EXPECT_TRUE(placed[1].right);
    EXPECT_EQ(placed[2].given, 0);
    EXPECT_EQ(AnswerCell::KindOf("1,3"), AnswerCell::Kind::Choices);
}

TEST(QuestionTypesTest, ThePageGivesNoAnswerAway) {
    const std::string page = PageOf(
        "<html><body><division inquire=\"4\">"
        "<question type=\"text\">Capital?<answer score=\"2\">Paris"
        "<question type=\"number\">Half?<answer score=\"3\" tolerance=\"0,05\">3,5"
        "<question type=\"order\">Order?<answer score=\"1\">alpha<answer score=\"1\">beta"
        "<question type=\"match\">Pairs?<answer score=\"1\" match=\"Rome\">Italy"
        "</division></body></html>");
    EXPECT_EQ(page.find("Paris"), std::string::npos);
    EXPECT_EQ(page.find("3,5"), std::string::npos);
    EXPECT_EQ(page.find("0,05"), std::string::npos);
    EXPECT_EQ(page.find("score"), std::string::npos);
    // The order's answers are shown, named by tokens, never by their place in the test.
    EXPECT_NE(page.find("alpha"), std::string::npos);
    EXPECT_NE(page.find(AnswerToken("alpha")), std::string::npos);
    EXPECT_EQ(page.find("value=\"Q3A"), std::string::npos);
    // Each input has a label a screen reader names it by.
    EXPECT_NE(page.find("<label for=\"IQ1T\">"), std::string::npos);
    EXPECT_NE(page.find("<label for=\"IQ3P1\">"), std::string::npos);
    EXPECT_NE(page.find("<label for=\"IQ4M1\">"), std::string::npos);
}

TEST(QuestionTypesTest, TheOrderShownIsDrawnAfreshForEachSitting) {
    std::string markup = "<html><body><division><question type=\"order\">Order?";
    for (int i = 0; i < 8; ++i) markup += "<answer score=\"1\">item" + std::to_string(i);
    markup += "</division></body></html>";
    const auto shownOrder = [&](long long time) {
        Clock::SetFixedTime(time);
        const std::string page = PageOf(markup);
        std::string order;
        for (std::size_t at = page.find("item"); at != std::string::npos;
             at = page.find("item", at + 1)) {
            order += page[at + 4];
        }
        return order;
    };
    const std::string first = shownOrder(1000);
    EXPECT_EQ(first.size(), 8u);
    bool differs = false;
    for (long long t = 1001; t < 1010 && !differs; ++t) differs = shownOrder(t) != first;
    Clock::SetFixedTime(std::nullopt);
    EXPECT_TRUE(differs);
}

TEST(QuestionTypesTest, KeyboardAnsweringLeavesTheBlurOut) {
    const std::string markup =
        "<html><body><division><question>One?<answer score=\"1\">a"
        "</division><division><question type=\"checkbox\">Some?<answer score=\"1\">b"
        "</division></body></html>";
    TestSource source;
    source.LoadMarkup(markup);
    std::ostringstream byDefault;
    TestPageWriter(source, "/p").WriteTestPage(byDefault, "action=StartTest");
    EXPECT_NE(byDefault.str().find("onfocus=\"blur();\" type=\"radio\""), std::string::npos);
    TestPageWriter keyboard(source, "/p");
    keyboard.SetKeyboardAnswering(true);
    std::ostringstream byKeyboard;
    keyboard.WriteTestPage(byKeyboard, "action=StartTest");
    EXPECT_EQ(byKeyboard.str().find("blur"), std::string::npos);
    EXPECT_NE(byKeyboard.str().find("<INPUT type=\"radio\" name=\"Q1\""), std::string::npos);
    EXPECT_NE(byKeyboard.str().find("<INPUT type=\"checkbox\" name=\"Q2A1\""), std::string::npos);
}

}  // namespace
}  // namespace ardo
