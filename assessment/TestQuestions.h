#pragma once

#include <string>
#include <vector>

#include "documents/TestSource.h"

namespace ardo {

// One question of a test as a reader sees it, for showing a result beside its questions.
struct TestQuestion {
    int number = 0;                    // its number in the test (its ordinal)
    std::string text;                  // plain text, UTF-8
    std::vector<std::string> answers;  // each answer's plain text, UTF-8, in order
};

// The questions of a test in the order of their numbers, counted as the test page and
// the scoring count them: skipped questions and the questions of skipped divisions have
// no number.
std::vector<TestQuestion> ReadTestQuestions(const TestSource& source);

// The texts of the test's marks (each MARK with its /mark) as a reader sees them, UTF-8, in
// the order the test writes them: the order a summary of its results lists them in.
std::vector<std::string> ReadTestMarks(const TestSource& source);

}  // namespace ardo
