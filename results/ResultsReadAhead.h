#pragma once

#include <functional>

#include "results/ResultEvent.h"

namespace ardo {

// Hands results on from a thread of their own, a few hundred at a time, so that the next
// ones are read (a file's rows made into events) while those before them are used, as a
// workbook's rows are written. Only a few batches are held at once, however many results
// there are.
class ResultsReadAhead {
public:
    // Calls take with each result that results gives, in their order, on this thread;
    // results runs on another. What results throws is thrown here once the results before
    // it are taken; what take throws ends the reading and is thrown on.
    static void ForEach(const EachResult& results,
                        const std::function<void(const ResultEvent&)>& take);
};

}  // namespace ardo
