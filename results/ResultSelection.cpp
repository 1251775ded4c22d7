#include "results/ResultSelection.h"

#include <algorithm>
#include <chrono>

#include "results/EventStamp.h"
#include "text/CaseFold.h"

namespace ardo {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The file's name without its folders, as the results window tells tests apart by it.
std::string_view FileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void ResultSelection::SetTest(std::string title, std::optional<std::string> fileName) {
    m_title = std::move(title);
    m_fileName = std::move(fileName);
}

void ResultSelection::SetName(std::string_view part) {
    m_foldedName = FoldCase(TrimBlanks(part));
}

bool ResultSelection::SetDays(std::string first, std::string last) {
    if ((!first.empty() && !IsDay(first)) || (!last.empty() && !IsDay(last))) return false;
    m_first = std::move(first);
    m_last = std::move(last);
    return true;
}

bool ResultSelection::IsDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!IsDigit(text[i])) return false;
    }
    const auto number = [text](std::size_t at, std::size_t length) {
        unsigned value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(number(0, 4))),
                                           std::chrono::month(number(5, 2)),
                                           std::chrono::day(number(8, 2))};
    return date.ok();
}

std::optional<std::string_view> ResultSelection::DayOf(std::string_view time) {
    const std::string_view day = time.substr(0, 10);
    if (!IsDay(day) || (time.size() > 10 && time[10] != 'T')) return std::nullopt;
    return day;
}

template <typename Result>
bool ResultSelection::TakesByItself(const Result& result) const {
    if (result.kind != ResultEvent::Kind::Finished) return false;
    if (!m_title.empty() &&
        (result.testTitle != m_title || (m_fileName && FileName(result.testFile) != *m_fileName))) {
        return false;
    }
    if (!m_first.empty() || !m_last.empty()) {
        const std::optional<std::string_view> day = DayOf(result.time);
        if (!day) return false;
        if (!m_first.empty() && *day < m_first) return false;
        if (!m_last.empty() && *day > m_last) return false;
    }
    return m_foldedName.empty() || FoldCase(result.name).find(m_foldedName) != std::string::npos;
}

void ResultSelection::SetAttempts(Attempts attempts) {
    m_attempts = attempts;
    m_chosenValid = false;
}

namespace {

// A pupil (the name in any letter case) at a test (its title and its file's name).
std::string AttemptKey(std::string_view title, std::string_view file, std::string_view name) {
    std::string key(title);
    key += '\n';
    key += FileName(file);
    key += '\n';
    key += FoldCase(TrimBlanks(name));
    return key;
}

}  // namespace

template <typename Result>
void ResultSelection::SurveyResult(const Result& result) {
    const std::size_t order = m_surveyed++;
    if (!result.replacesId.empty()) m_replaced.emplace(result.replacesId);
    if (m_attempts == Attempts::All || !TakesByItself(result)) return;
    const std::optional<std::time_t> time = ParseIsoTime(result.time);
    m_candidates[AttemptKey(result.testTitle, result.testFile, result.name)].push_back(
        {std::string(result.id), result.percent, time ? static_cast<long long>(*time) : 0, order});
    m_chosenValid = false;
}

void ResultSelection::Survey(const ResultEvent& event) {
    SurveyResult(event);
}

void ResultSelection::Survey(const ResultsReader::Row& row) {
    SurveyResult(row);
}

void ResultSelection::ClearSurvey() {
    m_replaced.clear();
    m_candidates.clear();
    m_surveyed = 0;
    m_chosen.clear();
    m_chosenValid = false;
}

void ResultSelection::Choose() const {
    m_chosen.clear();
    // Ties go to the earlier: by time, then by the order the results came in.
    const auto earlier = [](const Candidate& a, const Candidate& b) {
        return a.time != b.time ? a.time < b.time : a.order < b.order;
    };
    for (const auto& [key, candidates] : m_candidates) {
        const Candidate* chosen = nullptr;
        for (const Candidate& candidate : candidates) {
            if (m_replaced.contains(candidate.id)) continue;
            bool better = chosen == nullptr;
            if (!better && m_attempts == Attempts::Best) {
                better = candidate.percent > chosen->percent ||
                         (candidate.percent == chosen->percent && earlier(candidate, *chosen));
            } else if (!better) {
                better = m_attempts == Attempts::First ? earlier(candidate, *chosen)
                                                       : earlier(*chosen, candidate);
            }
            if (better) chosen = &candidate;
        }
        if (chosen != nullptr) m_chosen.insert(chosen->id);
    }
    m_chosenValid = true;
}

template <typename Result>
bool ResultSelection::TakesResult(const Result& result) const {
    if (!TakesByItself(result)) return false;
    // Most results were never regraded: the common case asks nothing of the sets.
    if (!m_replaced.empty() && m_replaced.contains(std::string(result.id))) return false;
    if (m_attempts == Attempts::All || m_surveyed == 0) return true;
    if (!m_chosenValid) Choose();
    return m_chosen.contains(std::string(result.id));
}

bool ResultSelection::Takes(const ResultEvent& event) const {
    return TakesResult(event);
}

bool ResultSelection::Takes(const ResultsReader::Row& row) const {
    return TakesResult(row);
}

}  // namespace ardo
