#pragma once

#include <string>
#include <vector>

#include "documents/TestSource.h"

namespace ardo::testing {

// What a test asks and how it marks, read from its markup through the scanning operations:
// enough to judge a test's content (one best answer per one-choice question, marks that
// give every possible total a mark) without running a page generator.
struct QuestionModel {
    bool checkbox = false;
    std::string type;  // the type attribute in small letters: "text", "number", "order"…
    bool skip = false;
    int ordinal = 0;                   // place among the questions that take part; 0 when skipped
    std::vector<int> scores;           // of its answers, in file order
    std::vector<std::string> texts;    // of its answers as the test has them, up to the next tag
    std::vector<std::string> matches;  // of its answers' match attributes

    // Whether the pupil types, orders or pairs rather than ticks.
    bool Typed() const { return type == "text" || type == "number"; }
    bool Placed() const { return type == "order" || type == "match"; }
    // Whether the match question's answer at index a is one the pupil pairs.
    bool Paired(std::size_t a) const;

    // Most points the question can give, and fewest (nothing ticked, or every answer with a
    // negative score ticked; nothing typed, placed or paired).
    int Maximum() const;
    int Minimum() const;
    // The 1-based numbers of the answers a full-score attempt ticks: the best one of a
    // one-choice question, every answer with points of a several-choice one.
    std::vector<int> RightAnswers() const;
};

struct DivisionModel {
    bool skip = false;
    int inquire = 1;
    std::vector<QuestionModel> questions;

    // The questions that can be drawn.
    std::vector<const QuestionModel*> Eligible() const;
    int Asked() const;
};

struct MarkModel {
    bool hasScore = false;
    bool percent = false;
    int value = 0;
    std::string text;  // between MARK and /MARK, as written

    double Threshold(int maximum) const;
};

struct TestModel {
    std::vector<DivisionModel> divisions;
    std::vector<MarkModel> marks;

    // The MARK the result page shows for an achieved total out of a maximum, as the last
    // of the greatest thresholds reached; -1 when none is reached.
    int ChosenMark(int achieved, int maximum) const;
    int QuestionsAsked() const;
    int QuestionsListed() const;
    const QuestionModel* ByOrdinal(int ordinal) const;
};

TestModel ReadTestModel(const TestSource& source);

}  // namespace ardo::testing
