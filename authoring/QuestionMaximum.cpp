#include "authoring/QuestionMaximum.h"

#include <algorithm>

namespace ardo {

long long QuestionMaximum(AnswerKind kind, std::span<const AnswerWorth> answers) {
    if (answers.empty()) return 0;
    long long maximum = 0;
    switch (kind) {
        case AnswerKind::Choices:
            for (const AnswerWorth& a : answers) maximum += std::max(a.score, 0);
            return maximum;
        case AnswerKind::Order:
            for (const AnswerWorth& a : answers) maximum += a.score;
            return maximum;
        case AnswerKind::Match:
            for (const AnswerWorth& a : answers) maximum += a.paired ? a.score : 0;
            return maximum;
        case AnswerKind::OneChoice:
        case AnswerKind::Text:
        case AnswerKind::Number:
            break;
    }
    maximum = answers.front().score;
    for (const AnswerWorth& a : answers) maximum = std::max<long long>(maximum, a.score);
    return maximum;
}

}  // namespace ardo
