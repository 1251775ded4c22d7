#include "results/Csv.h"

#include <algorithm>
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
    const std::size_t size = m_text.size();
    // Blank lines carry no record.
    while (m_position < size && (m_text[m_position] == '\r' || m_text[m_position] == '\n')) {
        if (m_text.substr(m_position, 2) == "\r\n") ++m_position;
        ++m_position;
        ++m_line;
    }
    if (m_position >= size) return false;
    m_recordLine = m_line;

    // The strings of the previous record are written over, so a long file costs no
    // allocation per field once the first rows are read.
    std::size_t count = 0;
    for (;;) {
        if (count == fields.size()) fields.emplace_back();
        std::string& field = fields[count++];
        const bool atEnd = ReadField(field);
        if (atEnd) break;
    }
    fields.resize(count);
    return true;
}

bool CsvReader::ReadField(std::string& field) {
    const std::size_t size = m_text.size();
    field.clear();
    if (m_position < size && m_text[m_position] == '"') {
        ++m_position;
        ReadQuotedPart(field);
    }
    // The unquoted part (all of an unquoted field) runs to the separator or the line end.
    const std::size_t start = m_position;
    while (m_position < size) {
        const char c = m_text[m_position];
        if (c == m_separator || c == '\r' || c == '\n') break;
        ++m_position;
    }
    field.append(m_text.substr(start, m_position - start));
    if (m_position >= size) return true;
    const char end = m_text[m_position++];
    if (end == m_separator) return false;
    if (end == '\r' && m_position < size && m_text[m_position] == '\n') ++m_position;
    ++m_line;
    return true;
}

void CsvReader::ReadQuotedPart(std::string& field) {
    const std::size_t size = m_text.size();
    while (m_position < size) {
        const std::size_t quote = m_text.find('"', m_position);
        const std::size_t end = quote == std::string_view::npos ? size : quote;
        const std::string_view part = m_text.substr(m_position, end - m_position);
        m_line += static_cast<int>(std::count(part.begin(), part.end(), '\n'));
        field.append(part);
        m_position = end;
        if (quote == std::string_view::npos) return;  // cut off: what there is counts
        ++m_position;
        if (m_position < size && m_text[m_position] == '"') {
            field += '"';
            ++m_position;
        } else {
            return;
        }
    }
}

}  // namespace ardo
