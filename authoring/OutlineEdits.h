#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "assessment/QuestionType.h"
#include "authoring/TestOutline.h"
#include "authoring/TextEdit.h"

namespace ardo {

// The edits behind each change the editor's forms make. Every function takes the text and
// the outline read from it (ReadOutline) and returns the edits for that text; an edit
// replaces only the bytes of what it changes (a score's value, an answer's text), so the
// rest of the text stays byte for byte. An empty list means there is nothing to change: the
// place names nothing, or the value is already what is asked.
//
// Places count from 0: division d, question q within it, answer a within that.
//
// Texts given for a question, an answer, a mark, a division or the title are HTML and are
// written as given, except that a "<" that would begin one of the test's own structural tags
// (TITLE, MARK, DIVISION, QUESTION, ANSWER and their ends) is written "&lt;", so that a
// text cannot break the test apart. Attribute values are written quoted, with '"' as
// "&quot;" and ">" as "&gt;", which the program's scanner would otherwise end them at.
// New parts take the text's own line break (CR LF when it has one, else LF).

struct QuestionPlace {
    int division = -1;
    int question = -1;
};

struct AnswerPlace {
    int division = -1;
    int question = -1;
    int answer = -1;
};

// The part of a span a form shows and a text edit replaces: without the white space it
// starts and ends with (the line breaks around a question's text stay where they are).
TextSpan ContentOf(std::string_view text, TextSpan span);

// Any tag: set an attribute's value (added before the tag's end when missing), or with
// nullopt remove it. SetFlag adds or removes an attribute without a value (skip).
TextEdits SetTagAttribute(std::string_view text, const OutlineTag& tag, std::string_view name,
                          const std::optional<std::string>& value);
TextEdits SetFlag(std::string_view text, const OutlineTag& tag, std::string_view name, bool on);

// The test.
TextEdits SetTitle(std::string_view text, const TestOutline& outline, std::string_view html);
TextEdits SetMarkText(std::string_view text, const TestOutline& outline, int mark,
                      std::string_view html);
// A threshold keeps the mark's scale (a percentage stays one); nullopt makes it the lowest
// mark, earned by any total.
TextEdits SetMarkThreshold(std::string_view text, const TestOutline& outline, int mark,
                           std::optional<int> threshold);
// Adds a mark after the last one (or before /HEAD, or at the text's start).
TextEdits AddMark(std::string_view text, const TestOutline& outline, std::optional<int> threshold,
                  bool percent, std::string_view html);
TextEdits RemoveMark(std::string_view text, const TestOutline& outline, int mark);
// Points or Percentages: writes every threshold in that scale, converted by the test's
// MaximumTotal() so that each mark asks for about the same total (a percentage rounded up
// to whole points, points rounded up to whole percent). Nothing when the maximum is not
// above 0 or the scale is neither.
TextEdits SetMarkScale(std::string_view text, const TestOutline& outline, MarkScale scale);
// The journal's file (LOG) and the result template (RES); an empty name removes the tag.
TextEdits SetJournal(std::string_view text, const TestOutline& outline, std::string_view file);
TextEdits SetResultTemplate(std::string_view text, const TestOutline& outline,
                            std::string_view file);
// The time limit in seconds: changes the count-down's number, or adds the count-down (its
// clock line and script after the BODY tag, and its start in the body's onLoad); 0
// removes them. Nothing without a BODY tag.
TextEdits SetTimeLimit(std::string_view text, const TestOutline& outline, int seconds);

// Divisions.
TextEdits SetDrawCount(std::string_view text, const TestOutline& outline, int division, int count);
TextEdits SetDivisionSkip(std::string_view text, const TestOutline& outline, int division,
                          bool skip);
TextEdits SetDivisionText(std::string_view text, const TestOutline& outline, int division,
                          std::string_view html);
// The heading above the division (an H3 is added when it has none); empty removes it.
TextEdits SetDivisionHeading(std::string_view text, const TestOutline& outline, int division,
                             std::string_view html);
// A new division at place `at` (0 to the number of divisions) that asks one question, with
// one question of the kind.
TextEdits AddDivision(std::string_view text, const TestOutline& outline, int at, AnswerKind kind);
// Removes a division with its heading.
TextEdits RemoveDivision(std::string_view text, const TestOutline& outline, int division);
// Moves a division, with its heading, so that it stands at place `to` among the divisions
// afterwards.
TextEdits MoveDivision(std::string_view text, const TestOutline& outline, int division, int to);

// Questions.
TextEdits SetQuestionText(std::string_view text, const TestOutline& outline, QuestionPlace place,
                          std::string_view html);
// Writes the type attribute of the kind (none for one choice); the answers stay as they are.
TextEdits SetQuestionKind(std::string_view text, const TestOutline& outline, QuestionPlace place,
                          AnswerKind kind);
TextEdits SetQuestionAttribute(std::string_view text, const TestOutline& outline,
                               QuestionPlace place, std::string_view name,
                               const std::optional<std::string>& value);
TextEdits SetQuestionSkip(std::string_view text, const TestOutline& outline, QuestionPlace place,
                          bool skip);
// A new question of the kind, with answers to fill in, at place `at` of the division (0 to
// its number of questions).
TextEdits AddQuestion(std::string_view text, const TestOutline& outline, int division, int at,
                      AnswerKind kind);
TextEdits RemoveQuestion(std::string_view text, const TestOutline& outline, QuestionPlace place);
// Moves a question so that it stands at `to` afterwards: to.question counts the target
// division's questions after the move (to another division: 0 to its number of questions).
TextEdits MoveQuestion(std::string_view text, const TestOutline& outline, QuestionPlace from,
                       QuestionPlace to);

// Answers.
TextEdits SetAnswerText(std::string_view text, const TestOutline& outline, AnswerPlace place,
                        std::string_view html);
TextEdits SetAnswerScore(std::string_view text, const TestOutline& outline, AnswerPlace place,
                         int score);
// The tolerance of a number's answer and the pair of a match's answer; empty removes it.
TextEdits SetAnswerTolerance(std::string_view text, const TestOutline& outline, AnswerPlace place,
                             std::string_view tolerance);
TextEdits SetAnswerMatch(std::string_view text, const TestOutline& outline, AnswerPlace place,
                         std::string_view pair);
TextEdits SetAnswerAttribute(std::string_view text, const TestOutline& outline, AnswerPlace place,
                             std::string_view name, const std::optional<std::string>& value);
// A new answer at place `at` of the question (0 to its number of answers).
TextEdits AddAnswer(std::string_view text, const TestOutline& outline, QuestionPlace place, int at,
                    std::string_view html, int score);
TextEdits RemoveAnswer(std::string_view text, const TestOutline& outline, AnswerPlace place);
// Moves an answer within its question so that it stands at `to` afterwards.
TextEdits MoveAnswer(std::string_view text, const TestOutline& outline, AnswerPlace place, int to);

}  // namespace ardo
