#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardo {

// A question bank as the exchange formats (Aiken, GIFT, Moodle XML) hold it, between
// reading one and writing another. Texts and feedback are UTF-8 HTML fragments.

// How a text refers to one of the bank's pictures: this prefix and the picture's name.
// It is Moodle's own form, so its XML keeps it as written; the test gets a real path.
inline constexpr std::string_view kPictureReference = "@@PLUGINFILE@@/";

struct QuizAnswer {
    // A choice or an accepted answer; a number of a numerical question ("3.5"); the left
    // side of a matching pair, empty for a distractor that only adds its right side; an
    // item of an ordering question, the items in their right order.
    std::string text;
    double fraction = 0;  // percent of the question's grade: 100 right, below 0 a cost
    std::string feedback;
    double tolerance = 0;    // numerical: how far from the number an answer may lie
    std::string match = {};  // matching: the right side of the pair
};

struct QuizQuestion {
    // A description asks nothing: its text stands before the questions after it, as the
    // shared text and figure of a division. A short answer is typed and compared with the
    // answers' texts, a numerical one with their numbers; a matching question pairs each
    // left side with its right one, an ordering question puts its items in order.
    enum class Kind { Single, Multiple, Description, ShortAnswer, Numerical, Matching, Ordering };

    Kind kind = Kind::Single;
    std::string name;
    std::string text;
    std::vector<QuizAnswer> answers;
    std::string feedback;  // for the whole question, whatever was chosen
    double mark = 1;       // what the question is worth against the others
    int line = 0;          // where it stands in the file it was read from
};

struct QuizCategory {
    std::string name;  // a path of Moodle's: parts apart by "/", a "/" of a name as "//"
    std::vector<QuizQuestion> questions;
};

// A picture of the bank. Its name is safe as a file name (letters, digits, "-", "_", one
// "." before the extension) and unique in the bank.
struct QuizPicture {
    std::string name;
    std::string bytes;
    std::string source;  // where it came from: a path of the test, a name in the bank
};

struct Quiz {
    std::string title;  // the quiz's own name, when the format gives one
    std::vector<QuizCategory> categories;
    std::vector<QuizPicture> pictures;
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
    std::vector<QuizNote> faults;  // malformed items, each left out; the others are kept
    std::optional<QuizNote> error;
};

}  // namespace ardo
