#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "results/AnswerCell.h"
#include "results/ResultAnalysis.h"

namespace ardo {
namespace {

ResultEvent Result(const std::string& test, const std::string& mark,
                   std::vector<QuestionOutcome> questions) {
    ResultEvent event;
    event.kind = ResultEvent::Kind::Finished;
    event.testTitle = test;
    event.testFile = "/share/" + test + ".q";
    event.mark = mark;
    for (const QuestionOutcome& question : questions) {
        event.points += question.points;
        event.maxPoints += question.maxPoints;
    }
    event.percent = event.points * 100.0 / event.maxPoints;
    event.questions = std::move(questions);
    return event;
}

// A class of six on test T (questions 1 and 2 worth 1 point, question 3 worth 2; F was not
// asked question 3), and two on test U. The figures below are worked out by hand.
std::vector<ResultEvent> SmallClass() {
    return {
        Result("T", "5", {{1, 1, 1, "1"}, {2, 1, 1, "2"}, {3, 2, 2, "1,3"}}),  // A 100 %
        Result("T", "4", {{1, 1, 1, "1"}, {2, 0, 1, "1"}, {3, 2, 2, "1,3"}}),  // B 75 %
        Result("T", "3", {{1, 1, 1, "1"}, {2, 0, 1, "3"}, {3, 1, 2, "1"}}),    // C 50 %
        Result("T", "3", {{1, 1, 1, "1"}, {2, 1, 1, "2"}, {3, 0, 2, ""}}),     // D 50 %
        Result("U", "зачёт", {{1, 1, 1, "2"}, {2, 0, 1, "1"}}),
        Result("T", "2", {{1, 1, 1, "1"}, {2, 0, 1, "1"}, {3, -1, 2, "2"}}),  // E 0 %
        Result("T", "3", {{1, 0, 1, "2"}, {2, 1, 1, "2"}}),                   // F 50 %
        Result("U", "зачёт", {{1, 1, 1, "2"}, {2, 0, 1, ""}}),
    };
}

TEST(ResultAnalysisTest, SummaryAndItemAnalysisOfASmallClass) {
    std::vector<ResultEvent> events = SmallClass();
    ResultEvent started = events[0];
    started.kind = ResultEvent::Kind::Started;  // a start is no result
    events.push_back(started);
    const auto tests = ResultAnalysis::AnalyseTests(events, {{"/share/T.q", {{3, 4}}}});
    ASSERT_EQ(tests.size(), 2u);

    const TestAnalysis& t = tests[0];
    EXPECT_EQ(t.testTitle, "T");
    EXPECT_EQ(t.summary.count, 6);
    EXPECT_DOUBLE_EQ(t.summary.meanPercent, 325.0 / 6);
    EXPECT_DOUBLE_EQ(t.summary.medianPercent, 50);
    EXPECT_EQ(t.summary.marks,
              (std::vector<std::pair<std::string, int>>{{"5", 1}, {"4", 1}, {"3", 3}, {"2", 1}}));

    // Upper 27 % of six is two (A, B), lower two (F, E).
    ASSERT_EQ(t.questions.size(), 3u);
    const struct {
        int asked;
        double difficulty;
        double discrimination;
        std::vector<int> tickedBy;
    } expected[] = {
        {6, 5.0 / 6, 1 - 0.5, {5, 1}},
        {6, 0.5, 0.5 - 0.5, {2, 3, 1}},
        {5, 0.4, 1 - 0, {3, 1, 2, 0}},  // four answers, the fourth ticked by nobody
    };
    for (std::size_t q = 0; q < 3; ++q) {
        const QuestionAnalysis& question = t.questions[q];
        EXPECT_EQ(question.number, static_cast<int>(q + 1));
        EXPECT_EQ(question.asked, expected[q].asked) << q;
        EXPECT_DOUBLE_EQ(question.difficulty, expected[q].difficulty) << q;
        EXPECT_DOUBLE_EQ(question.discrimination, expected[q].discrimination) << q;
        std::vector<int> tickedBy;
        for (const AnswerShare& answer : question.answers) {
            tickedBy.push_back(answer.tickedBy);
            EXPECT_DOUBLE_EQ(answer.share, static_cast<double>(answer.tickedBy) / question.asked);
        }
        EXPECT_EQ(tickedBy, expected[q].tickedBy) << q;
        EXPECT_FALSE(question.nobodyRight() || question.everybodyRight()) << q;
    }
    EXPECT_TRUE(t.questions[2].answers[3].nobodyTicked());

    const TestAnalysis& u = tests[1];
    EXPECT_EQ(u.summary.count, 2);
    EXPECT_DOUBLE_EQ(u.summary.medianPercent, 50);
    ASSERT_EQ(u.questions.size(), 2u);
    EXPECT_TRUE(u.questions[0].everybodyRight());
    EXPECT_TRUE(u.questions[1].nobodyRight());
    // Answer 1 of question 1 was ticked by nobody: the range runs up to the highest ticked.
    ASSERT_EQ(u.questions[0].answers.size(), 2u);
    EXPECT_TRUE(u.questions[0].answers[0].nobodyTicked());
}

TEST(ResultAnalysisTest, MedianOfOddAndEvenCountsAndOfNone) {
    std::vector<ResultEvent> events = SmallClass();
    std::vector<const ResultEvent*> three = {&events[0], &events[2], &events[5]};  // 100, 50, 0
    EXPECT_DOUBLE_EQ(ResultAnalysis::Summarize(three).medianPercent, 50);
    std::vector<const ResultEvent*> two = {&events[0], &events[1]};  // 100, 75
    EXPECT_DOUBLE_EQ(ResultAnalysis::Summarize(two).medianPercent, 87.5);
    const ResultSummary none = ResultAnalysis::Summarize({});
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.meanPercent, 0);
    // A class of one has no upper and lower groups to compare.
    const auto alone = ResultAnalysis::AnalyseTests({events[0]});
    EXPECT_EQ(alone[0].questions[0].discrimination, 0);
}

// A summary's marks follow the test's order; a mark the test no longer gives goes last,
// the others keeping theirs.
TEST(ResultAnalysisTest, MarksInTheTestsOrder) {
    std::vector<std::pair<std::string, int>> marks = {
        {"5", 3}, {"старая", 1}, {"3", 2}, {"4", 4}, {"зачёт", 1}};
    ResultAnalysis::PutMarksInOrder(marks, {"2", "3", "4", "5"});
    EXPECT_EQ(marks, (std::vector<std::pair<std::string, int>>{
                         {"3", 2}, {"4", 4}, {"5", 3}, {"старая", 1}, {"зачёт", 1}}));
}

// A file of many tests and marks, their results mixed: each test is one group however
// many there are (the same title from another folder is the same test, the same file
// under another title another), and each mark counted in the order it first came.
TEST(ResultAnalysisTest, ManyTestsAndMarksEachCountedOnce) {
    constexpr int kTests = 20;
    constexpr int kMarks = 15;
    ResultAnalysis analysis;
    for (int row = 0; row < 2000; ++row) {
        const int test = row * 7 % kTests;
        const std::string title = "Тест " + std::to_string(test);
        const int round = row / kTests;  // each test once a round
        const std::string folder = round % 2 == 0 ? "/srv/a/" : "/home/b/";
        const std::string file = folder + "t" + std::to_string(test) + ".q";
        const std::string mark = "оценка " + std::to_string(round % kMarks);
        analysis.Add(title, file, row % 101, mark, {{1, row % 2, 1, "1"}});
        if (round % 10 == 0) analysis.Add(title + "!", file, 50, "", {});
    }
    const std::vector<TestAnalysis> tests = analysis.Tests();
    ASSERT_EQ(tests.size(), 2u * kTests);
    for (const TestAnalysis& test : tests) {
        const bool renamed = test.testTitle.ends_with('!');
        EXPECT_EQ(test.summary.count, renamed ? 10 : 100) << test.testTitle;
        int counted = 0;
        for (const auto& [mark, count] : test.summary.marks) counted += count;
        EXPECT_EQ(counted, test.summary.count) << test.testTitle;
        if (renamed) continue;
        ASSERT_EQ(test.summary.marks.size(), static_cast<std::size_t>(kMarks)) << test.testTitle;
        for (int m = 0; m < kMarks; ++m) {
            EXPECT_EQ(test.summary.marks[m].first, "оценка " + std::to_string(m));
        }
        ASSERT_EQ(test.questions.size(), 1u);
        EXPECT_EQ(test.questions[0].asked, 100);
    }
    EXPECT_EQ(tests[0].testTitle, "Тест 0");
    EXPECT_EQ(tests[0].testFile, "/srv/a/t0.q");
    EXPECT_EQ(tests[1].testTitle, "Тест 0!");
    EXPECT_EQ(tests[2].testTitle, "Тест 7");
}

TEST(ResultAnalysisTest, TickedAnswersReadLikeTheCellsTheyComeFrom) {
    EXPECT_EQ(ResultAnalysis::TickedAnswers("1,3"), (std::vector<int>{1, 3}));
    EXPECT_EQ(ResultAnalysis::TickedAnswers(" 2 , 4 "), (std::vector<int>{2, 4}));
    EXPECT_EQ(ResultAnalysis::TickedAnswers(""), std::vector<int>());
    EXPECT_EQ(ResultAnalysis::TickedAnswers("x,0,-1,5"), (std::vector<int>{5}));
}

// A text question's typed answers with how many typed each, the wrong first; an order's
// and a match's share right per answer, from the cells alone.
TEST(ResultAnalysisTest, TypedOrderedAndMatchedAnswersFromTheirCells) {
    const std::string paris = AnswerCell::Typed("Париж");
    const std::string lyon = AnswerCell::Typed("Лион");
    const std::string percent = AnswerCell::Typed("50%]");  // escaped in its cell
    std::vector<ResultEvent> events = {
        Result("G", "", {{1, 1, 1, paris}, {2, 3, 3, ">1+,2+,3+"}, {3, 1, 2, "~2+,1,0"}}),
        Result("G", "", {{1, 1, 1, paris}, {2, 1, 3, ">2,1,3+"}, {3, 2, 2, "~2+,3+,0"}}),
        Result("G", "", {{1, 0, 1, lyon}, {2, 0, 3, ">0,0,0"}, {3, 0, 2, "~0,0,0"}}),
        Result("G", "", {{1, 0, 1, percent}, {2, 1, 3, ">1+,3,2"}}),
        Result("G", "", {{1, 0, 1, lyon}}),
        Result("G", "", {{1, 0, 1, AnswerCell::Typed("")}}),
    };
    const auto tests = ResultAnalysis::AnalyseTests(events);
    ASSERT_EQ(tests.size(), 1u);
    const auto& questions = tests[0].questions;
    ASSERT_EQ(questions.size(), 3u);

    std::vector<std::tuple<std::string, int, bool>> typed;
    for (const TypedAnswerCount& answer : questions[0].typedAnswers) {
        typed.emplace_back(answer.text, answer.count, answer.right);
    }
    EXPECT_EQ(typed,
              (std::vector<std::tuple<std::string, int, bool>>{
                  {"Лион", 2, false}, {"", 1, false}, {"50%]", 1, false}, {"Париж", 2, true}}));
    EXPECT_TRUE(questions[0].answers.empty());  // nothing ticked
    EXPECT_TRUE(questions[0].placedShares.empty());

    std::vector<std::pair<int, int>> order;
    for (const PlacedShare& share : questions[1].placedShares) {
        order.emplace_back(share.asked, share.right);
        EXPECT_DOUBLE_EQ(share.share, static_cast<double>(share.right) / share.asked);
    }
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{4, 2}, {4, 1}, {4, 2}}));
    std::vector<int> matched;
    for (const PlacedShare& share : questions[2].placedShares) matched.push_back(share.right);
    EXPECT_EQ(matched, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(questions[2].placedShares[0].answer, 1);
    EXPECT_EQ(questions[2].placedShares[2].asked, 3);
    EXPECT_TRUE(questions[2].typedAnswers.empty());
}

