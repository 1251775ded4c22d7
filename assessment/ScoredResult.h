#pragma once

#include <optional>
#include <string>
#include <vector>

#include "assessment/FocusAbsences.h"
#include "results/ResultEvent.h"

namespace ardo {

// How an asked question takes its answers, and so how it is scored and reported.
enum class AnswerKind {
    OneChoice,  // radio buttons: the score of the answer ticked
    Choices,    // checkboxes: the sum of the scores of the answers ticked
};

// One ANSWER of an asked question as it was scored.
struct ScoredAnswer {
    int position = 0;  // its tag in the test text
    int score = 0;     // the score the test gives it
    int tick = 0;      // Choices: the submitted "QkAa" value, 0 when not ticked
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
    std::string tickedAnswers;  // as the results file shows them: "2", "1,3"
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
