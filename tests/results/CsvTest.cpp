#include <gtest/gtest.h>

#include <string>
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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvField(c.text, ';'), c.written) << c.text;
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

TEST(CsvTest, CountsTheLinesARecordStartsOn) {
    CsvReader reader("h\r\n\r\n\"a\nb\"\r\nc\r\n", ';');
    std::vector<std::string> fields;
    std::vector<int> lines;
    while (reader.Next(fields)) lines.push_back(reader.Line());
    EXPECT_EQ(lines, (std::vector<int>{1, 3, 5}));
}

}  // namespace
}  // namespace ardo