// Every figure of the analyses, written out in full.
std::string Described(const std::vector<TestAnalysis>& tests) {
    std::string text;
    const auto number = [&text](double value) {
        char written[32];
        std::snprintf(written, sizeof written, "%.17g ", value);
        text += written;
    };
    const auto optional = [&](const std::optional<double>& value) {
        if (value) {
            number(*value);
        } else {
            text += "- ";
        }
    };
    for (const TestAnalysis& test : tests) {
        text += test.key + ' ' + test.testFile + ' ';
        number(test.summary.count);
        number(test.summary.meanPercent);
        number(test.summary.medianPercent);
        for (const auto& [mark, count] : test.summary.marks) text += mark + std::to_string(count);
        const TestStatistics& figures = test.summary.statistics;
        for (const auto& figure : {figures.standardDeviation, figures.alpha, figures.errorRatio,
                                   figures.standardError}) {
            optional(figure);
        }
        for (const QuestionAnalysis& question : test.questions) {
            text += "\n";
            for (const double figure :
                 {double(question.number), double(question.asked), double(question.right),
                  question.difficulty, question.discrimination}) {
                number(figure);
            }
            for (const AnswerShare& share : question.answers) number(share.share);
            for (const TypedAnswerCount& typed : question.typedAnswers) text += typed.text;
            for (const PlacedShare& placed : question.placedShares) number(placed.share);
            const ItemStatistics& item = question.statistics;
            for (const auto& figure : {item.facility, item.standardDeviation,
                                       item.discriminationIndex, item.discriminativeEfficiency}) {
                optional(figure);
            }
        }
        text += "\n\n";
    }
    return text;
}

