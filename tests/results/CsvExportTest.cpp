#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/CsvExport.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "tests/support/ResultSamples.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TimeZone.h"

namespace ardo {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// A row of the results file with the export's last cell, the time a spreadsheet reads.
std::string WithTime(const std::string& row, const std::string& time) {
    return row.substr(0, row.size() - 2) + ";" + time + "\r\n";
}

// An export is a results file of its own: it opens in a spreadsheet as one and reads back
// as the results it was made of, in their order.
TEST(CsvExportTest, WritesAResultsFileThatReadsBackAsTheResults) {
    const testing::TimeZone moscow("<+03>-3");
    TempFolder folder;
    const std::vector<ResultEvent> results = {test::FinishedEvent(test::Uuid(1, 2)),
                                              test::FinishedEvent(test::Uuid(1, 1))};
    const std::string path = folder.Write("export.csv", "an older export");
    std::string error;
    ASSERT_TRUE(CsvExport::Write(path, results, error)) << error;
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes, WithTime(ResultsFile::FileHead(), "дата и время") +
                         WithTime(ResultsFile::Row(results[0]), "2026-12-24 09:15:00") +
                         WithTime(ResultsFile::Row(results[1]), "2026-12-24 09:15:00"));
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF"));
    ResultsReader::Report report;
    ASSERT_TRUE(ResultsReader::ReadFile(path, report));
    EXPECT_TRUE(report.problems.empty());
    ASSERT_EQ(report.events.size(), 2u);
    EXPECT_EQ(report.events[0].id, results[0].id);
    EXPECT_EQ(report.events[1].name, "Иванова Анна");
    EXPECT_EQ(report.events[1].time, results[1].time);
    EXPECT_EQ(report.events[1].points, results[1].points);

    ASSERT_TRUE(CsvExport::Write(path, {}, error)) << error;
    EXPECT_EQ(ReadBytes(path), WithTime(ResultsFile::FileHead(), "дата и время"));
}

// The text time keeps its offset; the last column gives the same moment on this computer's
// clock as a spreadsheet reads a date, and nothing for a time that reads as none.
TEST(CsvExportTest, EachTimeAlsoStandsAsASpreadsheetDateOnThisComputersClock) {
    const testing::TimeZone fiveHoursEast("<+05>-5");
    TempFolder folder;
    const struct {
        const char* time;
        const char* shown;
    } cases[] = {
        {"2026-03-14T09:05:00+03:00", "2026-03-14 11:05:00"},
        {"2026-03-14T23:30:00-02:00", "2026-03-15 06:30:00"},  // the next day here
        {"2026-03-14T09:05:00Z", "2026-03-14 14:05:00"},
        {"2026-03-14T09:05", "2026-03-14 09:05:00"},  // no offset: this computer's time
        {"вчера", ""},
    };
    std::vector<ResultEvent> results;
    for (const auto& c : cases) {
        results.push_back(
            test::FinishedEvent(test::Uuid(1, static_cast<unsigned>(results.size()))));
        results.back().time = c.time;
    }
    const std::string path = folder.File("export.csv");
    std::string error;
    ASSERT_TRUE(CsvExport::Write(path, results, error)) << error;
    const std::string bytes = ReadBytes(path);
    std::string expected = WithTime(ResultsFile::FileHead(), "дата и время");
    for (std::size_t i = 0; i < results.size(); ++i) {
        expected += WithTime(ResultsFile::Row(results[i]), cases[i].shown);
    }
    EXPECT_EQ(bytes, expected);
    // The results file's own time stays as it was recorded.
    EXPECT_NE(bytes.find(";2026-03-14T23:30:00-02:00;"), std::string::npos);
}

TEST(CsvExportTest, AFileThatCannotBeWrittenSaysWhereAndLeavesNothing) {
    TempFolder folder;
    std::string error;
    const std::string missing = folder.File("gone/export.csv");
    EXPECT_FALSE(CsvExport::Write(missing, {test::FinishedEvent(test::Uuid(1, 1))}, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    folder.Write("taken/keep", "x");
    error.clear();
    EXPECT_FALSE(CsvExport::Write(folder.File("taken"), {}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(folder.File("taken/keep")), "x");
}

}  // namespace
}  // namespace ardo
