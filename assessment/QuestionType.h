#pragma once

#include "documents/TestSource.h"

namespace ardo {

// Whether the QUESTION tag at p asks for several answers: its type attribute reads
// "checkbox" in any letter case. Any other type, or none, is a one-choice question.
bool IsCheckboxQuestion(const TestSource& source, int p);

}  // namespace ardo
