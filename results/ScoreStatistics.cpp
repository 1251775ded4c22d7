#include "results/ScoreStatistics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace ardo {

namespace {

// Every sum below adds its values one by one in the order the samples hold them, as the
// figures have always been worked out, so that they come out the same to the last bit;
// sums that do not depend on each other are made in one loop, side by side.

double Mean(std::span<const double> values) {
    double sum = 0;
    for (const double value : values) sum += value;
    return sum / static_cast<double>(values.size());
}

// The sample variance, over n - 1, of two or more values of that mean.
double Variance(std::span<const double> values, double mean) {
    double sum = 0;
    for (const double value : values) sum += (value - mean) * (value - mean);
    return sum / static_cast<double>(values.size() - 1);
}

double Variance(std::span<const double> values) {
    return Variance(values, Mean(values));
}

// The sample variances of two samples of as many values, two or more, and their
// covariance, over n - 1.
struct Spreads {
    double varianceA = 0;
    double varianceB = 0;
    double covariance = 0;
};

Spreads SpreadsOf(std::span<const double> a, double meanA, std::span<const double> b,
                  double meanB) {
    double aa = 0, bb = 0, ab = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double da = a[i] - meanA;
        const double db = b[i] - meanB;
        aa += da * da;
        bb += db * db;
        ab += da * db;
    }
    const auto n = static_cast<double>(a.size() - 1);
    return {aa / n, bb / n, ab / n};
}

// Whether a spread is there at all: sums of shares and percentages that should cancel
// leave rounding behind.
bool Spread(double variance) {
    return variance > 1e-12;
}

// A sample in ascending order as runs of one value each: the value and how many times it
// stands there.
using Runs = std::vector<std::pair<double, std::size_t>>;

// Puts samples in ascending order. A class's shares of a question and its percentages on
// the rest of a test take few values, however large the class: those are counted, and only
// the values told apart are sorted. A sample of many values is sorted as it stands.
class AscendingOrder {
public:
    Runs Of(std::span<const double> values) {
        Runs runs;
        if (!Count(values, runs)) return SortedRuns(values);
        std::sort(runs.begin(), runs.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return runs;
    }

private:
    static constexpr int kSlotBits = 10;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    static constexpr std::size_t kMostValues = kSlots / 4;

    struct Slot {
        std::uint64_t bits = 0;
        std::size_t count = 0;  // 0 while the slot is free
    };

    // The values told apart by their bits, each with its count; false when there are too
    // many.
    bool Count(std::span<const double> values, Runs& runs) {
        bool few = true;
        for (const double value : values) {
            const auto bits = std::bit_cast<std::uint64_t>(value);
            std::size_t at = (bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits);
            while (m_slots[at].count != 0 && m_slots[at].bits != bits) at = (at + 1) % kSlots;
            Slot& slot = m_slots[at];
            if (slot.count == 0) {
                if (m_used.size() == kMostValues) {
                    few = false;
                    break;
                }
                slot.bits = bits;
                m_used.push_back(at);
            }
            ++slot.count;
        }
        for (const std::size_t at : m_used) {
            if (few) runs.emplace_back(std::bit_cast<double>(m_slots[at].bits), m_slots[at].count);
            m_slots[at] = {};
        }
        m_used.clear();
        return few;
    }

    static Runs SortedRuns(std::span<const double> values) {
        std::vector<double> sorted(values.begin(), values.end());
        std::sort(sorted.begin(), sorted.end());
        Runs runs;
        for (const double value : sorted) {
            if (runs.empty() || runs.back().first != value) runs.emplace_back(value, 0);
            ++runs.back().second;
        }
        return runs;
    }

    std::array<Slot, kSlots> m_slots{};
    std::vector<std::size_t> m_used;  // the slots taken, to be freed
};

// Calls take(valueOfA, valueOfB, times) along two samples of as many values in ascending
// order, a stretch at a time where both hold one value.
template <typename Take>
void AlongSide(const Runs& a, const Runs& b, Take take) {
    std::size_t ia = 0, ib = 0;
    std::size_t leftA = a.empty() ? 0 : a[0].second;
    std::size_t leftB = b.empty() ? 0 : b[0].second;
    while (ia < a.size() && ib < b.size()) {
        const std::size_t times = std::min(leftA, leftB);
        take(a[ia].first, b[ib].first, times);
        leftA -= times;
        leftB -= times;
        if (leftA == 0 && ++ia < a.size()) leftA = a[ia].second;
        if (leftB == 0 && ++ib < b.size()) leftB = b[ib].second;
    }
}

// The covariance of two samples of count values each, two or more, each in ascending
// order: the most a covariance of their values can be.
double SortedCovariance(const Runs& a, const Runs& b, std::size_t count) {
    double sumA = 0, sumB = 0;
    AlongSide(a, b, [&](double valueA, double valueB, std::size_t times) {
        for (std::size_t i = 0; i < times; ++i) {
            sumA += valueA;
            sumB += valueB;
        }
    });
    const auto n = static_cast<double>(count);
    const double meanA = sumA / n, meanB = sumB / n;
    double sum = 0;
    AlongSide(a, b, [&](double valueA, double valueB, std::size_t times) {
        const double product = (valueA - meanA) * (valueB - meanB);
        for (std::size_t i = 0; i < times; ++i) sum += product;
    });
    return sum / static_cast<double>(count - 1);
}

// Quotients of whole numbers, each pair of numbers divided once: the scores of a class come
// in few pairs, and a look is quicker than a division. A quotient is the double nearest
// the numbers' quotient, however it is come by: the same as dividing the numbers as
// doubles, which they are exactly.
class Quotients {
public:
    // The denominator is above 0.
    double Of(long long numerator, long long denominator) {
        const std::uint64_t mixed = static_cast<std::uint64_t>(numerator) * 0x9E3779B97F4A7C15ull ^
                                    static_cast<std::uint64_t>(denominator) * 0xC2B2AE3D27D4EB4Full;
        Entry& entry = m_entries[mixed >> (64 - kEntryBits)];
        if (entry.numerator != numerator || entry.denominator != denominator) {
            entry = {numerator, denominator,
                     static_cast<double>(numerator) / static_cast<double>(denominator)};
        }
        return entry.quotient;
    }

private:
    static constexpr int kEntryBits = 9;
    struct Entry {
        long long numerator = 0;
        long long denominator = 0;  // 0 in an entry not made yet, which no pair matches
        double quotient = 0;
    };
    std::array<Entry, std::size_t{1} << kEntryBits> m_entries{};
};

// What the results asked a question gave, in the order of the results.
class ItemSamples {
public:
    void Reserve(std::size_t count) {
        m_shares.reserve(count);
        m_rests.reserve(count);
    }

