#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ardo {

// The field as RFC 4180 writes it: in double quotes, with its quotes doubled, when it holds
// the separator, a quote or a line end; unchanged otherwise.
std::string CsvField(std::string_view text, char separator);

// Reads the records of a CSV text one by one, in the quoting of RFC 4180 and in what other
// tools write: a byte order mark at the start, CRLF, LF or CR line ends, quoted fields that
// span lines, a quote inside an unquoted field taken as it stands. Blank lines are skipped.
class CsvReader {
public:
    // separator 0 finds it from the first line: the one of ';', ',' and a tab that stands
    // there most often outside quotes.
    explicit CsvReader(std::string_view text, char separator = 0);

    // The next record's fields; false at the end of the text.
    bool Next(std::vector<std::string>& fields);
    // The line the record read last started on, counted from 1.
    int Line() const { return m_recordLine; }
    char Separator() const { return m_separator; }

private:
    // Reads one field into field; true when it ended its record.
    bool ReadField(std::string& field);
    // Reads up to the closing quote, which is passed.
    void ReadQuotedPart(std::string& field);

    std::string_view m_text;
    std::size_t m_position = 0;
    char m_separator = ';';
    int m_line = 1;
    int m_recordLine = 0;
};

}  // namespace ardo
