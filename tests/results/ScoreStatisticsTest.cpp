#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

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

namespace ardo {
namespace {

// The figures as their definitions give them, each sample held whole, summed in the order
// of the results and sorted for the most covariance: what ScoreStatistics must give to the
// last bit, however it gets there.
double PlainMean(const std::vector<double>& values) {
    double sum = 0;
    for (const double value : values) sum += value;
    return sum / static_cast<double>(values.size());
}

double PlainCovariance(const std::vector<double>& a, const std::vector<double>& b) {
    const double meanA = PlainMean(a), meanB = PlainMean(b);
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - meanA) * (b[i] - meanB);
    return sum / static_cast<double>(a.size() - 1);
}

ItemStatistics PlainItem(const std::vector<double>& percents, const std::vector<std::size_t>& ends,
                         const std::vector<ItemScore>& scores, int item) {
    ItemStatistics statistics;
    std::vector<double> shares, paired, rests;
    for (std::size_t r = 0, begin = 0; r < percents.size(); begin = ends[r++]) {
        double points = 0, maxPoints = 0;
        for (std::size_t s = begin; s < ends[r]; ++s) {
            points += scores[s].points;
            maxPoints += scores[s].maxPoints;
        }
        for (std::size_t s = begin; s < ends[r]; ++s) {
            if (scores[s].item != item) continue;
            ++statistics.asked;
            const double here = scores[s].points, most = scores[s].maxPoints;
            if (most > 0) {
                shares.push_back(here / most);
                if (maxPoints - most > 0) {
                    paired.push_back(here / most);
                    rests.push_back(100 * (points - here) / (maxPoints - most));
                }
            }
            break;  // a question named twice counts by its first place
        }
    }
    if (shares.empty()) return statistics;
    statistics.facility = 100 * PlainMean(shares);
    if (shares.size() < 2) return statistics;
    statistics.standardDeviation = 100 * std::sqrt(PlainCovariance(shares, shares));
    if (paired.size() < 2) return statistics;
    const double shareVariance = PlainCovariance(paired, paired);
    const double restVariance = PlainCovariance(rests, rests);
    if (shareVariance <= 1e-12 || restVariance <= 1e-12) return statistics;
    const double covariance = PlainCovariance(paired, rests);
    statistics.discriminationIndex = 100 * covariance / std::sqrt(shareVariance * restVariance);
    std::sort(paired.begin(), paired.end());
    std::sort(rests.begin(), rests.end());
    const double most = PlainCovariance(paired, rests);
    if (most > 1e-12) statistics.discriminativeEfficiency = 100 * covariance / most;
    return statistics;
}

std::optional<double> PlainAlpha(const std::vector<std::size_t>& ends,
                                 const std::vector<ItemScore>& scores, std::size_t itemCount) {
    std::vector<std::vector<double>> byItem(itemCount);
    std::vector<double> totals(ends.size(), 0);
    for (std::size_t r = 0, begin = 0; r < ends.size(); begin = ends[r++]) {
        for (std::size_t s = begin; s < ends[r]; ++s) {
            byItem[static_cast<std::size_t>(scores[s].item)].push_back(scores[s].points);
            totals[r] += scores[s].points;
        }
    }
    double itemVariances = 0;
    for (const auto& points : byItem) {
        if (!points.empty()) itemVariances += PlainCovariance(points, points);
    }
    const double p = static_cast<double>(ends[0]);
    return 100 * p / (p - 1) * (1 - itemVariances / PlainCovariance(totals, totals));
}

// A class of results drawn from a fixed sequence: each result asked each question with
// the given chance, of most points up to mostPoints, the points anywhere from 0 to them.
struct DrawnClass {
    std::vector<double> percents;
    std::vector<std::size_t> ends;
    std::vector<ItemScore> scores;
};

DrawnClass Draw(int results, int items, int mostPoints, int askedInTen) {
    DrawnClass drawn;
    unsigned state = 12345;
    const auto next = [&state](int below) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<unsigned>(below));
    };
    for (int r = 0; r < results; ++r) {
        int points = 0, maxPoints = 0;
        for (int item = 0; item < items; ++item) {
            if (next(10) >= askedInTen) continue;
            const int most = 1 + next(mostPoints);
            const int got = next(most + 1);
            drawn.scores.push_back({item, got, most});
            points += got;
            maxPoints += most;
        }
        drawn.percents.push_back(maxPoints > 0 ? 100.0 * points / maxPoints : 0);
        drawn.ends.push_back(drawn.scores.size());
    }
    return drawn;
}

void ExpectSameFigure(const std::optional<double>& got, const std::optional<double>& expected,
                      const char* figure, int item) {
    ASSERT_EQ(got.has_value(), expected.has_value()) << figure << ", question " << item;
    // Equal to the last bit: the figures are printed with ten digits.
    if (got) {
        EXPECT_EQ(*got, *expected) << figure << ", question " << item;
    }
}

TEST(ScoreStatisticsTest, FiguresOfLargeClassesAreTheirDefinitionsToTheLastBit) {
    const struct {
        const char* what;
        int results, items, mostPoints, askedInTen;
    } cases[] = {
        {"scores of few values, all asked all", 3000, 8, 3, 10},
        {"scores of many values, all asked all", 1500, 6, 400, 10},
        {"some asked a single question, some none", 800, 3, 2, 3},
        {"different draws of many values", 1200, 12, 60, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DrawnClass drawn = Draw(c.results, c.items, c.mostPoints, c.askedInTen);
        const auto itemCount = static_cast<std::size_t>(c.items);
        const ScoreStatistics statistics(drawn.percents, drawn.ends, drawn.scores, itemCount);
        const std::vector<ItemStatistics> items = statistics.Items();
        ASSERT_EQ(items.size(), itemCount);
        for (int item = 0; item < c.items; ++item) {
            const ItemStatistics expected =
                PlainItem(drawn.percents, drawn.ends, drawn.scores, item);
            const ItemStatistics& got = items[static_cast<std::size_t>(item)];
            EXPECT_EQ(got.asked, expected.asked) << item;
            ExpectSameFigure(got.facility, expected.facility, "facility", item);
            ExpectSameFigure(got.standardDeviation, expected.standardDeviation, "SD", item);
            ExpectSameFigure(got.discriminationIndex, expected.discriminationIndex, "index", item);
            ExpectSameFigure(got.discriminativeEfficiency, expected.discriminativeEfficiency,
                             "efficiency", item);
        }
        const TestStatistics test = statistics.Test();
        EXPECT_EQ(test.standardDeviation,
                  std::sqrt(PlainCovariance(drawn.percents, drawn.percents)));
        EXPECT_EQ(test.sameQuestions, c.askedInTen == 10);
        if (c.askedInTen == 10) {
            ExpectSameFigure(test.alpha, PlainAlpha(drawn.ends, drawn.scores, itemCount), "alpha",
                             -1);
        } else {
            EXPECT_FALSE(test.alpha);
        }
    }
}

}  // namespace
}  // namespace ardo
