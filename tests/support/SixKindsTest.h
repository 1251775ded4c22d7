#pragma once

#include <string>

namespace ardo::testing {

// A UTF-8 test as a teacher on Linux writes it, of divisions of 50 questions each, the six
// kinds of question in turn, with a sign that Windows-1251 lacks in many of them: what the
// editor's benchmarks edit and preview.
inline constexpr int kSixKindsQuestionsPerDivision = 50;
std::string SixKindsTest(int divisions);

}  // namespace ardo::testing
