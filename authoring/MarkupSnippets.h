#pragma once

#include <string>

#include "assessment/QuestionType.h"

namespace ardo {

// The pieces of markup the editor writes, UTF-8 with "\n" line breaks: each is well formed
// and, filled in as it stands, passes the checker.

// A question of the kind with answers to fill in, ending with a line break.
std::string QuestionSnippet(AnswerKind kind);

// The count-down of a time limit: its clock line, and its script for that many seconds
// (the body's onLoad must call NextSecond()).
std::string CountDownClockUtf8();
std::string CountDownScriptUtf8(int seconds);

// A new test: a title, marks by percentages, one division that asks its one question of
// the kind. It declares Windows-1251, the form a new test is saved in.
std::string NewTestText(AnswerKind kind);

}  // namespace ardo
