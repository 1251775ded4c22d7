#include <gtest/gtest.h>

#include "results/ResultAnalysis.h"
#include "results/ScoreStatistics.h"

namespace ardo {
namespace {

constexpr double kDigits = 1e-6;

ResultEvent Result(const std::vector<QuestionOutcome>& questions) {
    ResultEvent event;
    event.kind = ResultEvent::Kind::Finished;
    event.testTitle = "Дроби";
    event.testFile = "/share/fractions.q";
    for (const QuestionOutcome& question : questions) {
        event.points += question.points;
        event.maxPoints += question.maxPoints;
    }
    event.percent = event.points * 100.0 / event.maxPoints;
    event.questions = questions;
    return event;
}

// A class of ten on four questions worth 1, 1, 2 and 1 point, every pupil asked all four.
// The figures were worked out apart from this code, in Python with its statistics module
// (sample variances over n − 1, as the formulas of a quiz statistics report have them):
//   percentages 100 80 80 60 60 40 20 20 20 0: mean 48, median 50, SD 32.930904
//   alpha = 100·4/3·(1 − ΣV(question points)/V(total points)) = 59.016393,
//   error ratio = 100·√(1 − 0.59016393) = 64.018440, standard error = 64.018440·32.930904
//   /100 = 21.081851;
//   per question, the share of its points x, the rest of the test X = the percentage on
//   the other questions, discrimination index = 100·r(x, X), efficiency = 100·cov(x, X)
//   over cov(sorted x, sorted X).
std::vector<ResultEvent> ClassOfTen() {
    const int points[10][4] = {{1, 1, 2, 1}, {1, 1, 2, 0}, {1, 0, 2, 1}, {1, 1, 1, 0},
                               {1, 0, 1, 1}, {0, 1, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0},
                               {1, 0, 0, 0}, {0, 0, 0, 0}};
    const int most[4] = {1, 1, 2, 1};
    std::vector<ResultEvent> events;
    for (const auto& pupil : points) {
        std::vector<QuestionOutcome> questions;
        for (int q = 0; q < 4; ++q) questions.push_back({q + 1, pupil[q], most[q], ""});
        events.push_back(Result(questions));
    }
    return events;
}

struct ExpectedItem {
    int asked;
    double facility, deviation, discrimination, efficiency;
};

void ExpectItems(const TestAnalysis& test, const std::vector<ExpectedItem>& expected) {
    ASSERT_EQ(test.questions.size(), expected.size());
    for (std::size_t q = 0; q < expected.size(); ++q) {
        const ItemStatistics& item = test.questions[q].statistics;
        EXPECT_EQ(item.asked, expected[q].asked) << q;
        ASSERT_TRUE(item.facility && item.standardDeviation && item.discriminationIndex &&
                    item.discriminativeEfficiency)
            << q;
        EXPECT_NEAR(*item.facility, expected[q].facility, kDigits) << q;
        EXPECT_NEAR(*item.standardDeviation, expected[q].deviation, kDigits) << q;
        EXPECT_NEAR(*item.discriminationIndex, expected[q].discrimination, kDigits) << q;
        EXPECT_NEAR(*item.discriminativeEfficiency, expected[q].efficiency, kDigits) << q;
    }
}

TEST(ScoreStatisticsTest, ClassWorkedOutByHand) {
    const auto tests = ResultAnalysis::AnalyseTests(ClassOfTen());
    ASSERT_EQ(tests.size(), 1u);
    const TestAnalysis& test = tests[0];
    EXPECT_DOUBLE_EQ(test.summary.meanPercent, 48);
    EXPECT_DOUBLE_EQ(test.summary.medianPercent, 50);
    const TestStatistics& s = test.summary.statistics;
    EXPECT_EQ(s.count, 10);
    EXPECT_TRUE(s.sameQuestions);
    ASSERT_TRUE(s.standardDeviation && s.alpha && s.errorRatio && s.standardError);
    EXPECT_NEAR(*s.standardDeviation, 32.930904, kDigits);
    EXPECT_NEAR(*s.alpha, 59.016393, kDigits);
    EXPECT_NEAR(*s.errorRatio, 64.018440, kDigits);
    EXPECT_NEAR(*s.standardError, 21.081851, kDigits);
    ExpectItems(test, {{10, 70, 48.304589, 34.062017, 41.176471},
                       {10, 50, 52.704628, 6.917145, 7.692308},
                       {10, 45, 43.779752, 82.126150, 100},
                       {10, 30, 48.304589, 45.322177, 57.446809}});
    for (const QuestionAnalysis& question : test.questions) EXPECT_TRUE(question.enoughToFlag());
}

// Eight pupils given different draws: the first three were not asked question 4, the next
// two not question 1. Each question is weighed over those asked it, each pupil's rest of
// the test being the percentage on the other questions that pupil was asked (worked out
// in Python as above); alpha and what follows from it need one set of questions for all.
TEST(ScoreStatisticsTest, DifferentDrawsWeighEachQuestionOverThoseAskedIt) {
    const std::vector<ResultEvent> events = {
        Result({{1, 1, 1, ""}, {2, 1, 1, ""}, {3, 2, 2, ""}}),
        Result({{1, 1, 1, ""}, {2, 0, 1, ""}, {3, 1, 2, ""}}),
        Result({{1, 0, 1, ""}, {2, 0, 1, ""}, {3, 0, 2, ""}}),
        Result({{2, 1, 1, ""}, {3, 2, 2, ""}, {4, 1, 1, ""}}),
        Result({{2, 0, 1, ""}, {3, 1, 2, ""}, {4, 1, 1, ""}}),
        Result({{1, 1, 1, ""}, {2, 1, 1, ""}, {3, 2, 2, ""}, {4, 1, 1, ""}}),
        Result({{1, 1, 1, ""}, {2, 0, 1, ""}, {3, 0, 2, ""}, {4, 0, 1, ""}}),
        Result({{1, 0, 1, ""}, {2, 1, 1, ""}, {3, 1, 2, ""}, {4, 0, 1, ""}}),
    };
    const auto tests = ResultAnalysis::AnalyseTests(events);
    ASSERT_EQ(tests.size(), 1u);
    const TestStatistics& s = tests[0].summary.statistics;
    EXPECT_FALSE(s.sameQuestions);
    EXPECT_TRUE(s.standardDeviation);
    EXPECT_FALSE(s.alpha || s.errorRatio || s.standardError);
    ExpectItems(tests[0], {{6, 66.666667, 51.639778, 38.052120, 47.058824},
                           {8, 50, 53.452248, 56.343617, 66.666667},
                           {8, 56.25, 41.726148, 94.356420, 100},
                           {5, 60, 54.772256, 61.056014, 74.358974}});
    for (const QuestionAnalysis& question : tests[0].questions) {
        EXPECT_FALSE(question.enoughToFlag());
    }
}

// A result that names a question twice is weighed by its first score of it, and a score of
// a place beyond the test's questions belongs to none of them (and does not end the run).
TEST(ScoreStatisticsTest, RepeatedAndStrayPlacesInAResult) {
    const std::vector<double> percents = {50, 0, 100};
    const std::vector<ItemScore> scores = {{0, 1, 1},
                                           {0, 0, 1},
                                           {7, 1, 1},   // result 0
                                           {0, 0, 1},   // result 1
                                           {0, 1, 1}};  // result 2
    const std::vector<std::size_t> ends = {3, 4, 5};
    const std::vector<ItemStatistics> items = ScoreStatistics(percents, ends, scores, 1).Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].asked, 3);
    ASSERT_TRUE(items[0].facility);
    EXPECT_NEAR(*items[0].facility, 100.0 * 2 / 3, kDigits);
}

