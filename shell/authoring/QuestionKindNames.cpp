#include "shell/authoring/QuestionKindNames.h"

namespace ardo {

QString QuestionKindName(AnswerKind kind) {
    switch (kind) {
        case AnswerKind::OneChoice:
            return QStringLiteral("Один ответ");
        case AnswerKind::Choices:
            return QStringLiteral("Несколько ответов");
        case AnswerKind::Text:
            return QStringLiteral("Ввод текста");
        case AnswerKind::Number:
            return QStringLiteral("Ввод числа");
        case AnswerKind::Order:
            return QStringLiteral("Порядок");
        case AnswerKind::Match:
            return QStringLiteral("Соответствие");
    }
    return {};
}

int QuestionKindIndex(AnswerKind kind) {
    for (std::size_t i = 0; i < kQuestionKinds.size(); ++i) {
        if (kQuestionKinds[i] == kind) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace ardo
