#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/Quiz.h"

namespace ardo {

// GIFT, Moodle's plain-text question format: items separated by blank lines, "//" comment
// lines, "$CATEGORY:" lines, "::name::" titles, "[html]" and other format markers, answer
// blocks in braces with "=" right and "~" other answers, "%50%" weights, "#" feedback, and
// the escapes \~ \= \# \{ \} \: \\ \n.
class GiftFormat {
public:
    // One-choice, several-choice, true/false and missing-word items; matching, numeric,
    // short-answer, essay and description items are left out with a note of their line.
    // A file that is not UTF-8 is read as Windows-1251.
    static QuizReading Read(std::string_view bytes);

    // The questions with their weights; texts are marked [html].
    static std::string Write(const Quiz& quiz);
};

}  // namespace ardo
