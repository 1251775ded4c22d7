#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ardo {

// A stretch of a text: the bytes [from, to). Offsets are bytes into the UTF-8 text.
struct TextSpan {
    std::size_t from = 0;
    std::size_t to = 0;

    std::size_t size() const { return to - from; }
    bool empty() const { return from == to; }
    bool operator==(const TextSpan&) const = default;
};

// One change of the test's text: the bytes [from, to) replaced by text (UTF-8). An insertion
// has from == to, a deletion an empty text.
struct TextEdit {
    std::size_t from = 0;
    std::size_t to = 0;
    std::string text;

    bool operator==(const TextEdit&) const = default;
};

// The edits of one operation. Every edit of a list refers to the same text, the one the
// list was made for; they are sorted by from and do not overlap (an insertion may stand at
// the end of the span before it). Applying them from the last to the first keeps the
// offsets of the earlier ones valid, which is how ApplyEdits works and how a text widget
// should apply them.
using TextEdits = std::vector<TextEdit>;

// Whether the edits fit a text of textSize bytes: each span inside the text, sorted, none
// overlapping the next.
bool AreApplicable(const TextEdits& edits, std::size_t textSize);

// The text with the edits applied; the text unchanged when they are not applicable.
std::string ApplyEdits(std::string_view text, const TextEdits& edits);

}  // namespace ardo
