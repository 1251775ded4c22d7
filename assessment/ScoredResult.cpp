#include "assessment/ScoredResult.h"

namespace ardo {

double ScoredResult::Percent() const {
    return maximum != 0 ? static_cast<double>(achieved) * 100 / static_cast<double>(maximum) : 0;
}

std::string ScoredResult::ShownMarkText() const {
    if (maximum == 0 || !markReached || !markHasText) return std::string();
    return markText;
}

std::vector<QuestionOutcome> ScoredResult::Outcomes() const {
    std::vector<QuestionOutcome> outcomes;
    outcomes.reserve(questions.size());
    for (const ScoredQuestion& question : questions) {
        outcomes.push_back(
            {question.ordinal, question.achieved, question.maximum, question.tickedAnswers});
    }
    return outcomes;
}

}  // namespace ardo
