#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ardo {

// A question bank as the exchange formats (Aiken, GIFT, Moodle XML) hold it, between
// reading one and writing another. Texts are UTF-8 HTML fragments.

struct QuizAnswer {
    std::string text;
    double fraction = 0;  // percent of the question's grade: 100 right, below 0 a cost
};

struct QuizQuestion {
    enum class Kind { Single, Multiple };

    Kind kind = Kind::Single;
    std::string name;
    std::string text;
    std::vector<QuizAnswer> answers;
    int line = 0;  // where it stands in the file it was read from
};

struct QuizCategory {
    std::string name;
    std::vector<QuizQuestion> questions;
};

struct Quiz {
    std::string title;  // the quiz's own name, when the format gives one
    std::vector<QuizCategory> categories;
};

// Something the reader or writer could not carry over (an item of a kind the test markup
// cannot ask, a score that had to be rounded), or the one error that stops reading.
struct QuizNote {
    int line = 0;
    std::string message;
};

struct QuizReading {
    Quiz quiz;
    std::vector<QuizNote> notes;
    std::optional<QuizNote> error;
};

}  // namespace ardo
