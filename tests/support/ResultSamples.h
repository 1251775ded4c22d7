#pragma once

#include <cstdio>
#include <string>

#include "results/EventStamp.h"
#include "results/ResultEvent.h"

namespace ardo::test {

// A UUID v4 made of two counters, so that each computer and event has its own.
inline std::string Uuid(unsigned computer, unsigned number) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", computer, number);
    return text;
}

// A scored result with three asked questions, one of them unanswered.
inline ResultEvent FinishedEvent(const std::string& id) {
    ResultEvent event;
    event.id = id;
    event.time = "2026-12-24T09:15:00+03:00";
    event.kind = ResultEvent::Kind::Finished;
    event.testTitle = "Дроби, 5 класс";
    event.testFile = "/srv/tests/fractions-5.q";
    event.name = "Иванова Анна";
    event.computer = "class-3";
    event.points = 7;
    event.maxPoints = 10;
    event.percent = 70;
    event.mark = "Хорошо";
    event.questions = {{3, 2, 2, "1,3"}, {1, 0, 1, ""}, {2, 5, 7, "2"}};
    event.awayCount = 1;
    event.awaySeconds = 12;
    return event;
}

// One of a class's finished results, for benchmarks of many rows: the row's number names
// the test-taker, tests take turns, questions of one and two points, answers ticked in turn.
inline ResultEvent ClassResult(int row, int tests, int questions) {
    ResultEvent event;
    event.id = NewEventId();
    event.time = "2026-03-14T09:05:00+03:00";
    event.kind = ResultEvent::Kind::Finished;
    event.testTitle = "Контрольная работа № " + std::to_string(row % tests + 1);
    event.testFile = "/srv/school/tests/control-" + std::to_string(row % tests + 1) + ".q";
    event.name = "Ученик " + std::to_string(row);
    event.computer = "class-7-" + std::to_string(row % 30);
    for (int q = 1; q <= questions; ++q) {
        const int maximum = q % 2 + 1;
        const int points = (row + q) % 3 == 0 ? 0 : maximum;
        event.questions.push_back({q, points, maximum, std::to_string((row + q) % 4 + 1)});
        event.points += points;
        event.maxPoints += maximum;
    }
    event.percent = event.points * 100.0 / event.maxPoints;
    event.mark = event.percent >= 80 ? "5 (отлично)" : "4 (хорошо)";
    return event;
}

}  // namespace ardo::test
