#pragma once

#include <string>
#include <string_view>

#include "authoring/Quiz.h"

namespace ardo {

// Moodle XML, read and written with pugixml: a <quiz> of <question> elements, "category"
// questions naming the category of those after them.
class MoodleXmlFormat {
public:
    // Multiple-choice (one or several answers), true/false, short answer, numerical (with
    // each answer's tolerance), matching (a subquestion without text only adds its answer
    // to the list), ordering (the answers in their right order) and description questions;
    // the other types (essay, cloze, random…) are left out with a note of their line, as
    // is what the test cannot keep (a short answer's letter case, a numerical answer's
    // units, another grading of an order). A file that is no Moodle XML stops with an
    // error and its line.
    static QuizReading Read(std::string_view bytes);

    // A category question per category, then its questions with HTML texts: choices as
    // "multichoice", and "shortanswer", "numerical", "matching", "ordering", "description".
    static std::string Write(const Quiz& quiz);
};

}  // namespace ardo
