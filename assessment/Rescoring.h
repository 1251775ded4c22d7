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

private:
    const TestSource& m_source;
};

}  // namespace ardo
