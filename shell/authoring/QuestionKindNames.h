#pragma once

#include <QString>

#include <array>

#include "assessment/QuestionType.h"

namespace ardo {

// The six kinds of question in the order the editor offers them.
constexpr std::array<AnswerKind, 6> kQuestionKinds = {
    AnswerKind::OneChoice, AnswerKind::Choices, AnswerKind::Text,
    AnswerKind::Number,    AnswerKind::Order,   AnswerKind::Match,
};

// The kind's name as the teacher reads it: "Один ответ", "Несколько ответов", ...
QString QuestionKindName(AnswerKind kind);

// The kind's place in kQuestionKinds.
int QuestionKindIndex(AnswerKind kind);

}  // namespace ardo
