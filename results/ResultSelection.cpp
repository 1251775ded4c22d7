#include "results/ResultSelection.h"

#include <chrono>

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

bool ResultSelection::TakesTest(const ResultEvent& event) const {
    if (m_title.empty()) return true;
    return event.testTitle == m_title && (!m_fileName || FileName(event.testFile) == *m_fileName);
}

bool ResultSelection::Takes(const ResultEvent& event) const {
    if (event.kind != ResultEvent::Kind::Finished || !TakesTest(event)) return false;
    if (!m_first.empty() || !m_last.empty()) {
        const std::optional<std::string_view> day = DayOf(event.time);
        if (!day) return false;
        if (!m_first.empty() && *day < m_first) return false;
        if (!m_last.empty() && *day > m_last) return false;
    }
    return m_foldedName.empty() || FoldCase(event.name).find(m_foldedName) != std::string::npos;
}

}  // namespace ardo
