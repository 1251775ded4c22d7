#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "documents/TestSource.h"

namespace ardo {

// An ANSWER of a question: its tag, and its text up to the next answer or the question's
// end.
struct AnswerSpan {
    int position = -1;
    int textStart = -1;
    int stop = -1;  // -1 when the test's text ends inside the question
};

// The answers of the QUESTION tag at q; end is the tag that ends the question (a
// DIVISION, /DIVISION or QUESTION tag), -1 when the text ends inside it.
std::vector<AnswerSpan> QuestionAnswers(const TestSource& source, int q, int& end);

// Whether a match question's answer is one the pupil pairs: it has text of its own. An
// answer with only a match attribute just adds its pair to the list.
bool IsPairedAnswer(const TestSource& source, const AnswerSpan& answer);

// The pairs a match question offers, each text once, in the order the test first gives
// them.
std::vector<std::string> MatchPairs(const TestSource& source,
                                    const std::vector<AnswerSpan>& answers);

// A draw of the order in which n things are shown, from the draw's own random sequence
// (std::rand, seeded for each division), so that a sitting's page and its lists agree.
std::vector<std::size_t> ShuffledOrder(std::size_t n);

}  // namespace ardo
