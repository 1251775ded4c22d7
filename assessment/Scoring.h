#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "assessment/FocusAbsences.h"
#include "assessment/ScoredResult.h"
#include "assessment/SubmittedFields.h"
#include "documents/TestSource.h"

namespace ardo {

// The one scoring step of a "Ready" request: the submitted answers against the scores the
// test gives its answers, and the mark its MARK tags give the totals. Everything that
// shows a result renders the ScoredResult this gives and scores nothing itself.
//
// The test page carries no answer key: each submitted question names its ordinal in the
// test, and every score is looked up in the test text.
class Scoring {
public:
    explicit Scoring(const TestSource& source) : m_source(source) {}

    ScoredResult Score(const SubmittedFields& fields,
                       const std::optional<FocusAbsences>& absences = {}) const;

    // How many submissions were scored since the program started, so that a test can see
    // that one request is scored once.
    static long long CallCount();

    // The text of an answer of the question, from its tag to the next answer or the end.
    std::string_view AnswerText(const ScoredQuestion& question, std::size_t index) const;

private:
    // Scores the question at q, page question k. False when the test ends inside it: such
    // a question adds nothing.
    bool ScoreQuestion(const SubmittedFields& fields, int q, int k, ScoredQuestion& question) const;
    // The question types beyond choices, once their answers are read.
    void ScoreTyped(const SubmittedFields& fields, ScoredQuestion& question) const;
    void ScoreOrder(const SubmittedFields& fields, ScoredQuestion& question) const;
    void ScoreMatch(const SubmittedFields& fields, ScoredQuestion& question) const;
    std::vector<int> SlotsOfAnswers(const SubmittedFields& fields,
                                    const ScoredQuestion& question) const;
    void ChooseMark(ScoredResult& result) const;

    const TestSource& m_source;
};

}  // namespace ardo
