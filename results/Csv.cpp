#include "results/Csv.h"

#include <array>

namespace ardo {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

char GuessSeparator(std::string_view text) {
    constexpr std::array<char, 3> kCandidates = {';', ',', '\t'};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        for (std::size_t i = 0; i < kCandidates.size(); ++i) {
            if (c == kCandidates[i]) ++counts[i];
        }
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < kCandidates.size(); ++i) {
        if (counts[i] > counts[best]) best = i;
    }
    return kCandidates[best];
}

}  // namespace

std::string CsvField(std::string_view text, char separator) {
    if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

CsvReader::CsvReader(std::string_view text, char separator) : m_text(text) {
    if (m_text.starts_with(kByteOrderMark)) m_text.remove_prefix(kByteOrderMark.size());
    m_separator = separator != 0 ? separator : GuessSeparator(m_text);
}

bool CsvReader::Next(std::vector<std::string>& fields) {
    fields.clear();
    const std::size_t size = m_text.size();
    // Blank lines carry no record.
    while (m_position < size && (m_text[m_position] == '\r' || m_text[m_position] == '\n')) {
        if (m_text.substr(m_position, 2) == "\r\n") ++m_position;
        ++m_position;
        ++m_line;
    }
    if (m_position >= size) return false;
    m_recordLine = m_line;

    std::string field;
    bool quoted = false;  // inside a quoted part
    bool atFieldStart = true;
    while (m_position < size) {
        const char c = m_text[m_position++];
        if (quoted) {
            if (c == '"') {
                if (m_position < size && m_text[m_position] == '"') {
                    field += '"';
                    ++m_position;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n') ++m_line;
                field += c;
            }
            continue;
        }
        if (c == '"' && atFieldStart) {
            quoted = true;
            atFieldStart = false;
            continue;
        }
        if (c == m_separator) {
            fields.push_back(std::move(field));
            field.clear();
            atFieldStart = true;
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && m_position < size && m_text[m_position] == '\n') ++m_position;
            ++m_line;
            break;
        }
        atFieldStart = false;
        field += c;
    }
    fields.push_back(std::move(field));
    return true;
}

}  // namespace ardo
