#pragma once

#include <ostream>

#include "assessment/ScoredResult.h"
#include "documents/TestSource.h"

namespace ardo {

// The statistics and the mark of a scored result, as the result page and the journal
// record both show them.
class ResultSections {
public:
    // The table of the maximum, the points achieved and their percentage; the zero-maximum
    // warning instead for a zero maximum. Nothing for an incomplete result. False unless
    // the table was written.
    static bool WriteStatistics(std::ostream& out, const ScoredResult& result);
    // The text of the MARK the totals reach, or the line that none was found; the
    // zero-maximum warning for a zero maximum; nothing for an incomplete result or a MARK
    // without its /mark. False unless a mark's text was written.
    static bool WriteMark(std::ostream& out, const ScoredResult& result);
    // The answers given to the questions beyond choices, one row each (what the pupil
    // typed, the order given, the pairs chosen), for the journal; nothing when the result
    // has no such question, so that every other record stays as it always was.
    static void WriteAnswersGiven(std::ostream& out, const TestSource& source,
                                  const ScoredResult& result);
    // Whether a section may show the totals: not for an incomplete result, and not for a
    // zero maximum, for which the warning is written instead.
    static bool TotalsShown(std::ostream& out, const ScoredResult& result);
};

}  // namespace ardo
