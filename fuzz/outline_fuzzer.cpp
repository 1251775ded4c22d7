// Reads arbitrary bytes as the editor's text: the outline, then the edits of the forms on its
// first parts, applied and read again. Any text must give an outline whose spans lie inside
// it and edits that apply; a crash, or an edit list that does not fit its text, is a find.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/OutlineEdits.h"
#include "authoring/TestOutline.h"

namespace {

bool Inside(ardo::TextSpan span, std::size_t size) {
    return span.from <= span.to && span.to <= size;
}

void CheckTag(const ardo::OutlineTag& tag, std::size_t size) {
    if (!Inside(tag.span, size) || tag.insertionPoint > size) std::abort();
    for (const ardo::OutlineAttribute& a : tag.attributes) {
        if (!Inside(a.span, size) || !Inside(a.valueSpan, size)) std::abort();
    }
}

void CheckOutline(const ardo::TestOutline& outline, std::size_t size) {
    for (const ardo::OutlineDivision& d : outline.divisions) {
        CheckTag(d.tag, size);
        if (!Inside(d.whole, size) || !Inside(d.text, size)) std::abort();
        for (const ardo::OutlineQuestion& q : d.questions) {
            CheckTag(q.tag, size);
            if (!Inside(q.whole, size) || !Inside(q.text, size)) std::abort();
            for (const ardo::OutlineAnswer& a : q.answers) {
                CheckTag(a.tag, size);
                if (!Inside(a.whole, size) || !Inside(a.text, size)) std::abort();
            }
        }
    }
    for (const ardo::OutlineMark& m : outline.marks) CheckTag(m.element.tag, size);
}

void Apply(const std::string& text, const ardo::TextEdits& edits) {
    if (!ardo::AreApplicable(edits, text.size())) std::abort();
    const std::string changed = ardo::ApplyEdits(text, edits);
    CheckOutline(ardo::ReadOutline(changed), changed.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ardo::TestOutline outline = ardo::ReadOutline(text);
    CheckOutline(outline, text.size());

    const std::vector<ardo::TextEdits> edits = {
        ardo::SetTitle(text, outline, "T<question>"),
        ardo::SetMarkThreshold(text, outline, 0, 5),
        ardo::SetMarkScale(text, outline, ardo::MarkScale::Points),
        ardo::SetMarkScale(text, outline, ardo::MarkScale::Percentages),
        ardo::AddMark(text, outline, 1, true, "m"),
        ardo::RemoveMark(text, outline, 0),
        ardo::SetJournal(text, outline, "j\".htm"),
        ardo::SetJournal(text, outline, ""),
        ardo::SetResultTemplate(text, outline, "r.htm"),
        ardo::SetTimeLimit(text, outline, 60),
        ardo::SetTimeLimit(text, outline, 0),
        ardo::SetDrawCount(text, outline, 0, 2),
        ardo::SetDivisionSkip(text, outline, 0, true),
        ardo::SetDivisionText(text, outline, 0, "d"),
        ardo::SetDivisionHeading(text, outline, 0, "h"),
        ardo::SetDivisionHeading(text, outline, 1, ""),
        ardo::AddDivision(text, outline, 0, ardo::AnswerKind::Match),
        ardo::RemoveDivision(text, outline, 0),
        ardo::MoveDivision(text, outline, 0, 1),
        ardo::SetQuestionText(text, outline, {0, 0}, "q"),
        ardo::SetQuestionKind(text, outline, {0, 0}, ardo::AnswerKind::Number),
        ardo::SetQuestionSkip(text, outline, {0, 0}, true),
        ardo::SetQuestionAttribute(text, outline, {0, 0}, "qbgcolor", std::string("red")),
        ardo::AddQuestion(text, outline, 0, 0, ardo::AnswerKind::Order),
        ardo::RemoveQuestion(text, outline, {0, 0}),
        ardo::MoveQuestion(text, outline, {0, 0}, {0, 1}),
        ardo::MoveQuestion(text, outline, {0, 1}, {1, 0}),
        ardo::SetAnswerText(text, outline, {0, 0, 0}, "a"),
        ardo::SetAnswerScore(text, outline, {0, 0, 0}, -3),
        ardo::SetAnswerTolerance(text, outline, {0, 0, 0}, "0,5"),
        ardo::SetAnswerMatch(text, outline, {0, 0, 1}, ""),
        ardo::AddAnswer(text, outline, {0, 0}, 1, "b", 1),
        ardo::RemoveAnswer(text, outline, {0, 0, 1}),
        ardo::MoveAnswer(text, outline, {0, 0, 1}, 0),
    };
    for (const ardo::TextEdits& list : edits) Apply(text, list);
    return 0;
}
