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
    // One-choice, several-choice, true/false and missing-word items with their feedback,
    // and descriptions; matching, numeric, short-answer and essay items are left out with a
    // note of their line. A format marker is cut from answers and feedback as from the
    // question's text. Where an "=" after a feedback starts an answer, as Moodle reads
    // it too, a note says so. A malformed item is a fault with its line; the others are
    // kept. A file that is not UTF-8 is read as Windows-1251.
    static QuizReading Read(std::string_view bytes);

    // The questions with their weights and feedback, descriptions as items without
    // answers; texts are marked [html]. An answer that starts with "%" has it as "&#37;",
    // which is no weight. GIFT carries no pictures: each keeps the path it had and is
    // named in a note.
    static std::string Write(const Quiz& quiz, std::vector<QuizNote>& notes);
};

}  // namespace ardo
