// Who is writing a test now: the starts of the results that no finish of the same sitting
// came after, within a day; and the moment an event's time names.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "results/EventStamp.h"
#include "results/InProgress.h"
#include "tests/support/ResultSamples.h"

namespace ardo {
namespace {

// 2026-12-24T12:00:00+03:00.
constexpr std::time_t kNoon = 1798102800;

ResultEvent Event(ResultEvent::Kind kind, std::string name, std::time_t time,
                  std::string computer = "class-3") {
    ResultEvent event = test::FinishedEvent(test::Uuid(1, static_cast<unsigned>(time % 100000)));
    event.kind = kind;
    event.name = std::move(name);
    event.time = IsoLocalTime(time);
    event.computer = std::move(computer);
    return event;
}

std::vector<std::string> Names(const std::vector<ResultEvent>& events) {
    std::vector<std::string> names;
    for (const ResultEvent& event : events) names.push_back(event.name);
    return names;
}

TEST(InProgressTest, AStartIsOpenUntilAFinishOfItsSittingComes) {
    using Kind = ResultEvent::Kind;
    const std::vector<ResultEvent> events = {
        Event(Kind::Started, "Анна", kNoon - 3000),
        Event(Kind::Finished, "Анна", kNoon - 2000),
        // Started again after the finish: writing again.
        Event(Kind::Started, "Анна", kNoon - 1000),
        // Another computer is another sitting: the finish on class-3 does not close it.
        Event(Kind::Started, "Борис", kNoon - 2500, "class-4"),
        Event(Kind::Finished, "Борис", kNoon - 2400, "class-3"),
        // Two starts without a finish: the latest one is shown.
        Event(Kind::Started, "Вера", kNoon - 1500),
        Event(Kind::Started, "Вера", kNoon - 500),
        // More than a day ago: left, not writing.
        Event(Kind::Started, "Глеб", kNoon - InProgress::kLeftAfterSeconds - 1),
        // A clock ahead of this one still counts.
        Event(Kind::Started, "Дина", kNoon + 60),
    };
    const std::vector<ResultEvent> writing = InProgress::Find(events, kNoon);
    EXPECT_EQ(Names(writing), (std::vector<std::string>{"Борис", "Анна", "Вера", "Дина"}));
    EXPECT_EQ(writing[2].time, IsoLocalTime(kNoon - 500));

    ResultEvent unreadable = Event(Kind::Started, "Ель", kNoon);
    unreadable.time = "вчера";
    EXPECT_TRUE(InProgress::Find({unreadable}, kNoon).empty());
}

struct TimeCase {
    const char* text;
    std::time_t moment;
};

// A finish that names its attempt closes that start and no other: a pupil who began again
// on the same computer is still writing the second attempt when the first one's answers
// come in late.
TEST(InProgressTest, AFinishClosesTheStartItNamesAsItsAttempt) {
    using Kind = ResultEvent::Kind;
    ResultEvent first = Event(Kind::Started, "Анна", kNoon - 3000);
    ResultEvent second = Event(Kind::Started, "Анна", kNoon - 2000);
    ResultEvent finish = Event(Kind::Finished, "Анна", kNoon - 1000);
    finish.attemptId = first.id;
    EXPECT_EQ(Names(InProgress::Find({first, second, finish}, kNoon)),
              (std::vector<std::string>{"Анна"}));
    EXPECT_EQ(InProgress::Find({first, second, finish}, kNoon)[0].id, second.id);

    // The second attempt's finish closes it; one listed before its start does too.
    ResultEvent secondFinish = Event(Kind::Finished, "Анна", kNoon - 500);
    secondFinish.attemptId = second.id;
    EXPECT_TRUE(InProgress::Find({first, second, finish, secondFinish}, kNoon).empty());
    EXPECT_TRUE(InProgress::Find({secondFinish, first, finish, second}, kNoon).empty());
}

TEST(InProgressTest, ReadsTheMomentOfAnIsoTime) {
    const TimeCase cases[] = {
        {"2026-12-24T12:00:00+03:00", kNoon}, {"2026-12-24T09:00:00Z", kNoon},
        {"2026-12-24T04:00:00-05:00", kNoon}, {"2026-12-24T14:30:00+0530", kNoon},
        {"2026-12-24T12:00+03:00", kNoon},    {"2026-12-24T12:00:59+03:00", kNoon + 59},
        {"1970-01-01T00:00:00Z", 0},          {"2028-02-29T00:00:00Z", 1835395200},
    };
    for (const TimeCase& c : cases) EXPECT_EQ(ParseIsoTime(c.text), c.moment) << c.text;
    for (const char* bad : {"", "вчера", "2026-12-24", "2026-02-30T12:00:00Z",
                            "2026-12-24T25:00:00Z", "2026-12-24T12:00:00+3", "2026-12-24 12:00:00Z",
                            "2026-12-24T12:00:00+03:00 ", "2026-12-24T12:0a:00Z"}) {
        EXPECT_FALSE(ParseIsoTime(bad).has_value()) << bad;
    }
    // What IsoLocalTime writes reads back as its moment, and so does a local time without
    // an offset.
    EXPECT_EQ(ParseIsoTime(IsoLocalTime(kNoon)), kNoon);
    const std::string local = IsoLocalTime(kNoon).substr(0, 19);
    EXPECT_EQ(ParseIsoTime(local), kNoon) << local;
}

}  // namespace
}  // namespace ardo
