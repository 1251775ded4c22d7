#pragma once

#include <optional>
#include <string>
#include <vector>

#include "assessment/FocusAbsences.h"
#include "assessment/QuestionType.h"
#include "results/ResultEvent.h"

namespace ardo {

// One ANSWER of an asked question as it was scored.
struct ScoredAnswer {
    int position = 0;  // its tag in the test text
    int score = 0;     // the score the test gives it
    int tick = 0;      // Choices: the submitted "QkAa" value, 0 when not ticked
    // Order: the place the pupil gave it, from 1; Match: the pair the pupil chose for it, as
    // a number into the question's pairs, from 1. 0 when none was given.
    int given = 0;
    int pair = 0;        // Match: its right pair, from 1; 0 for a pair that answers nothing
    bool right = false;  // Order, Match: it stands in its place, or has its pair
    bool shown = true;   // false for a Match answer without text: it only offers its pair
};

// One asked question of a submission: what it could give, what it gave, and what the
// errors list shows of it.
struct ScoredQuestion {
    int number = 0;   // page question k
    int ordinal = 0;  // the question's number in the test
    AnswerKind kind = AnswerKind::OneChoice;
    int position = 0;  // its QUESTION tag in the test text
    int end = 0;       // the tag that ends it (a DIVISION, /DIVISION or QUESTION tag)
    int maximum = 0;
    int achieved = 0;
    int ticked = 0;  // OneChoice: the submitted answer number "Qk", 0 when none
    std::vector<ScoredAnswer> answers;
    std::string typed;               // Text, Number: what the pupil typed, "" for nothing
    std::vector<std::string> pairs;  // Match: the pairs offered, each once, as the test gives them
    std::string tickedAnswers;       // as the results file shows them: "2", "1,3"
};

// A submission scored once: what the result page, the journal record and the results
// event are all written from, so that they always agree.
struct ScoredResult {
    // The request's fields as sent (Windows-1251, decoded).
    std::string testPath;
    std::string name;
    std::string log;
    std::string res;

    // False when a page question's ordinal named no question of the test: the page and
    // the journal then show no totals, and the totals are those of the questions before.
    bool complete = true;
    int achieved = 0;
    int maximum = 0;
    std::vector<ScoredQuestion> questions;  // each asked question that the test holds whole

    // The MARK the totals reach; its text as the test gives it (HTML) when it has a /mark.
    bool markReached = false;
    bool markHasText = false;
    std::string markText;
    // Where the mark stands among the test's marks from the lowest threshold up (1 for
    // the lowest; marks of one threshold share a place); 0 when no mark is reached.
    int markPlace = 0;

    // Exam mode: how often and how long the test window was left.
    std::optional<FocusAbsences> absences;

    // The achieved share of the maximum in percent; 0 for a zero maximum.
    double Percent() const;
    // The mark's text as the results record keeps it; empty when no mark shows.
    std::string ShownMarkText() const;
    // The questions as the results record keeps them.
    std::vector<QuestionOutcome> Outcomes() const;
};

}  // namespace ardo
