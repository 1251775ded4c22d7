// The one selection of results that the results window's filters and ardo-tool results
// export both make: a test (by title, and by file where titles are shared), a range of
// days, a part of the name in any letter case.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/ResultSelection.h"
#include "tests/support/ResultSamples.h"

namespace ardo {
namespace {

ResultEvent Result(std::string name, std::string time, std::string title = "Дроби",
                   std::string file = "/srv/tests/fractions.q") {
    ResultEvent event = test::FinishedEvent(test::Uuid(1, 1));
    event.name = std::move(name);
    event.time = std::move(time);
    event.testTitle = std::move(title);
    event.testFile = std::move(file);
    return event;
}

struct NameCase {
    const char* typed;
    bool taken;
};

TEST(ResultSelectionTest, TakesANameThatHoldsTheTextInAnyLetterCase) {
    const ResultEvent result = Result("Иванова Анна Сергеевна", "2026-03-14T09:05:00+03:00");
    const NameCase cases[] = {
        {"", true},
        {"Иванова", true},
        {"иванова", true},
        {"ИВАНОВА АННА", true},
        {"  анна  ", true},
        {"сергеевна", true},
        {"Иванов", true},
        {"Петрова", false},
        {"анна иванова", false},
        {"ivanova", false},
    };
    for (const NameCase& c : cases) {
        ResultSelection selection;
        selection.SetName(c.typed);
        EXPECT_EQ(selection.Takes(result), c.taken) << "«" << c.typed << "»";
    }
    ResultSelection latin;
    latin.SetName("SMITH");
    EXPECT_TRUE(latin.Takes(Result("John Smith", "2026-03-14T09:05:00+03:00")));
}

TEST(ResultSelectionTest, TakesATestByItsTitleAndWhereTitlesAreSharedByItsFile) {
    const std::vector<ResultEvent> results = {
        Result("А", "2026-03-14T09:00:00+03:00", "Дроби", "/srv/5a/fractions.q"),
        Result("Б", "2026-03-14T09:00:00+03:00", "Дроби", "/srv/5b/fractions-2.q"),
        Result("В", "2026-03-14T09:00:00+03:00", "дроби", "/srv/5a/fractions.q"),
        Result("Г", "2026-03-14T09:00:00+03:00", "География", "/srv/geo.q"),
    };
    const auto taken = [&results](const ResultSelection& selection) {
        std::string names;
        for (const ResultEvent& result : results) {
            if (selection.Takes(result)) names += result.name;
        }
        return names;
    };
    ResultSelection selection;
    EXPECT_EQ(taken(selection), "АБВГ");
    selection.SetTest("Дроби");
    EXPECT_EQ(taken(selection), "АБ");  // the title exactly, from every file
    selection.SetTest("Дроби", "fractions-2.q");
    EXPECT_EQ(taken(selection), "Б");
    selection.SetTest("Дроби", "");  // results whose test file is not known
    EXPECT_EQ(taken(selection), "");
    selection.SetTest("");
    EXPECT_EQ(taken(selection), "АБВГ");
}

TEST(ResultSelectionTest, TakesTheDaysOfTheResultsOwnTimeAndOnlyFinishedResults) {
    ResultSelection selection;
    ASSERT_TRUE(selection.SetDays("2026-03-14", "2026-03-15"));
    // The day the result's own clock gave, whatever the offset.
    EXPECT_TRUE(selection.Takes(Result("a", "2026-03-14T00:10:00+03:00")));
    EXPECT_TRUE(selection.Takes(Result("a", "2026-03-15T23:59:00-05:00")));
    EXPECT_FALSE(selection.Takes(Result("a", "2026-03-13T23:59:00+03:00")));
    EXPECT_FALSE(selection.Takes(Result("a", "2026-03-16T00:00:00+03:00")));
    // A time that does not read is left out once a day is asked for, and kept otherwise.
    EXPECT_FALSE(selection.Takes(Result("a", "")));
    EXPECT_FALSE(selection.Takes(Result("a", "14.03.2026 09:05")));
    ResultEvent started = Result("a", "2026-03-14T09:00:00+03:00");
    started.kind = ResultEvent::Kind::Started;
    EXPECT_FALSE(selection.Takes(started));
    ASSERT_TRUE(selection.SetDays("", "2026-03-14"));
    EXPECT_TRUE(selection.Takes(Result("a", "2020-01-01T09:00:00+03:00")));
    ASSERT_TRUE(selection.SetDays("", ""));
    EXPECT_TRUE(selection.Takes(Result("a", "")));

    // A day not of the form is refused, and the selection stays as it was.
    for (const char* day : {"14.03.2026", "2026-3-14", "2026-02-30", "2026-13-01", "2026-03-14T"}) {
        EXPECT_FALSE(ResultSelection::IsDay(day)) << day;
        EXPECT_FALSE(selection.SetDays(day, "")) << day;
        EXPECT_FALSE(selection.SetDays("", day)) << day;
    }
    EXPECT_TRUE(selection.Takes(Result("a", "")));
    EXPECT_TRUE(ResultSelection::IsDay("2028-02-29"));
}

}  // namespace
}  // namespace ardo