// Results added with their questions as views of the text they were read from are
// analysed as the same results added whole.
TEST(ResultAnalysisTest, ResultsAddedAsViewsAnalyseAsTheSameResults) {
    std::vector<ResultEvent> events = SmallClass();
    events.push_back(Result(
        "G", "",
        {{1, 1, 1, AnswerCell::Typed("Париж")}, {2, 3, 3, ">1+,2+,3+"}, {3, 1, 2, "~2+,1,0"}}));
    events.push_back(Result("G", "", {{1, 0, 1, AnswerCell::Typed("Лион")}, {2, 1, 3, ">2,1,3+"}}));
    ResultAnalysis whole;
    ResultAnalysis viewed;
    std::vector<QuestionView> views;
    for (const ResultEvent& event : events) {
        whole.Add(event.testTitle, event.testFile, event.percent, event.mark, event.questions);
        views.clear();
        for (const QuestionOutcome& question : event.questions) {
            views.push_back(
                {question.number, question.points, question.maxPoints, question.answers});
        }
        viewed.AddViews(event.testTitle, event.testFile, event.percent, event.mark, views);
    }
    const std::map<std::string, std::map<int, int>> answerCounts = {{"/share/T.q", {{3, 4}}}};
    const std::string expected = Described(whole.Tests(answerCounts));
    EXPECT_NE(expected.find("Париж"), std::string::npos);
    EXPECT_EQ(Described(viewed.Tests(answerCounts)), expected);
}

}  // namespace
}  // namespace ardo
