#include "results/AttemptTimes.h"

#include "results/EventStamp.h"

namespace ardo {

void AttemptTimes::Add(ResultEvent::Kind kind, std::string_view id, std::string_view time) {
    if (kind != ResultEvent::Kind::Started || id.empty()) return;
    if (const std::optional<std::time_t> moment = ParseIsoTime(time)) {
        m_starts.insert_or_assign(std::string(id), *moment);
    }
}

std::optional<long long> AttemptTimes::Seconds(std::string_view attemptId,
                                               std::string_view time) const {
    if (attemptId.empty()) return std::nullopt;
    const auto start = m_starts.find(std::string(attemptId));
    const std::optional<std::time_t> finish = ParseIsoTime(time);
    if (start == m_starts.end() || !finish || *finish < start->second) return std::nullopt;
    return static_cast<long long>(*finish - start->second);
}

std::optional<long long> AttemptTimes::Between(std::string_view start, std::string_view finish) {
    const std::optional<std::time_t> from = ParseIsoTime(start);
    const std::optional<std::time_t> to = ParseIsoTime(finish);
    if (!from || !to || *to < *from) return std::nullopt;
    return static_cast<long long>(*to - *from);
}

}  // namespace ardo
