#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "results/ResultEvent.h"

namespace ardo {

// How long each attempt took: a finished result's time minus the time of the start it names
// as its attempt. The starts are noted as the events go by, so a long file is read once.
class AttemptTimes {
public:
    // Notes the time of a start; any other event is passed over.
    void Add(const ResultEvent& event) { Add(event.kind, event.id, event.time); }
    void Add(ResultEvent::Kind kind, std::string_view id, std::string_view time);

    // The seconds from the start of the result's attempt to the result; nothing for a
    // result that names no attempt, whose start was not noted, or whose times do not read.
    // A result a regrade recorded keeps its attempt's times, so it gives the same.
    std::optional<long long> Seconds(const ResultEvent& finished) const {
        return Seconds(finished.attemptId, finished.time);
    }
    std::optional<long long> Seconds(std::string_view attemptId, std::string_view time) const;

    // The time between two ISO 8601 times, in seconds; nothing when either does not read or
    // the second comes before the first (another computer's clock).
    static std::optional<long long> Between(std::string_view start, std::string_view finish);

private:
    std::unordered_map<std::string, std::time_t> m_starts;  // by the start's id
};

}  // namespace ardo
