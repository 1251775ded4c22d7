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

// A regrade's result replaces the one it names, which stays in the file: only the latest
// is taken, through any number of regrades, and a selection that surveyed nothing leaves
// nothing out.
TEST(ResultSelectionTest, TakesTheLatestOfARegradedResult) {
    ResultEvent original = Result("Анна", "2026-03-14T09:05:00+03:00");
    original.id = test::Uuid(1, 1);
    ResultEvent regraded = original;
    regraded.id = test::Uuid(1, 2);
    regraded.replacesId = original.id;
    ResultEvent again = original;
    again.id = test::Uuid(1, 3);
    again.replacesId = regraded.id;
    ResultEvent other = Result("Борис", "2026-03-14T09:06:00+03:00");
    other.id = test::Uuid(1, 4);

    ResultSelection unsurveyed;
    EXPECT_TRUE(unsurveyed.Takes(original));

    ResultSelection selection;
    // The replacing result may come first (files read in any order).
    for (const ResultEvent* event : {&again, &regraded, &original, &other}) {
        selection.Survey(*event);
    }
    EXPECT_FALSE(selection.Takes(original));
    EXPECT_FALSE(selection.Takes(regraded));
    EXPECT_TRUE(selection.Takes(again));
    EXPECT_TRUE(selection.Takes(other));
    selection.ClearSurvey();
    EXPECT_TRUE(selection.Takes(original));
}

// Of a pupil's attempts at one test (the name in any letter case, the test by its title and
// file) all, the best, the first or the last; the best of equal ones is the earlier. The
// other parts of the selection decide first, and a replaced result is no candidate.
TEST(ResultSelectionTest, ChoosesAPupilsAttemptsAtEachTest) {
    const auto result = [](unsigned id, std::string name, std::string time, double percent,
                           std::string file = "/srv/tests/fractions.q") {
        ResultEvent event = Result(std::move(name), std::move(time), "Дроби", std::move(file));
        event.id = test::Uuid(2, id);
        event.percent = percent;
        return event;
    };
    std::vector<ResultEvent> results = {
        result(1, "Анна", "2026-03-14T10:00:00+03:00", 60),
        // Earlier than the first by its offset, though its text reads later.
        result(2, "анна ", "2026-03-14T10:30:00+05:00", 80),
        result(3, "Анна", "2026-03-15T09:00:00+03:00", 80),
        result(4, "Анна", "2026-03-16T09:00:00+03:00", 90),
        result(5, "Анна", "2026-03-14T09:00:00+03:00", 10, "/srv/other/fractions-2.q"),
        result(6, "Борис", "2026-03-14T09:00:00+03:00", 50),
    };
    // The 90 % was regraded down to 40 %.
    ResultEvent regraded = results[3];
    regraded.id = test::Uuid(2, 7);
    regraded.replacesId = results[3].id;
    regraded.percent = 40;
    results.push_back(regraded);

    using Attempts = ResultSelection::Attempts;
    const struct {
        Attempts attempts;
        std::string lastDay;
        std::vector<unsigned> taken;
    } cases[] = {
        {Attempts::All, "", {1, 2, 3, 5, 6, 7}},   {Attempts::Best, "", {2, 5, 6}},
        {Attempts::First, "", {2, 5, 6}},          {Attempts::Last, "", {5, 6, 7}},
        {Attempts::Last, "2026-03-14", {1, 5, 6}}, {Attempts::Best, "2026-03-14", {2, 5, 6}},
    };
    for (const auto& c : cases) {
        ResultSelection selection;
        selection.SetAttempts(c.attempts);
        ASSERT_TRUE(selection.SetDays("", c.lastDay));
        for (const ResultEvent& event : results) selection.Survey(event);
        std::vector<unsigned> taken;
        for (unsigned i = 0; i < results.size(); ++i) {
            if (selection.Takes(results[i])) taken.push_back(i + 1);
        }
        EXPECT_EQ(taken, c.taken) << static_cast<int>(c.attempts) << " " << c.lastDay;
    }
}

}  // namespace
}  // namespace ardo
