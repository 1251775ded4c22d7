#pragma once

#include <string>

#include "assessment/ScoredResult.h"
#include "documents/TestSource.h"
#include "results/ResultEvent.h"

namespace ardo {

// A recorded result scored again against its test as the test stands now, through the one
// scoring step: the answers its results record kept (ticked answers, typed text, places
// and pairs given) are sent again as the page sent them, question by question in the order
// they were asked. What a teacher needs after correcting a test.
class Rescoring {
public:
    explicit Rescoring(const TestSource& source) : m_source(source) {}

    ScoredResult Score(const ResultEvent& recorded) const;
    // The request the recorded answers make.
    std::string Query(const ResultEvent& recorded) const;

    // The result that replaces the recorded one once it is scored again: a new id, the
    // recorded one's id as the one it replaces, the points, mark and questions of the new
    // score, and all else as recorded (the attempt, its time, the test-taker, the test's
    // title and file), so that it stands where the recorded one stood. A protected test's
    // result is scored from its questions, so its cell must have been opened
    // (SealedQuestions); the replacement's cell is protected again as the test is.
    ResultEvent Replacement(const ResultEvent& recorded) const;
    // Whether the replacement gives other points, another maximum or another mark.
    static bool Changes(const ResultEvent& recorded, const ResultEvent& replacement);
    // Whether a recorded result is one of the test at testFile: a finished result of a
    // file of that name (results keep the path on the computer that wrote them, which the
    // teacher's copy of the test need not share).
    static bool IsOfTest(const ResultEvent& recorded, const std::string& testFile);

private:
    const TestSource& m_source;
};

}  // namespace ardo
