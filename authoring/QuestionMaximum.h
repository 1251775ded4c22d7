#pragma once

#include <span>

#include "assessment/QuestionType.h"

namespace ardo {

// What an answer adds to its question's maximum: its score, and for a match question
// whether the pupil pairs it (an answer without text of its own only offers its pair).
struct AnswerWorth {
    int score = 0;
    bool paired = true;
};

// The most a question of that kind can score, as the scoring counts it: the best answer's
// score for one choice and typed answers, the sum of the positive scores for several
// choices, the sum of the scores for an order and of the paired answers' for a match; 0
// without answers. Kept wide, since scores come from the file.
long long QuestionMaximum(AnswerKind kind, std::span<const AnswerWorth> answers);

}  // namespace ardo
