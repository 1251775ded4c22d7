#include "results/ScoreStatistics.h"

#include <algorithm>
#include <cmath>

namespace ardo {

namespace {

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double value : values) sum += value;
    return sum / static_cast<double>(values.size());
}

// The sample covariance, over n - 1; the two hold at least two values each, as many.
double Covariance(const std::vector<double>& a, const std::vector<double>& b) {
    const double meanA = Mean(a);
    const double meanB = Mean(b);
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - meanA) * (b[i] - meanB);
    return sum / static_cast<double>(a.size() - 1);
}

double Variance(const std::vector<double>& values) {
    return Covariance(values, values);
}

// Whether a spread is there at all: sums of shares and percentages that should cancel
// leave rounding behind.
bool Spread(double variance) {
    return variance > 1e-12;
}

// What the results asked a question gave, in the order of the results.
class ItemSamples {
public:
    // One result's score of the question, with the result's total points and most points.
    void Add(const ItemScore& here, double points, double maxPoints) {
        ++m_asked;
        if (here.maxPoints <= 0) return;
        const double share = here.points / here.maxPoints;
        m_shares.push_back(share);
        const double restMax = maxPoints - here.maxPoints;
        if (restMax <= 0) return;
        m_paired.push_back(share);
        m_rests.push_back(100 * (points - here.points) / restMax);
    }

    // The question's figures; leaves the samples reordered.
    ItemStatistics Statistics() {
        ItemStatistics statistics;
        statistics.asked = m_asked;
        if (m_shares.empty()) return statistics;
        statistics.facility = 100 * Mean(m_shares);
        if (m_shares.size() < 2) return statistics;
        statistics.standardDeviation = 100 * std::sqrt(Variance(m_shares));
        if (m_paired.size() < 2) return statistics;
        const double shareVariance = Variance(m_paired);
        const double restVariance = Variance(m_rests);
        if (!Spread(shareVariance) || !Spread(restVariance)) return statistics;
        const double covariance = Covariance(m_paired, m_rests);
        statistics.discriminationIndex = 100 * covariance / std::sqrt(shareVariance * restVariance);
        // The most the covariance can be: the shares and the rests paired in the same order.
        std::sort(m_paired.begin(), m_paired.end());
        std::sort(m_rests.begin(), m_rests.end());
        const double most = Covariance(m_paired, m_rests);
        if (Spread(most)) statistics.discriminativeEfficiency = 100 * covariance / most;
        return statistics;
    }

private:
    int m_asked = 0;
    std::vector<double> m_shares;  // of results asked it whose points are out of more than 0
    std::vector<double> m_paired, m_rests;  // of those with other questions worth points
};

}  // namespace

ScoreStatistics::ScoreStatistics(std::span<const double> percents,
                                 std::span<const std::size_t> ends,
                                 std::span<const ItemScore> scores, std::size_t itemCount)
    : m_percents(percents), m_ends(ends), m_scores(scores), m_itemCount(itemCount) {}

std::span<const ItemScore> ScoreStatistics::ScoresOf(std::size_t result) const {
    const std::size_t begin = result == 0 ? 0 : m_ends[result - 1];
    return m_scores.subspan(begin, m_ends[result] - begin);
}

TestStatistics ScoreStatistics::Test() const {
    TestStatistics test;
    test.count = static_cast<int>(m_percents.size());
    test.sameQuestions = EveryResultAskedTheSame();
    if (m_percents.size() >= 2) {
        const std::vector<double> percents(m_percents.begin(), m_percents.end());
        test.standardDeviation = std::sqrt(Variance(percents));
    }
    test.alpha = Alpha();
    if (test.alpha) {
        test.errorRatio = 100 * std::sqrt(std::max(0.0, 1 - *test.alpha / 100));
        if (test.standardDeviation) {
            test.standardError = *test.errorRatio * *test.standardDeviation / 100;
        }
    }
    return test;
}

bool ScoreStatistics::EveryResultAskedTheSame() const {
    if (m_percents.empty()) return true;
    std::vector<char> first(m_itemCount, 0);
    for (const ItemScore& score : ScoresOf(0)) first[static_cast<std::size_t>(score.item)] = 1;
    const auto firstCount = ScoresOf(0).size();
    for (std::size_t r = 1; r < m_percents.size(); ++r) {
        const auto scores = ScoresOf(r);
        if (scores.size() != firstCount) return false;
        for (const ItemScore& score : scores) {
            if (!first[static_cast<std::size_t>(score.item)]) return false;
        }
    }
    return true;
}

std::optional<double> ScoreStatistics::Alpha() const {
    const std::size_t results = m_percents.size();
    if (results < 2 || !EveryResultAskedTheSame()) return std::nullopt;
    const std::size_t asked = ScoresOf(0).size();
    if (asked < 2) return std::nullopt;
    std::vector<std::vector<double>> byItem(m_itemCount);
    std::vector<double> totals(results, 0);
    for (std::size_t r = 0; r < results; ++r) {
        for (const ItemScore& score : ScoresOf(r)) {
            byItem[static_cast<std::size_t>(score.item)].push_back(score.points);
            totals[r] += score.points;
        }
    }
    const double totalVariance = Variance(totals);
    if (!Spread(totalVariance)) return std::nullopt;
    double itemVariances = 0;
    for (const auto& points : byItem) {
        if (!points.empty()) itemVariances += Variance(points);
    }
    const double p = static_cast<double>(asked);
    return 100 * p / (p - 1) * (1 - itemVariances / totalVariance);
}

std::vector<ItemStatistics> ScoreStatistics::Items() const {
    // One pass over the results gathers every question's samples, each result's totals
    // worked out once: a pass per question, each looking for it in every result, grew with
    // the square of the questions.
    std::vector<ItemSamples> samples(m_itemCount);
    constexpr std::size_t kNotSeen = static_cast<std::size_t>(-1);
    std::vector<std::size_t> seenIn(m_itemCount, kNotSeen);  // the last result that had it
    for (std::size_t r = 0; r < m_percents.size(); ++r) {
        const auto scores = ScoresOf(r);
        double points = 0, maxPoints = 0;
        for (const ItemScore& score : scores) {
            points += score.points;
            maxPoints += score.maxPoints;
        }
        for (const ItemScore& here : scores) {
            const auto item = static_cast<std::size_t>(here.item);
            // A question that a result names twice counts once, by its first place; a
            // place beyond the test's questions is no question of it.
            if (item >= m_itemCount || seenIn[item] == r) continue;
            seenIn[item] = r;
            samples[item].Add(here, points, maxPoints);
        }
    }
    std::vector<ItemStatistics> items;
    items.reserve(m_itemCount);
    for (ItemSamples& item : samples) items.push_back(item.Statistics());
    return items;
}

}  // namespace ardo
