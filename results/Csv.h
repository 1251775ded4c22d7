#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ardo {

// The field as RFC 4180 writes it: in double quotes, with its quotes doubled, when it holds
// the separator, a quote or a line end; unchanged otherwise.
std::string CsvField(std::string_view text, char separator);
// The same field put at the end of out, which a row is made in without a string per field.
void AppendCsvField(std::string& out, std::string_view text, char separator);
// The same for the field that is out's end from start on, written there already.
void QuoteCsvFieldAtEnd(std::string& out, std::size_t start, char separator);

// Whether a spreadsheet opening the text as a cell would run it as a formula: text after
// '=', a tab or a carriage return at the start, and '+', '-' or '@' followed by what reads
// as an expression (a digit, a Latin letter as of a cell or a function, a bracket, a
// quote, a sign) or holding a call, a sheet link or a DDE link anywhere. "-Иван",
// "- Петров" and "@Маша" stay names.
bool CsvFormulaLike(std::string_view text);
// The text as a cell that a spreadsheet keeps as text: an apostrophe in front where it
// would run it, or where the text starts with apostrophes before such a start, one of which
// CsvUnguarded would take off.
std::string CsvGuarded(std::string_view text);
// Whether CsvGuarded puts the apostrophe in front of the text.
bool CsvGuardNeeded(std::string_view text);
// The text without the apostrophe that CsvGuarded put in front (old files put one before
// any text starting with '=', '+', '-', '@', a tab or a carriage return).
std::string_view CsvUnguarded(std::string_view text);

// Reads the records of a CSV text one by one, in the quoting of RFC 4180 and in what other
// tools write: a byte order mark at the start, CRLF, LF or CR line ends, quoted fields that
// span lines, a quote inside an unquoted field taken as it stands. Blank lines are skipped.
// A long text can be read in pieces, so that it need not be held whole.
class CsvReader {
public:
    enum class Text { Whole, FirstPiece };

    // separator 0 finds it from the first line: the one of ';', ',' and a tab that stands
    // there most often outside quotes.
    explicit CsvReader(std::string_view text, char separator = 0, Text kind = Text::Whole);

    // Goes on with the next piece of a text read in pieces, once Next has returned false:
    // text is what was left unread (Unread) followed by the bytes that come after it; last
    // when the text ends with them.
    void Continue(std::string_view text, bool last);
    // What Next has not read yet of the piece; a record that runs to the end of a piece
    // that is not the last is left for the next.
    std::string_view Unread() const { return m_text.substr(m_position); }

    // The next record's fields; false at the end of the text. They point into the text, or
    // into the reader for a field whose quotes had to be undone, and hold until the next
    // call: a long file is read without copying its fields.
    bool Next(std::vector<std::string_view>& fields);
    // The same fields, copied.
    bool Next(std::vector<std::string>& fields);
    // The line the record read last started on, counted from 1.
    int Line() const { return m_recordLine; }
    // Passes the blank lines at the reader's place, so that Unread starts with the next
    // record; false, with nothing passed, where they run to the end of a piece that is not
    // the last (they are passed with the next piece).
    bool SkipBlankLines();
    // The line the reader is on: where the next record starts once SkipBlankLines passes
    // what is blank before it.
    int NextLine() const { return m_line; }
    char Separator() const { return m_separator; }

private:
    // Passes the byte order mark and finds the separator, if none was given, from the first
    // line, once the piece holds them whole.
    void Begin();
    void PassBlankLines();
    void ReadRecord(std::vector<std::string_view>& fields);
    // Reads the field at that place of the record; atEnd tells whether it ended the record.
    std::string_view ReadField(std::size_t place, bool& atEnd);
    // Reads a field that starts with a quote, the quote included.
    std::string_view ReadQuotedField(std::size_t place);
    // Reads up to the closing quote, which is passed, undoing doubled quotes.
    void ReadQuotedPart(std::string& field);
    // Where the unquoted text from the position ends: at the separator or a line end.
    std::size_t UnquotedEnd(std::size_t from);
    // Marks the bytes that end an unquoted field in the window of the text from start on.
    void MarkWindow(std::size_t start);
    bool IsFieldEnd(char c) const { return m_endsField[static_cast<unsigned char>(c)]; }

    std::string_view m_text;
    std::size_t m_position = 0;
    bool m_last = true;                   // the text ends with the piece
    char m_separator = 0;                 // 0 until it is found
    bool m_begun = false;                 // false while the first line has not come whole
    std::array<bool, 256> m_endsField{};  // by byte: the separator and the line ends
    // The window of bytes looked through at once for the ends of fields: its start (npos
    // while there is none) and a bit for each byte of it that ends a field, from the
    // lowest; where the text ends within it, the bit of the first byte after the text.
    static constexpr std::size_t kWindow = 64;
    std::size_t m_windowStart = std::string_view::npos;
    std::uint64_t m_windowEnds = 0;
    int m_line = 1;
    int m_recordLine = 0;
    // The fields put together from their parts, by their place in the record: a deque, so
    // that the fields before stay where they are while one more is made.
    std::deque<std::string> m_joined;
    std::vector<std::string_view> m_views;  // what the copying Next copies
};

}  // namespace ardo
