#pragma once

#include <string>
#include <string_view>

#include "authoring/Quiz.h"

namespace ardo {

// Moodle XML, read and written with pugixml: a <quiz> of <question> elements, "category"
// questions naming the category of those after them.
class MoodleXmlFormat {
public:
    // Multiple-choice (one or several answers) and true/false questions; the other types
    // (matching, numerical, short answer, essay, cloze, description…) are left out with a
    // note of their line. A file that is no Moodle XML stops with an error and its line.
    static QuizReading Read(std::string_view bytes);

    // A category question per category, then its questions as "multichoice" with HTML texts.
    static std::string Write(const Quiz& quiz);
};

}  // namespace ardo
