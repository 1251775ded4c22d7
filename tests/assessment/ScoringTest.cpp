#include "assessment/Scoring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assessment/SubmittedFields.h"
#include "documents/TestSource.h"

namespace ardo {
namespace {

ScoredResult Score(std::string_view markup, const std::string& query) {
    TestSource source;
    source.LoadMarkup(markup);
    return Scoring(source).Score(SubmittedFields(query));
}

std::vector<int> Scores(const ScoredQuestion& question) {
    std::vector<int> scores;
    for (const ScoredAnswer& answer : question.answers) scores.push_back(answer.score);
    return scores;
}

std::vector<int> Ticks(const ScoredQuestion& question) {
    std::vector<int> ticks;
    for (const ScoredAnswer& answer : question.answers) ticks.push_back(answer.tick);
    return ticks;
}

// A skipped division, then a one-choice question (1, 3, -2), a skipped question and a
// multiple-choice question (0, 1, 1, -1); two marks.
constexpr std::string_view kTest =
    "<html><mark score=\"50%\"><b>good</b></mark><mark score=\"100%\">best</mark><body>"
    "<division skip><question>gone<answer score=\"9\">x</division>"
    "<division><question>Radio?<answer score=\"1\">one<answer score=\"3\">three"
    "<answer score=\"-2\">minus<question skip>s<answer score=\"7\">y"
    "<question type=\"checkbox\">Boxes?<answer score=\"0\">zero<answer score=\"1\">a"
    "<answer score=\"1\">b<answer score=\"-1\">bad</division></body></html>";

TEST(ScoringTest, EachAskedQuestionCarriesWhatEveryViewOfTheResultNeeds) {
    // The page asked both questions; it numbers the checkbox question 2, the test 2 too
    // (the skipped question takes no ordinal).
    const ScoredResult result =
        Score(kTest, "file=t.q&name=Ann&log=log.htm&res=r.htm&1=1&2=2&Q1=2&Q2A2=1&Q2A4=1");
    EXPECT_EQ(result.testPath, "t.q");
    EXPECT_EQ(result.name, "Ann");
    EXPECT_EQ(result.log, "log.htm");
    EXPECT_EQ(result.res, "r.htm");
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.maximum, 5);
    EXPECT_EQ(result.achieved, 3);
    ASSERT_EQ(result.questions.size(), 2u);

    const ScoredQuestion& radio = result.questions[0];
    EXPECT_EQ(radio.number, 1);
    EXPECT_EQ(radio.ordinal, 1);
    EXPECT_EQ(radio.kind, AnswerKind::OneChoice);
    EXPECT_EQ(radio.maximum, 3);
    EXPECT_EQ(radio.achieved, 3);
    EXPECT_EQ(radio.ticked, 2);
    EXPECT_EQ(radio.tickedAnswers, "2");
    EXPECT_EQ(Scores(radio), (std::vector<int>{1, 3, -2}));

    const ScoredQuestion& boxes = result.questions[1];
    EXPECT_EQ(boxes.number, 2);
    EXPECT_EQ(boxes.ordinal, 2);
    EXPECT_EQ(boxes.kind, AnswerKind::Choices);
    EXPECT_EQ(boxes.maximum, 2);
    EXPECT_EQ(boxes.achieved, 0);
    EXPECT_EQ(boxes.tickedAnswers, "2,4");
    EXPECT_EQ(Scores(boxes), (std::vector<int>{0, 1, 1, -1}));
    EXPECT_EQ(Ticks(boxes), (std::vector<int>{0, 1, 0, 1}));

    // 3 of 5 reaches 50%, not 100%.
    EXPECT_TRUE(result.markReached);
    EXPECT_TRUE(result.markHasText);
    EXPECT_EQ(result.markText, "<b>good</b>");
    EXPECT_EQ(result.ShownMarkText(), "<b>good</b>");
    EXPECT_DOUBLE_EQ(result.Percent(), 60.0);
    const std::vector<QuestionOutcome> outcomes = result.Outcomes();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].points, 3);
    EXPECT_EQ(outcomes[1].number, 2);
    EXPECT_EQ(outcomes[1].answers, "2,4");
}

TEST(ScoringTest, AnOrdinalTheTestLacksEndsTheResultWithTheQuestionsBefore) {
    const ScoredResult result = Score(kTest, "1=1&Q1=2&2=9&Q2=1");
    EXPECT_FALSE(result.complete);
    ASSERT_EQ(result.questions.size(), 1u);
    EXPECT_EQ(result.achieved, 3);
    EXPECT_EQ(result.maximum, 3);
}

TEST(ScoringTest, AQuestionCutOffByTheEndOfTheTestIsNotAsked) {
    const ScoredResult result =
        Score("<body><question>Q<answer score=\"1\">a<question>R<answer score=\"2\">b",
              "1=1&2=2&Q1=1&Q2=1");
    EXPECT_TRUE(result.complete);
    ASSERT_EQ(result.questions.size(), 1u);
    EXPECT_EQ(result.questions[0].ordinal, 1);
    EXPECT_EQ(result.maximum, 1);
}

TEST(ScoringTest, AZeroMaximumOrAMarkWithoutItsEndShowsNoMark) {
    const ScoredResult zero = Score(kTest, "");
    EXPECT_EQ(zero.maximum, 0);
    EXPECT_EQ(zero.ShownMarkText(), "");
    EXPECT_DOUBLE_EQ(zero.Percent(), 0.0);

    const ScoredResult open =
        Score("<html><mark score=\"0\">unended<body><question>Q<answer score=\"1\">a</body></html>",
              "1=1&Q1=1");
    EXPECT_TRUE(open.markReached);
    EXPECT_FALSE(open.markHasText);
    EXPECT_EQ(open.ShownMarkText(), "");
}

// The mark's place counts the test's thresholds from the lowest up, whatever order the
// marks are written in and whether they are points or percentages of this maximum; marks
// of one threshold share a place, and no mark reached is place 0.
TEST(ScoringTest, TheMarksPlaceCountsThresholdsFromTheLowestUp) {
    // Written from the best down: 80 % (of 5 points: 4), 3 points, 50 % (2.5), 0, and a
    // second mark at 3 points.
    const std::string marks =
        "<mark score=\"80%\">5</mark><mark score=\"3\">4</mark><mark score=\"50%\">3</mark>"
        "<mark score=\"0\">2</mark><mark score=\"3\">4+</mark>";
    const std::string test = "<html>" + marks +
                             "<body><division><question>Q<answer score=\"5\">a<answer score=\"3\">b"
                             "<answer score=\"2\">c<answer score=\"-1\">d</division></body></html>";
    const struct {
        const char* answer;
        const char* mark;
        int place;
    } cases[] = {
        {"1", "5", 4},
        {"2", "4+", 3},
        {"3", "2", 1},
        {"4", "", 0},
    };
    for (const auto& c : cases) {
        const ScoredResult result = Score(test, std::string("1=1&Q1=") + c.answer);
        EXPECT_EQ(result.ShownMarkText(), c.mark) << c.answer;
        EXPECT_EQ(result.markPlace, c.place) << c.answer;
    }
}

}  // namespace
}  // namespace ardo
