#pragma once

#include <string>
#include <vector>

#include "documents/TestSource.h"
#include "results/ResultEvent.h"
#include "results/ResultSelection.h"
#include "results/ResultSpool.h"

namespace ardo {

// A class's results of one test scored again after the teacher corrected it: the latest
// result of each attempt beside the result that would replace it, and the recording of
// those that change as new results that name the ones they replace (which stay).
class Regrading {
public:
    struct Line {
        ResultEvent recorded;     // the latest result of the attempt, as recorded
        ResultEvent replacement;  // the same scored again (Rescoring::Replacement)
        bool changes = false;     // other points, another maximum or another mark
    };

    // testFile: the test's path; its results are known by its file's name.
    Regrading(const TestSource& source, std::string testFile)
        : m_source(source), m_testFile(std::move(testFile)) {}

    // The events that are latest results of the test, each scored again, in their order.
    // latest has surveyed every result read (so that a replaced one is passed over), and
    // may narrow the test down by its title as well. A protected test's results count
    // only once their answers are opened (SealedQuestions).
    std::vector<Line> Lines(const std::vector<ResultEvent>& events,
                            const ResultSelection& latest) const;

    static int ChangeCount(const std::vector<Line>& lines);

    // Records the replacement of every line that changes: into the results file (none
    // when empty) and, with toServer, to the results server, each through the spool first
    // as a pupil's result goes. Returns how many were recorded; deferred counts those the
    // results file could not take now, which the spool hands on later.
    static int Record(const std::vector<Line>& lines, const std::string& resultsFile, bool toServer,
                      ResultSpool spool, int& deferred);

private:
    const TestSource& m_source;
    std::string m_testFile;
};

}  // namespace ardo