    // One result's score of the question, with the result's total points and most points.
    // The share of the question's points and the percentage on the rest of the test are
    // quotients of whole numbers.
    void Add(const ItemScore& here, long long points, long long maxPoints, Quotients& quotients) {
        ++m_asked;
        if (here.maxPoints <= 0) return;
        const double share = quotients.Of(here.points, here.maxPoints);
        m_shares.push_back(share);
        m_shareSum += share;
        const long long restMax = maxPoints - here.maxPoints;
        if (restMax <= 0) {
            // From here on the paired shares are fewer than the shares.
            if (!m_pairedApart) m_paired.assign(m_shares.begin(), m_shares.end() - 1);
            m_pairedApart = true;
            return;
        }
        if (m_pairedApart) m_paired.push_back(share);
        m_rests.push_back(quotients.Of(100 * (points - here.points), restMax));
        m_restSum += m_rests.back();
    }

    ItemStatistics Statistics(AscendingOrder& order) const {
        ItemStatistics statistics;
        statistics.asked = m_asked;
        if (m_shares.empty()) return statistics;
        const std::span<const double> shares = m_shares;
        const std::span<const double> paired = m_pairedApart ? m_paired : m_shares;
        const std::span<const double> rests = m_rests;
        const double shareMean = m_shareSum / static_cast<double>(shares.size());
        const double restMean = m_restSum / static_cast<double>(rests.size());
        statistics.facility = 100 * shareMean;
        if (shares.size() < 2) return statistics;
        Spreads spreads;
        if (m_pairedApart) {
            statistics.standardDeviation = 100 * std::sqrt(Variance(shares, shareMean));
            if (paired.size() < 2) return statistics;
            spreads = SpreadsOf(paired, Mean(paired), rests, restMean);
        } else {
            spreads = SpreadsOf(shares, shareMean, rests, restMean);
            statistics.standardDeviation = 100 * std::sqrt(spreads.varianceA);
        }
        if (!Spread(spreads.varianceA) || !Spread(spreads.varianceB)) return statistics;
        statistics.discriminationIndex =
            100 * spreads.covariance / std::sqrt(spreads.varianceA * spreads.varianceB);
        // The most the covariance can be: the shares and the rests paired in the same order.
        const double most = SortedCovariance(order.Of(paired), order.Of(rests), paired.size());
        if (Spread(most)) statistics.discriminativeEfficiency = 100 * spreads.covariance / most;
        return statistics;
    }

private:
    int m_asked = 0;
    std::vector<double> m_shares;  // of results asked it whose points are out of more than 0
    // Of those with other questions worth points: the shares (m_shares itself until a
    // result without such questions turns up) and the percentages on those questions.
    std::vector<double> m_paired, m_rests;
    bool m_pairedApart = false;
    // The sums of the shares and the rests, added as they come: the sums their means are.
    double m_shareSum = 0, m_restSum = 0;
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
    if (m_percents.size() >= 2) test.standardDeviation = std::sqrt(Variance(m_percents));
    if (test.sameQuestions) test.alpha = Alpha();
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
    for (const ItemScore& score : ScoresOf(0)) {
        // A place beyond the test's questions is no question of it.
        if (static_cast<std::size_t>(score.item) >= m_itemCount) return false;
        first[static_cast<std::size_t>(score.item)] = 1;
    }
    const auto firstCount = ScoresOf(0).size();
    for (std::size_t r = 1; r < m_percents.size(); ++r) {
        const auto scores = ScoresOf(r);
        if (scores.size() != firstCount) return false;
        for (const ItemScore& score : scores) {
            const auto item = static_cast<std::size_t>(score.item);
            if (item >= m_itemCount || !first[item]) return false;
        }
    }
    return true;
}

std::optional<double> ScoreStatistics::Alpha() const {
    const std::size_t results = m_percents.size();
    if (results < 2) return std::nullopt;
    const std::size_t asked = ScoresOf(0).size();
    if (asked < 2) return std::nullopt;
    // Each question's points over the results in their order, summed as they come and
    // then their squared distances from the mean, without holding them apart.
    std::vector<double> sums(m_itemCount, 0), squares(m_itemCount, 0);
    std::vector<std::size_t> counts(m_itemCount, 0);
    std::vector<double> totals(results, 0);
    for (std::size_t r = 0; r < results; ++r) {
        for (const ItemScore& score : ScoresOf(r)) {
            const auto item = static_cast<std::size_t>(score.item);
            sums[item] += score.points;
            ++counts[item];
            totals[r] += score.points;
        }
    }
    const double totalVariance = Variance(totals);
    if (!Spread(totalVariance)) return std::nullopt;
    std::vector<double> means(m_itemCount, 0);
    for (std::size_t item = 0; item < m_itemCount; ++item) {
        if (counts[item] > 0) means[item] = sums[item] / static_cast<double>(counts[item]);
    }
    for (const ItemScore& score : m_scores.first(m_ends[results - 1])) {
        const auto item = static_cast<std::size_t>(score.item);
        const double distance = score.points - means[item];
        squares[item] += distance * distance;
    }
    double itemVariances = 0;
    for (std::size_t item = 0; item < m_itemCount; ++item) {
        if (counts[item] > 0) {
            itemVariances += squares[item] / static_cast<double>(counts[item] - 1);
        }
    }
    const double p = static_cast<double>(asked);
    return 100 * p / (p - 1) * (1 - itemVariances / totalVariance);
}

std::vector<ItemStatistics> ScoreStatistics::Items() const {
    // One pass over the results gathers every question's samples, each result's totals
    // worked out once: a pass per question, each looking for it in every result, grew with
    // the square of the questions.
    std::vector<ItemSamples> samples(m_itemCount);
    // Room for the samples made at once: as many as the scores of each question, at most.
    std::vector<std::size_t> scoresOf(m_itemCount, 0);
    for (const ItemScore& score : m_scores) {
        const auto item = static_cast<std::size_t>(score.item);
        if (item < m_itemCount) ++scoresOf[item];
    }
    for (std::size_t item = 0; item < m_itemCount; ++item) samples[item].Reserve(scoresOf[item]);
    constexpr std::size_t kNotSeen = static_cast<std::size_t>(-1);
    std::vector<std::size_t> seenIn(m_itemCount, kNotSeen);  // the last result that had it
    Quotients quotients;
    for (std::size_t r = 0; r < m_percents.size(); ++r) {
        const auto scores = ScoresOf(r);
        long long points = 0, maxPoints = 0;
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
            samples[item].Add(here, points, maxPoints, quotients);
        }
    }
    std::vector<ItemStatistics> items;
    items.reserve(m_itemCount);
    AscendingOrder order;
    for (const ItemSamples& item : samples) items.push_back(item.Statistics(order));
    return items;
}

}  // namespace ardo
