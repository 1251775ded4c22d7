#include <gtest/gtest.h>

#include "results/ResultsFile.h"
#include "results/ResultsSource.h"
#include "tests/support/ResultSamples.h"
#include "tests/support/TempFolder.h"

namespace ardo {
namespace {

using test::FinishedEvent;
using test::Uuid;

std::string ResultsFileText(const std::vector<ResultEvent>& events) {
    std::string text = "\xEF\xBB\xBF" + ResultsFile::HeaderRow();
    for (const ResultEvent& event : events) text += ResultsFile::Row(event);
    return text;
}

// Every results file under the folders, each event once, and nothing read again while
// nothing changed.
TEST(ResultsSourceTest, ReadsTheTestFoldersAgainOnlyWhenTheyChange) {
    testing::TempFolder folder;
    const std::string journal =
        folder.Write("7a/log.csv", ResultsFileText({FinishedEvent(Uuid(1, 1))}));
    // The same event copied elsewhere, another table, a hidden folder.
    folder.Write("7a/copy/log.csv", ResultsFileText({FinishedEvent(Uuid(1, 1))}));
    folder.Write("7b/LOG.CSV", ResultsFileText({FinishedEvent(Uuid(2, 1))}));
    folder.Write("7a/marks.csv", "фамилия;оценка\r\n");
    folder.Write("7a/.old/log.csv", ResultsFileText({FinishedEvent(Uuid(3, 1))}));

    ResultsSource source;
    source.folders = {folder.Path(), folder.File("missing")};
    ResultsSource::Loaded first = source.Load();
    EXPECT_FALSE(first.failed);
    EXPECT_EQ(first.files.size(), 3u);
    ASSERT_EQ(first.events.size(), 2u);
    EXPECT_TRUE(first.problems.empty());

    ResultsSource::Loaded again = source.Load(first.stamp);
    EXPECT_TRUE(again.unchanged);
    EXPECT_TRUE(again.events.empty());

    std::string error;
    ASSERT_TRUE(
        ResultsFile::AppendRow(journal, ResultsFile::Row(FinishedEvent(Uuid(1, 2))), error));
    ResultsSource::Loaded changed = source.Load(first.stamp);
    EXPECT_FALSE(changed.unchanged);
    EXPECT_EQ(changed.events.size(), 3u);

    // One file that is not there fails, and says why.
    source.kind = ResultsSource::Kind::File;
    source.file = folder.File("none.csv");
    const ResultsSource::Loaded missing = source.Load();
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(missing.problems.size(), 1u);
}

}  // namespace
}  // namespace ardo
