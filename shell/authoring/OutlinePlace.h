#pragma once

namespace ardo {

// A place in a test's outline by position: the test itself, its mark m, division d, the
// question q of division d, or that question's answer a. Positions survive a new reading
// of the text, which is how the editor keeps a selection across edits.
struct OutlinePlace {
    enum class Kind { None, Test, Mark, Division, Question, Answer };

    Kind kind = Kind::None;
    int mark = -1;
    int division = -1;
    int question = -1;
    int answer = -1;

    static OutlinePlace Test() { return {Kind::Test}; }
    static OutlinePlace Mark(int m) { return {Kind::Mark, m}; }
    static OutlinePlace Division(int d) { return {Kind::Division, -1, d}; }
    static OutlinePlace Question(int d, int q) { return {Kind::Question, -1, d, q}; }
    static OutlinePlace Answer(int d, int q, int a) { return {Kind::Answer, -1, d, q, a}; }

    bool operator==(const OutlinePlace&) const = default;
};

}  // namespace ardo
