#include "results/TestTally.h"

#include "results/ScoreStatistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ardo {

namespace {

// The share of a class that makes its upper and its lower group.
constexpr double kGroupShare = 0.27;
// Answers numbered beyond this are no answers a test can have; they are not counted.
constexpr int kMostAnswers = 1000;
// Question numbers below this find their counts by index.
constexpr int kSmallNumbers = 4096;

double Share(int part, int whole) {
    return whole > 0 ? static_cast<double>(part) / whole : 0;
}

}  // namespace

void TestTally::Add(double percent, std::string_view mark,
                    const std::vector<QuestionOutcome>& questions) {
    AddResult(percent, mark, questions);
}

void TestTally::AddViews(double percent, std::string_view mark,
                         std::span<const QuestionView> questions) {
    AddResult(percent, mark, questions);
}

template <typename Outcomes>
void TestTally::AddResult(double percent, std::string_view mark, const Outcomes& questions) {
    m_percents.push_back(percent);
    ++m_marks[MarkPlace(mark)].second;

    for (const auto& question : questions) {
        const int slot = SlotOf(question.number);
        QuestionCount& count = m_questions[static_cast<std::size_t>(slot)];
        const bool right = question.points >= question.maxPoints;
        ++count.asked;
        if (right) ++count.right;
        if (AnswerCell::KindOf(question.answers) == AnswerCell::Kind::Choices) {
            ForEachNumber(question.answers, [&count](int answer) {
                if (answer > kMostAnswers) return;
                if (static_cast<int>(count.ticks.size()) < answer) count.ticks.resize(answer);
                ++count.ticks[answer - 1];
            });
        } else {
            count.others.Add(question.answers, right);
        }
        m_asked.push_back({slot, question.points, question.maxPoints});
    }
    m_askedEnd.push_back(m_asked.size());
}

std::size_t TestTally::MarkPlace(std::string_view mark) {
    // A test gives a handful of marks: the first few are looked through, which is quicker
    // than looking them up, and only the marks after them are kept in the map.
    const std::size_t lookedThrough = std::min(m_marks.size(), kMarksLookedThrough);
    for (std::size_t place = 0; place < lookedThrough; ++place) {
        if (m_marks[place].first == mark) return place;
    }
    if (m_marks.size() < kMarksLookedThrough) {
        m_marks.emplace_back(mark, 0);
        return m_marks.size() - 1;
    }
    m_markKey.assign(mark);
    const auto [found, added] = m_markAt.try_emplace(m_markKey, m_marks.size());
    if (added) m_marks.emplace_back(m_markKey, 0);
    return found->second;
}

int TestTally::NewSlotOf(int number) {
    const int next = static_cast<int>(m_questions.size());
    int* slot = nullptr;
    if (number >= 0 && number < kSmallNumbers) {
        const auto index = static_cast<std::size_t>(number);
        if (index >= m_slotOfSmallNumber.size()) m_slotOfSmallNumber.resize(index + 1, -1);
        slot = &m_slotOfSmallNumber[index];
        if (*slot == -1) *slot = next;
    } else {
        slot = &m_slotOfOtherNumber.try_emplace(number, next).first->second;
    }
    if (*slot == next) m_questions.push_back({number, 0, 0, {}, {}});
    return *slot;
}

TestStatistics TestTally::Statistics() const {
    return ScoreStatistics(m_percents, m_askedEnd, m_asked, m_questions.size()).Test();
}

ResultSummary TestTally::Summary() const {
    ResultSummary summary;
    summary.count = static_cast<int>(m_percents.size());
    summary.marks = m_marks;
    summary.statistics = Statistics();
    if (m_percents.empty()) return summary;
    double sum = 0;
    for (const double percent : m_percents) sum += percent;
    summary.meanPercent = sum / static_cast<double>(m_percents.size());
    std::vector<double> percents = m_percents;
    const std::size_t middle = percents.size() / 2;
    std::nth_element(percents.begin(), percents.begin() + middle, percents.end());
    summary.medianPercent = percents[middle];
    if (percents.size() % 2 == 0) {
        const double below = *std::max_element(percents.begin(), percents.begin() + middle);
        summary.medianPercent = (below + summary.medianPercent) / 2;
    }
    return summary;
}

TestTally::GroupCounts TestTally::CountGroup(const std::vector<std::size_t>& ranked,
                                             std::size_t first, std::size_t last) const {
    GroupCounts counts(m_questions.size());
    for (std::size_t r = first; r < last; ++r) {
        const std::size_t result = ranked[r];
        const std::size_t begin = result == 0 ? 0 : m_askedEnd[result - 1];
        for (std::size_t a = begin; a < m_askedEnd[result]; ++a) {
            auto& [asked, right] = counts[static_cast<std::size_t>(m_asked[a].item)];
            ++asked;
            if (Right(m_asked[a])) ++right;
        }
    }
    return counts;
}

std::vector<QuestionAnalysis> TestTally::Questions(const std::map<int, int>* answerCounts) const {
    // The upper and lower groups by total; a class of one has no such groups.
    std::vector<std::size_t> ranked(m_percents.size());
    std::iota(ranked.begin(), ranked.end(), 0);
    std::stable_sort(ranked.begin(), ranked.end(), [this](std::size_t a, std::size_t b) {
        return m_percents[a] > m_percents[b];
    });
    const std::size_t groupSize =
        ranked.size() < 2
            ? 0
            : std::max<std::size_t>(
                  1, static_cast<std::size_t>(std::lround(kGroupShare * ranked.size())));
    const GroupCounts upper = CountGroup(ranked, 0, groupSize);
    const GroupCounts lower = CountGroup(ranked, ranked.size() - groupSize, ranked.size());

    std::vector<std::size_t> byNumber(m_questions.size());
    std::iota(byNumber.begin(), byNumber.end(), 0);
    std::sort(byNumber.begin(), byNumber.end(), [this](std::size_t a, std::size_t b) {
        return m_questions[a].number < m_questions[b].number;
    });
    const std::vector<ItemStatistics> statistics =
        ScoreStatistics(m_percents, m_askedEnd, m_asked, m_questions.size()).Items();
    std::vector<QuestionAnalysis> questions;
    questions.reserve(m_questions.size());
    for (const std::size_t slot : byNumber) {
        const QuestionCount& count = m_questions[slot];
        QuestionAnalysis question;
        question.number = count.number;
        question.asked = count.asked;
        question.right = count.right;
        question.difficulty = Share(count.right, count.asked);
        question.statistics = statistics[slot];
        question.typedAnswers = count.others.TypedAnswers();
        question.placedShares = count.others.PlacedShares();
        if (groupSize > 0) {
            question.discrimination = Share(upper[slot].second, upper[slot].first) -
                                      Share(lower[slot].second, lower[slot].first);
        }
        int answerCount = static_cast<int>(count.ticks.size());
        if (answerCounts != nullptr) {
            const auto known = answerCounts->find(count.number);
            if (known != answerCounts->end()) answerCount = std::max(answerCount, known->second);
        }
        for (int answer = 1; answer <= answerCount; ++answer) {
            AnswerShare share;
            share.answer = answer;
            share.tickedBy =
                answer <= static_cast<int>(count.ticks.size()) ? count.ticks[answer - 1] : 0;
            share.share = Share(share.tickedBy, count.asked);
            question.answers.push_back(share);
        }
        questions.push_back(std::move(question));
    }
    return questions;
}

}  // namespace ardo
