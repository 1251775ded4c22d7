#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/ResultRowStore.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "tests/support/ResultSamples.h"

namespace ardo {
namespace {

using test::FinishedEvent;
using test::Uuid;

void ExpectSameEvent(const ResultEvent& got, const ResultEvent& expected) {
    EXPECT_EQ(got.id, expected.id);
    EXPECT_EQ(got.time, expected.time);
    EXPECT_EQ(got.kind, expected.kind);
    EXPECT_EQ(got.testTitle, expected.testTitle);
    EXPECT_EQ(got.testFile, expected.testFile);
    EXPECT_EQ(got.name, expected.name);
    EXPECT_EQ(got.computer, expected.computer);
    EXPECT_EQ(got.points, expected.points);
    EXPECT_EQ(got.maxPoints, expected.maxPoints);
    EXPECT_EQ(got.percent, expected.percent);
    EXPECT_EQ(got.mark, expected.mark);
    EXPECT_EQ(got.markPlace, expected.markPlace);
    ASSERT_EQ(got.questions.size(), expected.questions.size());
    for (std::size_t i = 0; i < got.questions.size(); ++i) {
        EXPECT_EQ(got.questions[i].number, expected.questions[i].number);
        EXPECT_EQ(got.questions[i].points, expected.questions[i].points);
        EXPECT_EQ(got.questions[i].maxPoints, expected.questions[i].maxPoints);
        EXPECT_EQ(got.questions[i].answers, expected.questions[i].answers);
    }
    EXPECT_EQ(got.testEncoded, expected.testEncoded);
    EXPECT_EQ(got.sealedQuestions, expected.sealedQuestions);
    EXPECT_EQ(got.awayCount, expected.awayCount);
    EXPECT_EQ(got.awaySeconds, expected.awaySeconds);
    EXPECT_EQ(got.attemptId, expected.attemptId);
    EXPECT_EQ(got.replacesId, expected.replacesId);
}

// Events unlike each other in every field the store packs: a start, negative and large
// numbers, empty texts, a protected cell, a name longer than a block of the store.
std::vector<ResultEvent> UnlikeEvents() {
    std::vector<ResultEvent> events;
    ResultEvent started = FinishedEvent(Uuid(1, 1));
    started.kind = ResultEvent::Kind::Started;
    started.questions.clear();
    started.points = started.maxPoints = 0;
    started.mark.clear();
    events.push_back(started);
    ResultEvent finished = FinishedEvent(Uuid(1, 2));
    finished.attemptId = started.id;
    finished.markPlace = 3;
    finished.awayCount = -5;
    finished.awaySeconds = 2000000000;
    finished.questions.push_back({2000000000, -7, -2000000000, "вода; \"кипит\", 100 °C"});
    // Points at the edges of those packed in one byte with their most points.
    finished.questions.push_back({3, 7, -8, ""});
    finished.questions.push_back({4, -8, 8, "1"});
    finished.questions.push_back({5, 8, 7, ""});
    finished.percent = 66.66666666666667;
    events.push_back(finished);
    ResultEvent sealed = FinishedEvent(Uuid(1, 3));
    sealed.questions.clear();
    sealed.testEncoded = true;
    sealed.sealedQuestions = "sealed:c2VhbGVk";
    sealed.replacesId = finished.id;
    events.push_back(sealed);
    ResultEvent empty;
    empty.id = Uuid(1, 4);
    events.push_back(empty);
    ResultEvent longName = FinishedEvent(Uuid(1, 5));
    longName.name = std::string(3 << 20, 'a');
    events.push_back(longName);
    events.push_back(FinishedEvent(Uuid(1, 6)));
    return events;
}

TEST(ResultRowStoreTest, GivesBackEachRowAsItWasKept) {
    const std::vector<ResultEvent> events = UnlikeEvents();
    ResultRowStore store;
    for (const ResultEvent& event : events) store.Add(event);
    ASSERT_EQ(store.size(), events.size());
    for (std::size_t at = 0; at < events.size(); ++at) {
        SCOPED_TRACE(at);
        ExpectSameEvent(store.EventAt(at), events[at]);
        EXPECT_EQ(store.KindAt(at), events[at].kind);
        EXPECT_EQ(store.IdAt(at), events[at].id);
        EXPECT_EQ(store.TimeAt(at), events[at].time);
        EXPECT_EQ(store.NameAt(at), events[at].name);
        EXPECT_EQ(store.AttemptIdAt(at), events[at].attemptId);
        EXPECT_EQ(store.TestTitleAt(at), events[at].testTitle);
        EXPECT_EQ(store.TestFileAt(at), events[at].testFile);
        EXPECT_EQ(store.ComputerAt(at), events[at].computer);
        EXPECT_EQ(store.MarkAt(at), events[at].mark);
        EXPECT_EQ(store.PointsAt(at), events[at].points);
        EXPECT_EQ(store.PercentAt(at), events[at].percent);
        EXPECT_EQ(store.TestEncodedAt(at), events[at].testEncoded);
        EXPECT_EQ(store.AwayCountAt(at), events[at].awayCount);
        EXPECT_EQ(store.AwaySecondsAt(at), events[at].awaySeconds);
        std::vector<QuestionView> questions;
        store.ReadQuestions(at, questions);
        ASSERT_EQ(questions.size(), events[at].questions.size());
        for (std::size_t q = 0; q < questions.size(); ++q) {
            EXPECT_EQ(questions[q].number, events[at].questions[q].number);
            EXPECT_EQ(questions[q].points, events[at].questions[q].points);
            EXPECT_EQ(questions[q].maxPoints, events[at].questions[q].maxPoints);
            EXPECT_EQ(questions[q].answers, events[at].questions[q].answers);
        }
    }
    // A row read without its questions has none, and a row read after a longer one has
    // only its own.
    ResultsReader::Row row;
    store.ReadRow(1, row);
    store.ReadRow(0, row, false);
    EXPECT_TRUE(row.questions.empty());
    store.ReadRow(1, row);
    store.ReadRow(5, row);
    EXPECT_EQ(row.questions.size(), 3u);
    // Rows of one test share their pair; another title or file does not.
    EXPECT_EQ(store.TestPairAt(1), store.TestPairAt(5));
    EXPECT_NE(store.TestPairAt(1), store.TestPairAt(3));
}

// The rows as ResultsReader reads them from a file keep what the reader gave.
TEST(ResultRowStoreTest, KeepsTheRowsOfAFileAsTheyAreRead) {
    std::string text = ResultsFile::HeaderRow();
    const std::vector<ResultEvent> events = UnlikeEvents();
    for (const ResultEvent& event : events) text += ResultsFile::Row(event);
    ResultRowStore store;
    std::vector<ResultEvent> read;
    std::vector<std::string> problems;
    ResultsReader::ReadRows(text, "results.csv", problems, [&](const ResultsReader::Row& row) {
        store.Add(row);
        read.push_back(ResultsReader::EventOf(row));
    });
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(store.size(), read.size());
    for (std::size_t at = 0; at < read.size(); ++at) ExpectSameEvent(store.EventAt(at), read[at]);
}

TEST(ResultRowStoreTest, KeepsTheFirstCopyOfEachIdInTheOrderOfTheTimes) {
    const auto event = [](unsigned number, const std::string& time, const std::string& name) {
        ResultEvent result = FinishedEvent(Uuid(2, number));
        result.time = time;
        result.name = name;
        return result;
    };
    ResultRowStore store;
    for (const ResultEvent& result : {
             event(1, "2026-12-01T10:00:00+03:00", "first of 1"),
             event(2, "2026-12-01T09:00:00+03:00", "2"),
             event(1, "2026-12-01T08:00:00+03:00", "copy of 1"),
             event(3, "2026-12-01T10:00:00+03:00", "3, as early as 1"),
             event(2, "2026-12-01T11:00:00+03:00", "copy of 2"),
             event(4, "2026-12-01T07:00:00+03:00", "4"),
         }) {
        store.Add(result);
    }
    store.KeepEachOnce();
    std::vector<std::string> names;
    for (std::size_t at = 0; at < store.size(); ++at) names.emplace_back(store.NameAt(at));
    EXPECT_EQ(names, (std::vector<std::string>{"4", "2", "first of 1", "3, as early as 1"}));

    // Many copies of one id cost no more than one each.
    ResultRowStore copies;
    for (int i = 0; i < 20000; ++i) copies.Add(event(9, "2026-12-01T10:00:00+03:00", "9"));
    copies.KeepEachOnce();
    EXPECT_EQ(copies.size(), 1u);
}

// Rows put in order after many thousands were kept (the store keeps them in parts of a few
// thousand) each keep all their own fields, whichever part they came from.
TEST(ResultRowStoreTest, PutsManyRowsInOrderWithAllTheirFields) {
    constexpr int kRows = 10000;
    ResultRowStore store;
    std::vector<ResultEvent> events;
    for (int i = 0; i < kRows; ++i) {
        ResultEvent result = FinishedEvent(Uuid(3, static_cast<unsigned>(i)));
        // Later rows have earlier times, so that the order is turned round.
        result.time = "2026-12-01T10:00:00+03:00 " + std::to_string(200000 - i);
        result.name = "pupil " + std::to_string(i);
        result.points = i;
        result.awayCount = i % 7 - 3;
        result.awaySeconds = i * 1000;
        result.markPlace = i % 5;
        result.testEncoded = i % 3 == 0;
        store.Add(result);
        events.push_back(result);
    }
    store.Add(events[kRows / 2]);  // a later copy, let go
    store.KeepEachOnce();
    ASSERT_EQ(store.size(), static_cast<std::size_t>(kRows));
    for (std::size_t at = 0; at < store.size(); ++at) {
        const ResultEvent& expected = events[kRows - 1 - at];
        SCOPED_TRACE(at);
        ExpectSameEvent(store.EventAt(at), expected);
        ASSERT_EQ(store.PointsAt(at), expected.points);
        ASSERT_EQ(store.AwayCountAt(at), expected.awayCount);
        ASSERT_EQ(store.AwaySecondsAt(at), expected.awaySeconds);
        ASSERT_EQ(store.TestEncodedAt(at), expected.testEncoded);
    }
}

}  // namespace
}  // namespace ardo
