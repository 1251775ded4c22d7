#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "results/ResultsReadAhead.h"

namespace ardo {
namespace {

// The n-th result of a long run: its texts and its questions differ in length from one to
// the next, so that one kept in the room of an earlier one shows if any of that one stays.
ResultEvent Numbered(int n) {
    ResultEvent event;
    event.id = std::to_string(n);
    event.name = std::string(static_cast<std::size_t>(n % 7), 'a' + static_cast<char>(n % 26));
    event.kind = n % 3 == 0 ? ResultEvent::Kind::Started : ResultEvent::Kind::Finished;
    for (int q = 0; q < n % 4; ++q) event.questions.push_back({q + 1, q, 3, std::to_string(n)});
    return event;
}

// What of a result the test looks at, in one line.
std::string Told(const ResultEvent& event) {
    std::string told = event.id + " " + event.name + " " + std::string(KindText(event.kind));
    for (const QuestionOutcome& question : event.questions) told += " " + question.answers;
    return told;
}

// Gives count results the way a results file's reading does: one event, filled afresh
// for each row.
EachResult Results(int count, std::thread::id* readOn = nullptr, int* given = nullptr) {
    return [=](const std::function<void(const ResultEvent&)>& take) {
        if (readOn != nullptr) *readOn = std::this_thread::get_id();
        ResultEvent event;
        for (int n = 0; n < count; ++n) {
            event = Numbered(n);
            if (given != nullptr) ++*given;
            take(event);
        }
    };
}

TEST(ResultsReadAheadTest, EveryResultArrivesWholeAndInItsOrderOnTheCallersThread) {
    const std::thread::id caller = std::this_thread::get_id();
    for (const int count : {0, 1, 255, 256, 257, 5000}) {
        SCOPED_TRACE(count);
        std::thread::id readOn;
        int taken = 0;
        int takenElsewhere = 0;
        ResultsReadAhead::ForEach(Results(count, &readOn), [&](const ResultEvent& event) {
            const ResultEvent expected = Numbered(taken++);
            if (std::this_thread::get_id() != caller) ++takenElsewhere;
            ASSERT_EQ(Told(event), Told(expected));
        });
        EXPECT_EQ(taken, count);
        EXPECT_EQ(takenElsewhere, 0);
        EXPECT_NE(readOn, caller);
    }
}

// A reading that fails half-way: the results read before it are taken, then its error
// comes out here.
TEST(ResultsReadAheadTest, WhatTheReadingThrowsComesAfterTheResultsBeforeIt) {
    const EachResult failing = [](const std::function<void(const ResultEvent&)>& take) {
        for (int n = 0; n < 1000; ++n) take(Numbered(n));
        throw std::runtime_error("the file went");
    };
    int taken = 0;
    try {
        ResultsReadAhead::ForEach(failing, [&](const ResultEvent&) { ++taken; });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the file went");
    }
    EXPECT_EQ(taken, 1000);
}

// A taker that gives up ends the reading soon after, not at the end of a long file, and
// its error comes out here.
TEST(ResultsReadAheadTest, ATakerThatFailsStopsTheReading) {
    int given = 0;
    int taken = 0;
    try {
        ResultsReadAhead::ForEach(Results(10'000'000, nullptr, &given), [&](const ResultEvent&) {
            if (++taken == 10) throw std::runtime_error("no room for the book");
        });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "no room for the book");
    }
    EXPECT_EQ(taken, 10);
    EXPECT_LT(given, 10'000);
}

}  // namespace
}  // namespace ardo
