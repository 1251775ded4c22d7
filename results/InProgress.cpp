#include "results/InProgress.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_set>

#include "results/EventStamp.h"
#include "results/ResultAnalysis.h"
#include "results/ResultRowStore.h"

namespace ardo {

std::string InProgress::SittingKey(const ResultEvent& event) {
    return event.name + '\n' + ResultAnalysis::TestKey(event) + '\n' + event.computer;
}

namespace {

// The events as Find reads them, one by its place.
struct EventList {
    const std::vector<ResultEvent>& events;
    std::size_t size() const { return events.size(); }
    ResultEvent::Kind Kind(std::size_t at) const { return events[at].kind; }
    std::string_view Id(std::size_t at) const { return events[at].id; }
    std::string_view Attempt(std::size_t at) const { return events[at].attemptId; }
    std::string_view Time(std::size_t at) const { return events[at].time; }
    std::string Sitting(std::size_t at) const { return InProgress::SittingKey(events[at]); }
    ResultEvent Event(std::size_t at) const { return events[at]; }
};

// The rows of a store the same way, an event made only of a start still being written.
struct StoredRows {
    const ResultRowStore& rows;
    mutable ResultEvent sitting;  // the fields of a sitting's key, reused
    std::size_t size() const { return rows.size(); }
    ResultEvent::Kind Kind(std::size_t at) const { return rows.KindAt(at); }
    std::string_view Id(std::size_t at) const { return rows.IdAt(at); }
    std::string_view Attempt(std::size_t at) const { return rows.AttemptIdAt(at); }
    std::string_view Time(std::size_t at) const { return rows.TimeAt(at); }
    std::string Sitting(std::size_t at) const {
        sitting.name = rows.NameAt(at);
        sitting.testTitle = rows.TestTitleAt(at);
        sitting.testFile = rows.TestFileAt(at);
        sitting.computer = rows.ComputerAt(at);
        return InProgress::SittingKey(sitting);
    }
    ResultEvent Event(std::size_t at) const { return rows.EventAt(at); }
};

template <typename List>
std::vector<ResultEvent> FindIn(const List& list, std::time_t now) {
    // A finish that names its attempt closes that start alone, wherever it stands; one
    // recorded before attempts were linked closes the latest start of its sitting.
    std::unordered_set<std::string_view> finishedAttempts;
    bool anyStart = false;
    for (std::size_t at = 0; at < list.size(); ++at) {
        if (list.Kind(at) == ResultEvent::Kind::Started) {
            anyStart = true;
        } else if (!list.Attempt(at).empty()) {
            finishedAttempts.insert(list.Attempt(at));
        }
    }
    if (!anyStart) return {};
    std::map<std::string, std::size_t> open;
    for (std::size_t at = 0; at < list.size(); ++at) {
        if (list.Kind(at) == ResultEvent::Kind::Started) {
            if (finishedAttempts.contains(list.Id(at))) {
                open.erase(list.Sitting(at));
            } else {
                open[list.Sitting(at)] = at;
            }
        } else if (list.Attempt(at).empty()) {
            open.erase(list.Sitting(at));
        }
    }
    std::vector<ResultEvent> writing;
    for (const auto& [key, at] : open) {
        const std::optional<std::time_t> started = ParseIsoTime(list.Time(at));
        if (started && now - *started <= InProgress::kLeftAfterSeconds) {
            writing.push_back(list.Event(at));
        }
    }
    std::sort(writing.begin(), writing.end(),
              [](const ResultEvent& a, const ResultEvent& b) { return a.time < b.time; });
    return writing;
}

}  // namespace

std::vector<ResultEvent> InProgress::Find(const std::vector<ResultEvent>& events, std::time_t now) {
    return FindIn(EventList{events}, now);
}

std::vector<ResultEvent> InProgress::Find(const ResultRowStore& rows, std::time_t now) {
    return FindIn(StoredRows{rows, {}}, now);
}

}  // namespace ardo
