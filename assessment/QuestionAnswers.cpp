#include "assessment/QuestionAnswers.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "assessment/TypedAnswer.h"

namespace ardo {

std::vector<AnswerSpan> QuestionAnswers(const TestSource& source, int q, int& end) {
    std::vector<AnswerSpan> answers;
    end = -1;
    for (int p = source.NextTagStart(q); p != -1; p = source.NextTagStart(p)) {
        const int kind = source.TagKind(p);
        if (kind == kTagDivision || kind == kTagDivisionEnd || kind == kTagQuestion) {
            end = p;
            break;
        }
        if (kind != kTagAnswer) continue;
        if (!answers.empty()) answers.back().stop = p;
        answers.push_back({p, source.TagEnd(p), -1});
    }
    if (!answers.empty()) answers.back().stop = end;
    return answers;
}

bool IsPairedAnswer(const TestSource& source, const AnswerSpan& answer) {
    if (answer.stop == -1) return false;
    return !NormalisedAnswerText(source.Slice(answer.textStart, answer.stop)).empty();
}

std::vector<std::string> MatchPairs(const TestSource& source,
                                    const std::vector<AnswerSpan>& answers) {
    std::vector<std::string> pairs;
    for (const AnswerSpan& answer : answers) {
        if (!source.FindAttribute(answer.position, "match")) continue;
        std::string pair = source.AttributeValue(answer.position, "match");
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) {
            pairs.push_back(std::move(pair));
        }
    }
    return pairs;
}

std::vector<std::size_t> ShuffledOrder(std::size_t n) {
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    for (std::size_t i = n; i > 1; --i) {
        const std::size_t j = static_cast<std::size_t>(std::rand()) % i;
        std::swap(order[i - 1], order[j]);
    }
    return order;
}

}  // namespace ardo
