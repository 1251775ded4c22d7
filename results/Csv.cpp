#include "results/Csv.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/Utf8Text.h"

namespace ardo {

namespace {

// What the reader takes an apostrophe off before.
constexpr std::string_view kGuardedStarts = "=+-@\t\r";

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether what follows a leading sign reads as an expression a spreadsheet would work out.
bool ReadsAsExpression(std::string_view rest) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty()) return false;
    const char first = rest.front();
    if (IsAsciiLetter(first) || (first >= '0' && first <= '9') ||
        std::string_view(".,($\"'+-=@").find(first) != std::string_view::npos) {
        return true;
    }
    // A function call in the spreadsheet's own language ("-СУММ(A1)"), a link to a sheet
    // or a DDE link.
    return rest.find_first_of("(!|") != std::string_view::npos;
}

// Whether the text is one or more apostrophes and then a character the reader takes an
// apostrophe off before.
bool ApostrophesBeforeGuardedStart(std::string_view text) {
    const std::size_t start = text.find_first_not_of('\'');
    return start != 0 && start != std::string_view::npos &&
           kGuardedStarts.find(text[start]) != std::string_view::npos;
}

}  // namespace

bool CsvFormulaLike(std::string_view text) {
    if (text.empty()) return false;
    switch (text.front()) {
        case '=':
        case '\t':
        case '\r':
            return true;
        case '+':
        case '-':
        case '@':
            return ReadsAsExpression(text.substr(1));
        default:
            return false;
    }
}

std::string CsvGuarded(std::string_view text) {
    if (!CsvGuardNeeded(text)) return std::string(text);
    std::string guarded = "'";
    guarded += text;
    return guarded;
}

bool CsvGuardNeeded(std::string_view text) {
    return CsvFormulaLike(text) || ApostrophesBeforeGuardedStart(text);
}

std::string_view CsvUnguarded(std::string_view text) {
    if (ApostrophesBeforeGuardedStart(text)) text.remove_prefix(1);
    return text;
}

namespace {

// The separator that stands most often outside quotes in the first line; lineEnded tells
// whether the line ended within the text.
char MostFrequentSeparator(std::string_view text, bool& lineEnded) {
    constexpr std::array<char, 3> kCandidates = {';', ',', '\t'};
    std::array<int, 3> counts{};
    bool quoted = false;
    lineEnded = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') {
            lineEnded = true;
            break;
        }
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

namespace {

// Whether a field holds what makes it quoted: the separator, a quote or a line end. One look
// at each byte (find_first_of would search the four for every byte).
bool NeedsQuotes(std::string_view text, char separator) {
    return std::any_of(text.begin(), text.end(), [separator](char c) {
        return c == separator || c == '"' || c == '\r' || c == '\n';
    });
}

}  // namespace

std::string CsvField(std::string_view text, char separator) {
    std::string field;
    AppendCsvField(field, text, separator);
    return field;
}

void AppendCsvField(std::string& out, std::string_view text, char separator) {
    if (!NeedsQuotes(text, separator)) {
        out += text;
        return;
    }
    out += '"';
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t quote = std::min(text.find('"', start), text.size());
        out.append(text, start, quote - start);
        if (quote == text.size()) break;
        out += "\"\"";
        start = quote + 1;
    }
    out += '"';
}

void QuoteCsvFieldAtEnd(std::string& out, std::size_t start, char separator) {
    const std::string_view field = std::string_view(out).substr(start);
    if (!NeedsQuotes(field, separator)) return;
    if (field.find('"') == std::string_view::npos) {
        out.insert(start, 1, '"');
        out += '"';
        return;
    }
    const std::string text(field);
    out.resize(start);
    AppendCsvField(out, text, separator);
}

CsvReader::CsvReader(std::string_view text, char separator, Text kind)
    : m_text(text), m_last(kind == Text::Whole), m_separator(separator) {
    Begin();
}

void CsvReader::Continue(std::string_view text, bool last) {
    m_text = text;
    m_windowStart = std::string_view::npos;
    m_position = 0;
    m_last = last;
    Begin();
}

void CsvReader::Begin() {
    if (m_begun) return;
    std::string_view text = m_text;
    const bool byteOrderMark = text.starts_with(kUtf8ByteOrderMark);
    text = WithoutByteOrderMark(text);
    bool lineEnded = true;
    const char separator = m_separator != 0 ? m_separator : MostFrequentSeparator(text, lineEnded);
    const bool markCut = !byteOrderMark && m_text.size() < kUtf8ByteOrderMark.size() &&
                         kUtf8ByteOrderMark.starts_with(m_text);
    if (!m_last && (!lineEnded || markCut)) return;  // wait for the next piece
    m_begun = true;
    if (byteOrderMark) m_position = kUtf8ByteOrderMark.size();
    m_separator = separator;
    for (const char end : {m_separator, '\r', '\n'}) {
        m_endsField[static_cast<unsigned char>(end)] = true;
    }
}

