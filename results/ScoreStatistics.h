#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace ardo {

// What one question gave in one result, for the statistics: whole points, as a test
// scores them, so that a class's every score is held in little room. No member has a
// default, so that a vector of a class's scores grows by copying its bytes at once.
struct ItemScore {
    int item;  // the question's place among the test's questions, from 0
    int points;
    int maxPoints;
};

// The figures of a test over its results. A figure that is not defined for these results
// (too few of them, no spread, different questions) is empty.
struct TestStatistics {
    int count = 0;
    std::optional<double> standardDeviation;  // of the percentages, over count - 1
    // Whether every result was asked the same questions.
    bool sameQuestions = true;
    // The coefficient of internal consistency (Cronbach's alpha), in percent: how far the
    // questions measure one thing. Defined only where every result was asked the same two
    // or more questions and the totals differ.
    std::optional<double> alpha;
    // The share of the spread of scores that is chance, in percent: 100·√(1 − alpha/100).
    std::optional<double> errorRatio;
    // The chance part of one percentage, in percentage points: errorRatio·SD/100.
    std::optional<double> standardError;
};

// The figures of one question over the results that were asked it.
struct ItemStatistics {
    int asked = 0;
    std::optional<double> facility;           // the mean share of its points, in percent
    std::optional<double> standardDeviation;  // of that share, in percent, over asked - 1
    // The correlation, in percent, of the question's share with the percentage the same
    // pupil got on the other questions asked: high when those who do well on the rest do
    // well here.
    std::optional<double> discriminationIndex;
    // That correlation's covariance against the most it could be for these scores, in
    // percent.
    std::optional<double> discriminativeEfficiency;
};

// Statistics of a test's results from what each question gave each result. Each question
// is weighed over the results that were asked it: a question a pupil was not asked is no
// part of that pupil's figures for it, and that pupil's rest of the test is the questions
// the pupil was asked. Figures of the test as a whole that need every result to be asked
// the same questions are given only where they were.
class ScoreStatistics {
public:
    // percents holds each result's percentage; scores the questions of all the results one
    // after the other, those of result r ending at ends[r]; itemCount the number of
    // questions.
    ScoreStatistics(std::span<const double> percents, std::span<const std::size_t> ends,
                    std::span<const ItemScore> scores, std::size_t itemCount);

    TestStatistics Test() const;
    // By item.
    std::vector<ItemStatistics> Items() const;

private:
    std::span<const ItemScore> ScoresOf(std::size_t result) const;
    bool EveryResultAskedTheSame() const;
    // Needs every result asked the same questions.
    std::optional<double> Alpha() const;

    std::span<const double> m_percents;
    std::span<const std::size_t> m_ends;
    std::span<const ItemScore> m_scores;
    std::size_t m_itemCount = 0;
};

}  // namespace ardo
