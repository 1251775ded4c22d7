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
    // descriptions, short answers (only "=" answers, each accepted, with its weight; the
    // missing-word form too), numerical items ("{#3.5:0.05}", a range "{#3..4}" as its
    // midpoint within half its width, several "=" answers with weights) and matching items
    // ("=left -> right", a right side without a left one only adds to the list); essay
    // items are left out with a note of their line. A format marker is cut from answers
    // and feedback as from the question's text. Where an "=" after a feedback starts an
    // answer of a choice item, as Moodle reads it too, a note says so. A malformed item is
    // a fault with its line; the others are kept. A file that is not UTF-8 is read as
    // Windows-1251.
    static QuizReading Read(std::string_view bytes);

    // The questions with their weights and feedback, descriptions as items without
    // answers, short answers, numerical items and matching items in the forms read; texts
    // are marked [html]. An answer that starts with "%" has it as "&#37;", which is no
    // weight. GIFT has no ordering items and carries no pictures: each is named in a note
    // (a picture keeps the path it had).
    static std::string Write(const Quiz& quiz, std::vector<QuizNote>& notes);
};

}  // namespace ardo
