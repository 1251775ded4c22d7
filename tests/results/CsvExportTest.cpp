#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/CsvExport.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "tests/support/ResultSamples.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace ardo {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// An export is a results file of its own: it opens in a spreadsheet as one and reads back
// as the results it was made of, in their order.
TEST(CsvExportTest, WritesAResultsFileThatReadsBackAsTheResults) {
    TempFolder folder;
    const std::vector<ResultEvent> results = {test::FinishedEvent(test::Uuid(1, 2)),
                                              test::FinishedEvent(test::Uuid(1, 1))};
    const std::string path = folder.Write("export.csv", "an older export");
    std::string error;
    ASSERT_TRUE(CsvExport::Write(path, results, error)) << error;
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes, ResultsFile::FileHead() + ResultsFile::Row(results[0]) +
                         ResultsFile::Row(results[1]));
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF"));
    ResultsReader::Report report;
    ASSERT_TRUE(ResultsReader::ReadFile(path, report));
    EXPECT_TRUE(report.problems.empty());
    ASSERT_EQ(report.events.size(), 2u);
    EXPECT_EQ(report.events[0].id, results[0].id);
    EXPECT_EQ(report.events[1].name, "Иванова Анна");

    ASSERT_TRUE(CsvExport::Write(path, {}, error)) << error;
    EXPECT_EQ(ReadBytes(path), ResultsFile::FileHead());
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
