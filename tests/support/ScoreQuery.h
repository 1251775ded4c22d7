#pragma once

#include <optional>
#include <string>

#include "assessment/FocusAbsences.h"
#include "assessment/ScoredResult.h"
#include "assessment/Scoring.h"
#include "assessment/SubmittedFields.h"
#include "documents/TestSource.h"

namespace ardo::testing {

// The scored result of a "Ready" request's query, as the dispatcher scores it.
inline ScoredResult ScoreQuery(const TestSource& source, const std::string& query,
                               const std::optional<FocusAbsences>& absences = {}) {
    return Scoring(source).Score(SubmittedFields(query), absences);
}

}  // namespace ardo::testing
