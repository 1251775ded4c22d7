// How long an attempt took: a result's time minus the time of the start it names.

#include "results/AttemptTimes.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/ResultSamples.h"

namespace ardo {
namespace {

ResultEvent Event(ResultEvent::Kind kind, unsigned id, std::string time, std::string attempt = "") {
    ResultEvent event = test::FinishedEvent(test::Uuid(3, id));
    event.kind = kind;
    event.time = std::move(time);
    event.attemptId = std::move(attempt);
    return event;
}

TEST(AttemptTimesTest, AResultTakesTheTimeSinceTheStartOfItsAttempt) {
    using Kind = ResultEvent::Kind;
    AttemptTimes times;
    const ResultEvent start = Event(Kind::Started, 1, "2026-03-14T09:05:00+03:00");
    times.Add(start);
    times.Add(Event(Kind::Started, 2, "not a time"));
    // A finish is no start, even when another result names its id.
    times.Add(Event(Kind::Finished, 3, "2026-03-14T09:00:00+03:00"));

    const struct {
        const char* what;
        ResultEvent finished;
        std::optional<long long> seconds;
    } cases[] = {
        {"the same offset", Event(Kind::Finished, 4, "2026-03-14T09:17:30+03:00", start.id), 750},
        {"another offset", Event(Kind::Finished, 5, "2026-03-14T07:06:00+01:00", start.id), 60},
        {"no attempt", Event(Kind::Finished, 6, "2026-03-14T09:17:30+03:00"), std::nullopt},
        {"a start not seen",
         Event(Kind::Finished, 7, "2026-03-14T09:17:30+03:00", test::Uuid(3, 9)), std::nullopt},
        {"a start whose time does not read",
         Event(Kind::Finished, 8, "2026-03-14T09:17:30+03:00", test::Uuid(3, 2)), std::nullopt},
        {"a finish whose time does not read", Event(Kind::Finished, 9, "вчера", start.id),
         std::nullopt},
        {"a finish before its start",
         Event(Kind::Finished, 10, "2026-03-14T09:00:00+03:00", start.id), std::nullopt},
        {"a finish named by a result",
         Event(Kind::Finished, 11, "2026-03-14T09:10:00+03:00", test::Uuid(3, 3)), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(times.Seconds(c.finished), c.seconds) << c.what;
    }
    EXPECT_EQ(AttemptTimes::Between("2026-03-14T09:00:00Z", "2026-03-14T12:00:01+03:00"), 1);
    EXPECT_EQ(AttemptTimes::Between("", "2026-03-14T12:00:01+03:00"), std::nullopt);
}

}  // namespace
}  // namespace ardo
