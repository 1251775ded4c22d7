#include "results/AnswerTally.h"

#include <algorithm>

#include "results/AnswerCell.h"

namespace ardo {

void AnswerTally::Add(std::string_view cell, bool right) {
    switch (AnswerCell::KindOf(cell)) {
        case AnswerCell::Kind::Choices:
            return;
        case AnswerCell::Kind::Typed: {
            Typed& typed = m_typed[AnswerCell::TypedText(cell)];
            ++typed.count;
            if (right) ++typed.right;
            return;
        }
        case AnswerCell::Kind::Order:
        case AnswerCell::Kind::Match: {
            const std::vector<AnswerCell::Placed> answers = AnswerCell::PlacedAnswers(cell);
            if (m_placed.size() < answers.size()) m_placed.resize(answers.size());
            for (std::size_t i = 0; i < answers.size(); ++i) {
                ++m_placed[i].first;
                if (answers[i].right) ++m_placed[i].second;
            }
            return;
        }
    }
}

std::vector<TypedAnswerCount> AnswerTally::TypedAnswers() const {
    std::vector<TypedAnswerCount> answers;
    answers.reserve(m_typed.size());
    for (const auto& [text, typed] : m_typed) {
        // The same text scores the same against one test; should the test have changed
        // between results, the text counts as right only where it always was.
        answers.push_back({text, typed.count, typed.right == typed.count});
    }
    std::sort(answers.begin(), answers.end(),
              [](const TypedAnswerCount& a, const TypedAnswerCount& b) {
                  if (a.right != b.right) return !a.right;
                  if (a.count != b.count) return a.count > b.count;
                  return a.text < b.text;
              });
    return answers;
}

std::vector<PlacedShare> AnswerTally::PlacedShares() const {
    std::vector<PlacedShare> shares;
    for (std::size_t i = 0; i < m_placed.size(); ++i) {
        const auto [asked, right] = m_placed[i];
        shares.push_back({static_cast<int>(i) + 1, asked, right,
                          asked > 0 ? static_cast<double>(right) / asked : 0});
    }
    return shares;
}

}  // namespace ardo
