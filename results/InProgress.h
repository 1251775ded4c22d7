#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "results/ResultEvent.h"

namespace ardo {

class ResultRowStore;

// Who is writing a test now: the starts that no finish of the same sitting came after.
class InProgress {
public:
    // A start longer ago than this that never finished was left, not still being written.
    static constexpr std::time_t kLeftAfterSeconds = 24 * 60 * 60;

    // The sitting an event belongs to: who wrote which test on which computer. A finish
    // closes the start it names as its attempt, or, naming none (an older record), the
    // latest start of its sitting.
    static std::string SittingKey(const ResultEvent& event);

    // Of the events, oldest first: the latest start of each sitting that is still open and
    // began within kLeftAfterSeconds before now (or after it, by another computer's clock),
    // sorted by time. A start whose time does not read is left out.
    static std::vector<ResultEvent> Find(const std::vector<ResultEvent>& events, std::time_t now);
    // The same of rows kept compactly, oldest first; only the starts found become events.
    static std::vector<ResultEvent> Find(const ResultRowStore& rows, std::time_t now);
};

}  // namespace ardo
