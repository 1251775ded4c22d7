#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "assessment/QuestionAnswers.h"
#include "assessment/QuestionType.h"
#include "authoring/Finding.h"
#include "documents/TestSource.h"

namespace ardo {

// An answer of a question as the checker read it: where its tag and text stand, and the
// score the program gives it.
struct CheckedAnswer {
    AnswerSpan span;
    int score = 0;
};

// The checks of what a question's type asks of its answers: the typed answers of text and
// number questions, the order of an order question, the pairs of a match question, and a
// type value that was meant to name one of the types but names none.
class QuestionKindChecks {
public:
    using Report = std::function<void(Finding::Severity severity, int position, std::string code,
                                      std::string message)>;

    QuestionKindChecks(const TestSource& source, Report report);

    // Checks a text, number, order or match question at position question; a question of
    // either choice kind is left to the choice checks.
    void Check(AnswerKind kind, int question, const std::vector<CheckedAnswer>& answers) const;

    // Warns where the type value of the question at position question reads as a one-choice
    // question but looks like a misspelt type name (within an edit or two of one, or one
    // with blanks around it).
    void CheckTypeValue(int question, std::string_view type) const;

private:
    void CheckTyped(AnswerKind kind, int question, const std::vector<CheckedAnswer>& answers) const;
    void CheckNumberAnswer(const CheckedAnswer& answer) const;
    void CheckOrder(int question, const std::vector<CheckedAnswer>& answers) const;
    void CheckMatch(int question, const std::vector<CheckedAnswer>& answers) const;
    void CheckPairsRepeated(const std::vector<CheckedAnswer>& paired) const;
    void CheckPairsLookAlike(const std::vector<CheckedAnswer>& paired) const;
    void CheckSomethingScores(int question, long long maximum) const;

    // The answer's text as the page shows it, Windows-1251 HTML.
    std::string_view TextOf(const CheckedAnswer& answer) const;

    const TestSource& m_source;
    Report m_report;
};

}  // namespace ardo
