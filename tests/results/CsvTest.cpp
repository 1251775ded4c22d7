#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "results/Csv.h"

namespace ardo {
namespace {

using Records = std::vector<std::vector<std::string>>;

Records ReadAll(std::string_view text, char separator = 0) {
    CsvReader reader(text, separator);
    Records records;
    std::vector<std::string> fields;
    while (reader.Next(fields)) records.push_back(fields);
    return records;
}

TEST(CsvTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"a,b", "a,b"},  // not the separator
        {"\"", "\"\"\"\""},
        {"end\"", "\"end\"\"\""},
        {"1: 1/1 [\"да\"]; 2: 0/1 []", "\"1: 1/1 [\"\"да\"\"]; 2: 0/1 []\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvField(c.text, ';'), c.written) << c.text;
        // The same field appended to a row begun, and quoted where it was written.
        std::string appended = "row;";
        AppendCsvField(appended, c.text, ';');
        EXPECT_EQ(appended, "row;" + c.written) << c.text;
        std::string inPlace = "row;" + c.text;
        QuoteCsvFieldAtEnd(inPlace, 4, ';');
        EXPECT_EQ(inPlace, "row;" + c.written) << c.text;
        // Whatever is written reads back as it was.
        EXPECT_EQ(ReadAll(CsvField(c.text, ';') + ";x\r\n", ';'), (Records{{c.text, "x"}}))
            << c.text;
    }
}

TEST(CsvTest, ReadsWhatOtherToolsWrite) {
    // A byte order mark, every field quoted, LF line ends, a blank line and a field that
    // spans two lines.
    EXPECT_EQ(ReadAll("\xEF\xBB\xBF\"a\";\"b\"\n\n\"1\";\"x\ny\"\n"),
              (Records{{"a", "b"}, {"1", "x\ny"}}));
    // The separator is found from the first line: commas, then tabs.
    EXPECT_EQ(ReadAll("a,b,\"c,d\"\r\n1,2,3"), (Records{{"a", "b", "c,d"}, {"1", "2", "3"}}));
    EXPECT_EQ(ReadAll("a\tb\r1\t2\r"), (Records{{"a", "b"}, {"1", "2"}}));
    // A quote inside an unquoted field stands as it is; an empty last field counts.
    EXPECT_EQ(ReadAll("5\" disk;;\n"), (Records{{"5\" disk", "", ""}}));
    // A quoted field cut off by the end of the text keeps what it has.
    EXPECT_EQ(ReadAll("a;\"open"), (Records{{"a", "open"}}));
}

// Fields are looked through many bytes at a time: a field of any length ends at its
// separator, its line end or the end of the text, wherever that falls in the bytes looked at
// together, and a byte that merely looks like an end (a quote, another separator, bytes of
// Cyrillic) does not end it.
TEST(CsvTest, LongFieldsEndWhereverTheirEndFalls) {
    for (std::size_t length = 0; length <= 40; ++length) {
        std::string field;
        constexpr std::string_view kBytes = "abc,\"\t\xD0\x96x";
        for (std::size_t i = 0; i < length; ++i) field += kBytes[i % kBytes.size()];
        const Records each = {{field, "z"}, {"q"}};
        EXPECT_EQ(ReadAll(field + ";z\r\nq", ';'), each) << length;
        EXPECT_EQ(ReadAll(field + ";z\nq", ';'), each) << length;
        EXPECT_EQ(ReadAll(field + ";z\rq", ';'), each) << length;
        EXPECT_EQ(ReadAll("q;" + field, ';'), (Records{{"q", field}})) << length;
        // After a quoted part the rest of the field is read the same way.
        EXPECT_EQ(ReadAll("\"x\"" + field + ";z", ';'), (Records{{"x" + field, "z"}})) << length;
    }
}

TEST(CsvTest, CountsTheLinesARecordStartsOn) {
    CsvReader reader("h\r\n\r\n\"a\nb\"\r\nc\r\n", ';');
    std::vector<std::string> fields;
    std::vector<int> lines;
    while (reader.Next(fields)) lines.push_back(reader.Line());
    EXPECT_EQ(lines, (std::vector<int>{1, 3, 5}));
}

// Reads the text in pieces of that size, as a file is read: what a piece leaves unread is
// put before the next one. Each record comes with the line it starts on.
using Numbered = std::vector<std::pair<int, std::vector<std::string>>>;

Numbered ReadInPieces(std::string_view text, std::size_t pieceSize, char separator) {
    Numbered records;
    std::size_t given = std::min(pieceSize, text.size());
    std::string piece(text.substr(0, given));
    CsvReader reader(piece, separator,
                     given == text.size() ? CsvReader::Text::Whole : CsvReader::Text::FirstPiece);
    std::vector<std::string> fields;
    for (;;) {
        while (reader.Next(fields)) records.emplace_back(reader.Line(), fields);
        if (given == text.size()) return records;
        const std::string_view more = text.substr(given, pieceSize);
        given += more.size();
        piece = std::string(reader.Unread()) + std::string(more);
        reader.Continue(piece, given == text.size());
    }
}

TEST(CsvTest, ReadsATextInPiecesAsItReadsItWhole) {
    // Every piece size splits these somewhere awkward: a line end of two bytes, a doubled
    // quote, a field that spans lines, the byte order mark, a first line longer than the
    // piece, blank lines, a quote after a closing quote, no line end at the end.
    const std::string texts[] = {
        "\xEF\xBB\xBFid;\"name\";n\r\n1;\"say \"\"hi\"\"\";2\r\n\r\n2;\"two\r\nlines\";3\r\n",
        "a,b,\"c,d\"\n\n1,\"x\"y,3\n4,5,6",
        "a\tb\r1\t2\r\r3\t\"4\r5\"\r",
        "h;\"open",
    };
    for (const std::string& text : texts) {
        for (const char separator : {'\0', ';'}) {  // found from the text, or given
            CsvReader whole(text, separator);
            Numbered expected;
            std::vector<std::string> fields;
            while (whole.Next(fields)) expected.emplace_back(whole.Line(), fields);
            for (std::size_t size = 1; size <= text.size(); ++size) {
                EXPECT_EQ(ReadInPieces(text, size, separator), expected)
                    << text << " in pieces of " << size << ", separator " << separator;
            }
        }
    }
}

// Only what a spreadsheet would run is guarded; an ordinary name starting with a hyphen
// or an at sign is left as it is, and every guarded text reads back as it was.
TEST(CsvTest, GuardsOnlyWhatASpreadsheetWouldRun) {
    const struct {
        std::string text;
        bool guarded;
    } cases[] = {
        {"=HYPERLINK(\"http://x\";\"y\")", true},
        {"=Париж", true},
        {"=", true},
        {"+1+1", true},
        {"-2+3+cmd|' /C calc'!A0", true},
        {"+7 912 000-00-00", true},
        {"-A1", true},
        {"-sum(A1:A3)", true},
        {"@SUM(A1)", true},
        {"- (1)", true},
        {"-СУММ(A1)", true},
        {"-Лист1!A1", true},
        {"\tИван", true},
        {"\rИван", true},
        {"-Иван", false},
        {"- Петров", false},
        {"-Анна-Мария", false},
        {"@Маша", false},
        {"+Ёлка", false},
        {"-", false},
        {"Иванов-Петров", false},
        {"", false},
        {"'-Иван", true},  // its own apostrophe would be taken off on reading
        {"'=x", true},
        {"''-x", true},
        {"'Иван", false},
    };
    for (const auto& c : cases) {
        const std::string guarded = CsvGuarded(c.text);
        EXPECT_EQ(guarded != c.text, c.guarded) << c.text;
        if (c.guarded) {
            EXPECT_EQ(guarded, "'" + c.text);
        }
        EXPECT_EQ(CsvUnguarded(guarded), c.text) << c.text;
    }
    // A file an older writer guarded before any sign still reads back without its apostrophe.
    EXPECT_EQ(CsvUnguarded("'-Иван"), "-Иван");
}

}  // namespace
}  // namespace ardo
