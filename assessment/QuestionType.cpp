#include "assessment/QuestionType.h"

#include <algorithm>
#include <array>
#include <utility>

#include "documents/Ascii.h"

namespace ardo {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiUpper(static_cast<unsigned char>(x)) ==
                      AsciiUpper(static_cast<unsigned char>(y));
           });
}

}  // namespace

AnswerKind AnswerKindOfType(std::string_view type) {
    static constexpr std::array<std::pair<std::string_view, AnswerKind>, 5> kTypes = {{
        {"checkbox", AnswerKind::Choices},
        {"text", AnswerKind::Text},
        {"number", AnswerKind::Number},
        {"order", AnswerKind::Order},
        {"match", AnswerKind::Match},
    }};
    for (const auto& [name, kind] : kTypes) {
        if (EqualsIgnoringCase(type, name)) return kind;
    }
    return AnswerKind::OneChoice;
}

AnswerKind QuestionKind(const TestSource& source, int p) {
    return AnswerKindOfType(source.AttributeValue(p, "type"));
}

bool IsCheckboxQuestion(const TestSource& source, int p) {
    return QuestionKind(source, p) == AnswerKind::Choices;
}

}  // namespace ardo