void CsvReader::PassBlankLines() {
    const std::size_t size = m_text.size();
    while (m_position < size && (m_text[m_position] == '\r' || m_text[m_position] == '\n')) {
        if (m_text.substr(m_position, 2) == "\r\n") ++m_position;
        ++m_position;
        ++m_line;
    }
}

bool CsvReader::SkipBlankLines() {
    if (!m_begun) return false;
    const std::size_t start = m_position;
    const int startLine = m_line;
    PassBlankLines();
    if (!m_last && m_position >= m_text.size()) {
        m_position = start;
        m_line = startLine;
        return false;
    }
    return true;
}

bool CsvReader::Next(std::vector<std::string_view>& fields) {
    if (!m_begun) return false;  // the first line goes on in the next piece
    const std::size_t start = m_position;
    const int startLine = m_line;
    // Blank lines carry no record.
    PassBlankLines();
    const std::size_t size = m_text.size();
    const bool atEnd = m_position >= size;
    if (!atEnd) ReadRecord(fields);
    // A record that runs to the end of a piece may go on in the next: it is read again then.
    if (!m_last && m_position >= size) {
        m_position = start;
        m_line = startLine;
        return false;
    }
    return !atEnd;
}

void CsvReader::ReadRecord(std::vector<std::string_view>& fields) {
    m_recordLine = m_line;
    fields.clear();
    bool atEnd = false;
    while (!atEnd) fields.push_back(ReadField(fields.size(), atEnd));
}

bool CsvReader::Next(std::vector<std::string>& fields) {
    if (!Next(m_views)) return false;
    // The strings of the previous record are written over, so that reading costs no
    // allocation per field once the first rows are read.
    fields.resize(m_views.size());
    for (std::size_t i = 0; i < m_views.size(); ++i) fields[i].assign(m_views[i]);
    return true;
}

std::string_view CsvReader::ReadField(std::size_t place, bool& atEnd) {
    const std::size_t size = m_text.size();
    std::string_view field;
    if (m_position < size && m_text[m_position] == '"') {
        field = ReadQuotedField(place);
    } else {
        const std::size_t start = m_position;
        m_position = UnquotedEnd(start);
        field = std::string_view(m_text.data() + start, m_position - start);
    }
    atEnd = true;
    if (m_position >= size) return field;
    const char end = m_text[m_position++];
    if (end == m_separator) {
        atEnd = false;
        return field;
    }
    if (end == '\r' && m_position < size && m_text[m_position] == '\n') ++m_position;
    ++m_line;
    return field;
}

std::string_view CsvReader::ReadQuotedField(std::size_t place) {
    const std::size_t size = m_text.size();
    const std::size_t start = m_position + 1;
    const std::size_t quote = m_text.find('"', start);
    const std::size_t end = quote == std::string_view::npos ? size : quote;
    const std::string_view part = m_text.substr(start, end - start);
    m_line += static_cast<int>(std::count(part.begin(), part.end(), '\n'));
    m_position = end;
    if (quote == std::string_view::npos) return part;  // cut off: what there is counts
    ++m_position;
    // As a rule the closing quote ends the field, and the field is the text between.
    if (m_position >= size || IsFieldEnd(m_text[m_position])) return part;

    // A doubled quote, or text after the closing quote: the field is put together.
    while (m_joined.size() <= place) m_joined.emplace_back();
    std::string& field = m_joined[place];
    field.assign(part);
    if (m_text[m_position] == '"') {
        field += '"';
        ++m_position;
        ReadQuotedPart(field);
    }
    // The unquoted rest runs to the separator or the line end.
    const std::size_t rest = m_position;
    m_position = UnquotedEnd(rest);
    field.append(m_text.substr(rest, m_position - rest));
    return field;
}

std::size_t CsvReader::UnquotedEnd(std::size_t from) {
    // The ends of the fields are found from the bits of a window of the text, marked a
    // window at a time: a record's fields are found with few branches the processor must
    // guess.
    for (;;) {
        if (m_windowStart > from || from - m_windowStart >= kWindow) MarkWindow(from);
        const std::uint64_t ends = m_windowEnds >> (from - m_windowStart);
        if (ends != 0) return from + static_cast<std::size_t>(std::countr_zero(ends));
        from = m_windowStart + kWindow;
    }
}

void CsvReader::MarkWindow(std::size_t start) {
    const char* const text = m_text.data();
    const std::size_t size = m_text.size();
    std::uint64_t ends = 0;
    std::size_t marked = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time.
    const __m128i separator = _mm_set1_epi8(m_separator);
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (; marked < kWindow && start + marked + sizeof(__m128i) <= size;
         marked += sizeof(__m128i)) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + start + marked));
        const __m128i hits = _mm_or_si128(
            _mm_cmpeq_epi8(bytes, separator),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, lineFeed)));
        ends |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)))
                << marked;
    }
#endif
    for (; marked < kWindow && start + marked < size; ++marked) {
        if (IsFieldEnd(text[start + marked])) ends |= std::uint64_t{1} << marked;
    }
    if (marked < kWindow) ends |= std::uint64_t{1} << marked;  // the end of the text
    m_windowStart = start;
    m_windowEnds = ends;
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