// A figure is given only where it is defined: one result has no spread, a question all
// got right has no correlation, a test of one question no rest and no alpha.
TEST(ScoreStatisticsTest, UndefinedFiguresAreLeftOut) {
    const auto one = ResultAnalysis::AnalyseTests({Result({{1, 1, 1, ""}, {2, 0, 1, ""}})});
    EXPECT_FALSE(one[0].summary.statistics.standardDeviation);
    EXPECT_FALSE(one[0].summary.statistics.alpha);
    ASSERT_TRUE(one[0].questions[0].statistics.facility);
    EXPECT_DOUBLE_EQ(*one[0].questions[0].statistics.facility, 100);
    EXPECT_FALSE(one[0].questions[0].statistics.standardDeviation);

    const auto allRight = ResultAnalysis::AnalyseTests({Result({{1, 1, 1, ""}, {2, 0, 1, ""}}),
                                                        Result({{1, 1, 1, ""}, {2, 1, 1, ""}}),
                                                        Result({{1, 1, 1, ""}, {2, 1, 1, ""}})});
    const ItemStatistics& first = allRight[0].questions[0].statistics;
    ASSERT_TRUE(first.standardDeviation);
    EXPECT_DOUBLE_EQ(*first.standardDeviation, 0);
    EXPECT_FALSE(first.discriminationIndex || first.discriminativeEfficiency);
    EXPECT_TRUE(allRight[0].summary.statistics.sameQuestions);

    const auto single = ResultAnalysis::AnalyseTests(
        {Result({{1, 1, 1, ""}}), Result({{1, 0, 1, ""}}), Result({{1, 1, 1, ""}})});
    EXPECT_FALSE(single[0].summary.statistics.alpha);
    EXPECT_TRUE(single[0].questions[0].statistics.standardDeviation);
    EXPECT_FALSE(single[0].questions[0].statistics.discriminationIndex);
}

}  // namespace
}  // namespace ardo
