#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/Quiz.h"
#include "documents/TestSource.h"

namespace ardo {

// Turns a question bank into a test in the markup and a test back into a question bank.
class QuizMarkup {
public:
    // A plain UTF-8 test: the title, a charset meta, the default marks by percentage (2 below
    // 50 %, 3 from 50 %, 4 from 70 %, 5 from 90 %), a LOG tag naming journalName, one
    // division per category asking all its questions; a description stands as shared text
    // between divisions, before the questions after it. Fractions become integer scores: the
    // right answer of a one-choice question 1 and the others 0 (partial credit in
    // proportion), the answers of a several-choice question in proportion to their weights
    // with wrong ones negative; all multiplied by the question's mark (rounded, noted). A
    // question the markup cannot score as written (no right answer, every answer right) is
    // left out and noted. Feedback becomes the feedback attribute of QUESTION and ANSWER,
    // as plain text; the pictures are referred to as picturesFolder/name. Short answers,
    // numerical, matching and ordering questions become questions of type text, number
    // (an answer's tolerance its attribute), match (the right side its match attribute, a
    // distractor an answer without text) and order, scored as a one-choice question is
    // (typed) or each pair and item as a right answer (match, order).
    static std::string WriteTest(const Quiz& quiz, std::string_view title,
                                 std::string_view journalName, std::string_view picturesFolder,
                                 std::vector<QuizNote>& notes);

    // The questions of a loaded test: one category per division that is not skipped, its
    // questions that are not skipped, the answers' scores as fractions that rank them the
    // same (snapped to the grades other systems accept). Notes say where that loses
    // information: the marks, a division asking fewer than all of its questions, a rounded
    // score, INSERT items left out. The body's text before a division (its shared text and
    // figure, without the lines that hold INSERT items) becomes a description first in the
    // division's category. The pictures of the texts that lie beside the test, in
    // testFolder, are taken into the bank.
    static QuizReading ReadTest(const TestSource& source, const std::string& testFolder);

    // The fractions other systems accept, from 100 down to -100.
    static double NearestGrade(double fraction);
};

}  // namespace ardo
