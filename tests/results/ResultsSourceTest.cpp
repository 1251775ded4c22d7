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

// Files of two computers whose rows interleave in time and overlap: each event once, the
// first copy read, all in time order, equal times in the order read. The times make a
// permutation of several cycles, so an event put in the wrong place shows.
TEST(ResultsSourceTest, KeepsEachEventOnceInTimeOrder) {
    const auto at = [](int id, const std::string& clock, const std::string& name) {
        ResultEvent event = FinishedEvent(Uuid(id, 1));
        event.time = "2026-03-14T" + clock + ":00+03:00";
        event.name = name;
        return event;
    };
    testing::TempFolder folder;
    folder.Write("a/log.csv",
                 ResultsFileText({at(1, "09:40", "Ф"), at(2, "09:10", "Б"), at(3, "09:30", "Д"),
                                  at(4, "09:00", "А"), at(5, "09:20", "В")}));
    folder.Write("b/log.csv", ResultsFileText({at(6, "09:50", "Х"), at(2, "09:10", "копия"),
                                               at(7, "09:20", "Г"), at(8, "09:05", "Аа")}));
    ResultsSource source;
    source.folders = {folder.Path()};
    const ResultsSource::Loaded loaded = source.Load();
    std::vector<std::string> names;
    for (const ResultEvent& event : loaded.events) names.push_back(event.name);
    EXPECT_EQ(names, (std::vector<std::string>{"А", "Аа", "Б", "В", "Г", "Д", "Ф", "Х"}));
}

}  // namespace
}  // namespace ardo
