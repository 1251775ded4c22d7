#pragma once

#include <string_view>

#include "authoring/Quiz.h"

namespace ardo {

// Aiken, the simplest exchange format: a question's text, its options "A." or "A)" one per
// line, then "ANSWER: A"; questions apart by blank lines or not at all. Plain text.
class AikenFormat {
public:
    // A file that is not UTF-8 is read as Windows-1251. A malformed question is named with
    // its line among the faults and left out; the questions around it are kept.
    static QuizReading Read(std::string_view bytes);
};

}  // namespace ardo
