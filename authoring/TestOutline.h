#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assessment/QuestionType.h"
#include "authoring/TextEdit.h"

namespace ardo {

// The outline of a test as the editor's forms show it, read from the test's text (UTF-8)
// the way the program reads the markup: tag names without regard to letter case, attribute
// names exactly, a tag ending at its first ">", a question's text running to its first
// ANSWER, an answer's to the next ANSWER, QUESTION, DIVISION or /DIVISION tag. Every part
// carries the byte spans an edit needs, so a form's change replaces only its own bytes.
//
// Texts (a question's, an answer's, a mark's) are given as written: HTML, entities not
// decoded. Attribute values are given as the program reads them.

// One attribute of a tag as written: a name after white space, optionally "=" and a value,
// quoted or not.
struct OutlineAttribute {
    std::string name;
    // The value as the program reads it: up to the closing quote, or for an unquoted value
    // up to the next blank; empty when the value runs into the tag's ">" first (score=5>)
    // and for an attribute without "=".
    std::string value;
    TextSpan span;       // the name through the value's end (closing quote included)
    TextSpan valueSpan;  // the value's bytes, inside the quotes; empty at the name's end
                         // for an attribute without "="
    bool hasEquals = false;
    bool quoted = false;
};

// A tag: "<" through ">".
struct OutlineTag {
    TextSpan span;        // "<" through ">"; to the text's end when ">" is missing
    bool closed = false;  // false when the text ends before the tag's ">"
    std::vector<OutlineAttribute> attributes;  // in the order written

    // The first attribute of that name (case included), as the program finds it; null when
    // there is none.
    const OutlineAttribute* Attribute(std::string_view name) const;
    bool Has(std::string_view name) const { return Attribute(name) != nullptr; }
    // The value as the program reads it; empty when the attribute is missing.
    std::string Value(std::string_view name) const;
    // Where an attribute added to the tag goes: just before its ">" (or "/>"), or at the
    // text's end for a tag without ">".
    std::size_t insertionPoint = 0;
};

// A tag and the text up to its end tag (TITLE, MARK).
struct OutlineElement {
    OutlineTag tag;
    TextSpan text;   // between the tag and its end tag; to the text's end without one
    TextSpan whole;  // the tag through its end tag
    bool hasEndTag = false;
};

// A grade of the result: the least total that earns it, and its text.
struct OutlineMark {
    OutlineElement element;
    // The score attribute read as the program reads it; none when the mark has no score
    // (the lowest mark, earned by any total).
    std::optional<int> threshold;
    bool percent = false;  // the score ends in "%": a share of the test's maximum
};

enum class MarkScale {
    None,         // no mark has a score
    Points,       // every score is a number of points
    Percentages,  // every score is a share of the maximum
    Mixed,        // some of each
};

struct OutlineAnswer {
    OutlineTag tag;
    TextSpan text;   // after the tag up to the next answer or the question's end
    TextSpan whole;  // the tag and its text
    int score = 0;   // as the program reads it: a whole number, 0 when missing
    // A match question's answer without text of its own only adds its pair to the list.
    bool paired = true;

    std::string Tolerance() const { return tag.Value("tolerance"); }
    std::string Match() const { return tag.Value("match"); }
    std::string Feedback() const { return tag.Value("feedback"); }
};

struct OutlineQuestion {
    OutlineTag tag;
    AnswerKind kind = AnswerKind::OneChoice;
    TextSpan text;   // after the tag up to its first answer (or its end)
    TextSpan whole;  // the tag through its last answer's text: up to the next QUESTION,
                     // DIVISION or /DIVISION tag, or the text's end
    bool skip = false;
    // The most it can score, as the scoring counts it for its kind.
    long long maximum = 0;
    std::vector<OutlineAnswer> answers;

    std::string QuestionColour() const { return tag.Value("qbgcolor"); }
    std::string AnswersColour() const { return tag.Value("abgcolor"); }
    std::string Feedback() const { return tag.Value("feedback"); }
};

struct OutlineDivision {
    // A heading element (H1 to H6) just before the DIVISION tag, only blanks between: the
    // title a pupil sees above the division's questions. It moves and goes with the division.
    std::optional<OutlineElement> heading;
    OutlineTag tag;
    std::optional<OutlineTag> endTag;  // its /DIVISION; none when the text ends inside it
    // Between the tag and its first question (all of the division's inside when it has
    // none). The test page does not show it.
    TextSpan text;
    TextSpan whole;  // the tag through its /DIVISION (or the text's end)
    bool skip = false;
    bool hasInquire = false;
    // The inquire attribute as the program reads it: how many questions a page draws; 1
    // when the attribute is missing.
    int inquire = 1;
    std::vector<OutlineQuestion> questions;

    // How many questions a page asks: inquire, at most the questions without skip, none
    // when the division is skipped.
    int Asked() const;
    // Where a question added at the division's end goes: before its /DIVISION, or at the
    // text's end.
    std::size_t EndOfQuestions() const;
    // The division with its heading.
    TextSpan Block() const { return {heading ? heading->whole.from : whole.from, whole.to}; }
};

// The time limit of a test: a count-down script "Time =N;" (seconds) with the body's
// onLoad starting it, as the converter of version 1.0 files writes it.
struct OutlineTimeLimit {
    int seconds = 0;
    TextSpan secondsSpan;  // the digits of N
    TextSpan script;       // the whole <script>...</script> that counts down
};

struct TestOutline {
    std::size_t textSize = 0;

    std::optional<OutlineElement> title;  // the first TITLE and its /TITLE
    std::vector<OutlineMark> marks;
    std::optional<OutlineTag> log;             // the first LOG: the journal
    std::optional<OutlineTag> resultTemplate;  // the first RES
    std::optional<OutlineTimeLimit> timeLimit;
    std::optional<OutlineTag> head;     // the first HEAD
    std::optional<OutlineTag> headEnd;  // the first /HEAD
    std::optional<OutlineTag> body;     // the first BODY (its bgcolor is the page's colour)
    std::optional<OutlineTag> bodyEnd;  // the first /BODY
    std::vector<OutlineDivision> divisions;
    // Questions that stand outside every division: the page never asks them, but the
    // scoring counts them.
    std::vector<OutlineQuestion> looseQuestions;

    // The title's text as written, or empty.
    std::string_view Title(std::string_view text) const;
    std::string Journal() const { return log ? log->Value("file") : std::string(); }
    std::string ResultTemplate() const {
        return resultTemplate ? resultTemplate->Value("file") : std::string();
    }
    MarkScale Scale() const;
    // The most a sitting can score: for each division that is not skipped, the sum of the
    // maxima of as many of its best questions as it asks.
    long long MaximumTotal() const;

    // The question at division d, place q; null when there is none.
    const OutlineQuestion* Question(int division, int question) const;
    const OutlineAnswer* Answer(int division, int question, int answer) const;
};

// Reads the outline of a test's text (UTF-8 or any bytes). Never fails: a half-typed tag,
// an empty text or binary bytes give whatever outline can be read.
TestOutline ReadOutline(std::string_view utf8Text);

}  // namespace ardo
