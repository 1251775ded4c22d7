#pragma once

#include <cstdio>
#include <string>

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

}  // namespace ardo::test
