#pragma once

#include <string_view>

#include "documents/TestSource.h"

namespace ardo {

// How an asked question takes its answers, and so how it is scored and reported.
enum class AnswerKind {
    OneChoice,  // radio buttons: the score of the answer ticked
    Choices,    // checkboxes: the sum of the scores of the answers ticked
    Text,       // a typed word or phrase: the best score among the answers it matches
    Number,     // a typed number: the best score among the answers it lies within
    Order,      // the answers put in order: each answer's score where it stands right
    Match,      // a pair picked for each answer: each answer's score where its pair is right
};

// The kind a QUESTION's type attribute names, compared without regard to ASCII letter
// case: "checkbox", "text", "number", "order" or "match". Any other value, or none, is a
// one-choice question, as it always was.
AnswerKind AnswerKindOfType(std::string_view type);

// The kind of the QUESTION tag at p.
AnswerKind QuestionKind(const TestSource& source, int p);

// Whether the QUESTION tag at p asks for several answers: its type attribute reads
// "checkbox" in any letter case.
bool IsCheckboxQuestion(const TestSource& source, int p);

// Whether the pupil types the answer (text, number) rather than choosing among the
// answers shown.
constexpr bool IsTypedKind(AnswerKind kind) {
    return kind == AnswerKind::Text || kind == AnswerKind::Number;
}

// Whether the question's score is the sum of its answers' scores rather than the best one.
constexpr bool IsSummedKind(AnswerKind kind) {
    return kind == AnswerKind::Choices || kind == AnswerKind::Order || kind == AnswerKind::Match;
}

}  // namespace ardo
