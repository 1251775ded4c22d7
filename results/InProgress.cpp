#include "results/InProgress.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_set>

#include "results/EventStamp.h"
#include "results/ResultAnalysis.h"

namespace ardo {

std::string InProgress::SittingKey(const ResultEvent& event) {
    return event.name + '\n' + ResultAnalysis::TestKey(event) + '\n' + event.computer;
}

std::vector<ResultEvent> InProgress::Find(const std::vector<ResultEvent>& events, std::time_t now) {
    // A finish that names its attempt closes that start alone, wherever it stands; one
    // recorded before attempts were linked closes the latest start of its sitting.
    std::unordered_set<std::string_view> finishedAttempts;
    for (const ResultEvent& event : events) {
        if (event.kind == ResultEvent::Kind::Finished && !event.attemptId.empty()) {
            finishedAttempts.insert(event.attemptId);
        }
    }
    std::map<std::string, const ResultEvent*> open;
    for (const ResultEvent& event : events) {
        if (event.kind == ResultEvent::Kind::Started) {
            if (finishedAttempts.contains(event.id)) {
                open.erase(SittingKey(event));
            } else {
                open[SittingKey(event)] = &event;
            }
        } else if (event.attemptId.empty()) {
            open.erase(SittingKey(event));
        }
    }
    std::vector<ResultEvent> writing;
    for (const auto& [key, event] : open) {
        const std::optional<std::time_t> started = ParseIsoTime(event->time);
        if (started && now - *started <= kLeftAfterSeconds) writing.push_back(*event);
    }
    std::sort(writing.begin(), writing.end(),
              [](const ResultEvent& a, const ResultEvent& b) { return a.time < b.time; });
    return writing;
}

}  // namespace ardo
