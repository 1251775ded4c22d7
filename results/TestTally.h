#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "results/AnswerCell.h"
#include "results/AnswerTally.h"
#include "results/IntText.h"
#include "results/ResultAnalysis.h"

namespace ardo {

// One test's finished results, gathered one at a time: of each, only what its summary and
// item analysis need (the percentage, the mark, whether each question gave full points),
// so that a long results file is analysed as it is read.
class TestTally {
public:
    void Add(double percent, std::string_view mark, const std::vector<QuestionOutcome>& questions);
    // The same with the questions as they stand where they were read.
    // The same with the questions as they stand where they were read.
    void AddViews(double percent, std::string_view mark, std::span<const QuestionView> questions);

    // The summary, its statistics among it.
    ResultSummary Summary() const;
    // Every question asked, by number; answerCounts, when given, holds the number of
    // answers of each question, so that an answer nobody ticked is seen even when it is the
    // question's last.
    std::vector<QuestionAnalysis> Questions(const std::map<int, int>* answerCounts) const;

    // Calls take(number) for each answer number of a cell such as "1,3", without allocating.
    template <typename Take>
    static void ForEachTicked(std::string_view answers, Take take) {
        // Typed answers, orders and matches tick no answer.
        if (AnswerCell::KindOf(answers) == AnswerCell::Kind::Choices) ForEachNumber(answers, take);
    }

private:
    // Calls take(number) for each number above 0 of a cell of ticked answers.
    template <typename Take>
    static void ForEachNumber(std::string_view answers, Take take) {
        const char* p = answers.data();
        const char* end = p + answers.size();
        while (p < end) {
            int number = 0;
            const auto result = ReadInt(p, end, number);
            if (result.ec == std::errc() && number > 0) take(number);
            p = result.ptr == p ? p + 1 : result.ptr;
            while (p < end && (*p == ',' || *p == ' ')) ++p;
        }
    }

    struct QuestionCount {
        int number = 0;
        int asked = 0;
        int right = 0;
        std::vector<int> ticks;  // [answer number - 1] -> how many ticked it
        AnswerTally others;      // the answers of the types that tick nothing
    };
    // Where asked and right of each question are counted over a part of the class.
    using GroupCounts = std::vector<std::pair<int, int>>;

    template <typename Outcomes>
    void AddResult(double percent, std::string_view mark, const Outcomes& questions);
    TestStatistics Statistics() const;
    // Whether the score gave the question's full points.
    static bool Right(const ItemScore& score) { return score.points >= score.maxPoints; }
    // The place of the mark in m_marks, made on its first sight.
    std::size_t MarkPlace(std::string_view mark);
    // The place of the question of that number in m_questions, made on its first sight.
    int SlotOf(int number) {
        const auto index = static_cast<std::size_t>(number);
        if (index < m_slotOfSmallNumber.size() && m_slotOfSmallNumber[index] >= 0) {
            return m_slotOfSmallNumber[index];
        }
        return NewSlotOf(number);
    }
    int NewSlotOf(int number);
    // The counts of the results ranked first to last (by their place in m_percents).
    GroupCounts CountGroup(const std::vector<std::size_t>& ranked, std::size_t first,
                           std::size_t last) const;

    std::vector<double> m_percents;       // by result, in the order added
    std::vector<std::size_t> m_askedEnd;  // by result: where its questions end in m_asked
    // What each question gave each result, one result after the other, as the statistics
    // take it; a question's item is its place in m_questions.
    std::vector<ItemScore> m_asked;
    static constexpr std::size_t kMarksLookedThrough = 8;
    std::vector<std::pair<std::string, int>> m_marks;       // in the order they first appear
    std::unordered_map<std::string, std::size_t> m_markAt;  // those after the first few
    std::vector<QuestionCount> m_questions;
    // Question numbers are small as a rule and find their slot by index; others by a map.
    std::vector<int> m_slotOfSmallNumber;  // -1: not seen yet
    std::unordered_map<int, int> m_slotOfOtherNumber;
    std::string m_markKey;  // reused for looking the marks up
};

}  // namespace ardo
