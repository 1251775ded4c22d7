#include "authoring/OutlineEdits.h"

#include <algorithm>
#include <cmath>

#include "authoring/MarkupSnippets.h"
#include "documents/Ascii.h"
#include "documents/CountDownScript.h"
#include "documents/TestSource.h"

namespace ardo {

namespace {

constexpr std::string_view kClockLine = "<p id=\"TimeStamp\">";

bool IsSpace(char c) {
    return IsAsciiSpace(static_cast<unsigned char>(c));
}

std::size_t Index(int place) {
    return static_cast<std::size_t>(place);
}

bool Within(int place, std::size_t size) {
    return place >= 0 && Index(place) < size;
}

// The one edit, or none when it changes nothing.
TextEdits Replace(std::string_view text, TextSpan span, std::string replacement) {
    if (text.substr(span.from, span.size()) == replacement) return {};
    return {TextEdit{span.from, span.to, std::move(replacement)}};
}

TextEdits Insert(std::size_t at, std::string insertion) {
    return {TextEdit{at, at, std::move(insertion)}};
}

// Whether the tag kind is one of those that shape the test, which a text must not hold.
bool IsStructural(int kind) {
    switch (kind) {
        case kTagHtml:
        case kTagHtmlEnd:
        case kTagHead:
        case kTagHeadEnd:
        case kTagTitle:
        case kTagTitleEnd:
        case kTagMark:
        case kTagMarkEnd:
        case kTagRes:
        case kTagBody:
        case kTagBodyEnd:
        case kTagDivision:
        case kTagDivisionEnd:
        case kTagQuestion:
        case kTagAnswer:
        case kTagLog:
            return true;
        default:
            return false;
    }
}

// The HTML with every "<" that would begin a structural tag, as the program's scanner reads
// one, written as "&lt;".
std::string SafeHtml(std::string_view html) {
    TestSource source;
    source.LoadBytes(html);
    std::string safe;
    std::size_t copied = 0;
    const int first = !html.empty() && html.front() == '<' ? 0 : source.NextTagStart(0);
    for (int p = first; p != -1 && Index(p) < html.size(); p = source.NextTagStart(p)) {
        if (!IsStructural(source.TagKind(p))) continue;
        safe.append(html.substr(copied, Index(p) - copied));
        safe += "&lt;";
        copied = Index(p) + 1;
    }
    safe.append(html.substr(copied));
    return safe;
}

// A value as an attribute holds it: the scanner would end it at '"' or '>'.
std::string SafeValue(std::string_view value) {
    std::string safe;
    for (char c : value) {
        if (c == '"') {
            safe += "&quot;";
        } else if (c == '>') {
            safe += "&gt;";
        } else {
            safe += c;
        }
    }
    return safe;
}

std::string Quoted(std::string_view value) {
    return "\"" + SafeValue(value) + "\"";
}

// The text's own line break, for the parts an edit adds.
std::string_view LineBreak(std::string_view text) {
    return text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
}

// The insertion of a block of lines at `at`, on lines of its own: where only blanks follow
// `at` on its line, the block goes on the next line.
TextEdits InsertBlock(std::string_view text, std::size_t at, std::string block) {
    const std::string_view br = LineBreak(text);
    while (!block.empty() && (block.back() == '\n' || block.back() == '\r')) block.pop_back();
    if (at > 0 && text[at - 1] != '\n') {
        std::size_t next = at;
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
        if (next < text.size() && text[next] == '\r') ++next;
        if (next < text.size() && text[next] == '\n') {
            at = next + 1;
        } else {
            block.insert(0, br);
        }
    }
    block += br;
    return Insert(at, std::move(block));
}

// Text written with "\n" line breaks, in the text's own.
std::string WithLineBreaks(std::string_view text, std::string_view lines) {
    const std::string_view br = LineBreak(text);
    std::string result;
    for (char c : lines) {
        if (c == '\n') {
            result += br;
        } else {
            result += c;
        }
    }
    return result;
}

TextEdits ReplaceContent(std::string_view text, TextSpan span, std::string_view html) {
    return Replace(text, ContentOf(text, span), SafeHtml(html));
}

// A span taken out together with the line break that follows it, when one does, so that a
// removed block leaves no empty line.
TextSpan WithTrailingBreak(std::string_view text, TextSpan span) {
    std::size_t to = span.to;
    if (to < text.size() && text[to] == '\r') ++to;
    if (to < text.size() && text[to] == '\n') ++to;
    return {span.from, to};
}

// The edits that move the block [span) to `at` (outside it): taken out, and written there
// on a line of its own, without the blank lines it ended with.
TextEdits MoveBlock(std::string_view text, TextSpan span, std::size_t at) {
    if (at >= span.from && at <= span.to) return {};
    std::string_view block = text.substr(span.from, span.size());
    while (!block.empty() && IsSpace(block.back())) block.remove_suffix(1);
    const std::string_view br = LineBreak(text);
    const bool lineStart = at == 0 || text[at - 1] == '\n';
    std::string moved =
        lineStart ? std::string(block) + std::string(br) : std::string(br) + std::string(block);
    TextEdit removal{span.from, span.to, {}};
    TextEdit insertion{at, at, std::move(moved)};
    if (at < span.from) return {std::move(insertion), std::move(removal)};
    return {std::move(removal), std::move(insertion)};
}

const OutlineMark* MarkAt(const TestOutline& outline, int mark) {
    return Within(mark, outline.marks.size()) ? &outline.marks[Index(mark)] : nullptr;
}

const OutlineDivision* DivisionAt(const TestOutline& outline, int division) {
    return Within(division, outline.divisions.size()) ? &outline.divisions[Index(division)]
                                                      : nullptr;
}

const OutlineQuestion* QuestionAt(const TestOutline& outline, QuestionPlace place) {
    return outline.Question(place.division, place.question);
}

const OutlineAnswer* AnswerAt(const TestOutline& outline, AnswerPlace place) {
    return outline.Answer(place.division, place.question, place.answer);
}

std::string ThresholdValue(int threshold, bool percent) {
    return std::to_string(threshold) + (percent ? "%" : "");
}

// Where something added to the head goes: before /HEAD, else after the title, else at the
// text's start.
std::size_t HeadInsertionPoint(const TestOutline& outline) {
    if (outline.headEnd) return outline.headEnd->span.from;
    if (outline.title) return outline.title->whole.to;
    return 0;
}

// Where something added to the body's start goes: after the BODY tag, else at the end.
std::optional<std::size_t> BodyStart(const TestOutline& outline) {
    if (outline.body && outline.body->closed) return outline.body->span.to;
    return std::nullopt;
}

// Sets or removes the file of a single tag (LOG, RES); adds the tag where it goes.
TextEdits SetFileTag(std::string_view text, const std::optional<OutlineTag>& tag,
                     std::string_view tagName, std::size_t addAt, std::string_view file) {
    if (tag) {
        if (!file.empty()) return SetTagAttribute(text, *tag, "file", std::string(file));
        const TextSpan span = WithTrailingBreak(text, tag->span);
        return {TextEdit{span.from, span.to, {}}};
    }
    if (file.empty()) return {};
    return InsertBlock(text, addAt, "<" + std::string(tagName) + " file=" + Quoted(file) + ">");
}

// The place before which something added at `at` of a list of spans goes, or `end` when
// `at` is past the list.
template <typename Item, typename SpanOf>
std::optional<std::size_t> PlaceBefore(const std::vector<Item>& items, int at, std::size_t end,
                                       SpanOf spanOf) {
    if (at < 0 || Index(at) > items.size()) return std::nullopt;
    return Index(at) == items.size() ? end : spanOf(items[Index(at)]).from;
}

// Where a moved item goes so that it stands at `to` afterwards, among items from which it
// was taken at `from`.
template <typename Item, typename SpanOf>
std::optional<std::size_t> MoveTarget(const std::vector<Item>& items, int from, int to,
                                      std::size_t end, SpanOf spanOf) {
    if (!Within(from, items.size()) || !Within(to, items.size()) || from == to) {
        return std::nullopt;
    }
    // Moving down, the item goes before the one that then follows it.
    return PlaceBefore(items, to > from ? to + 1 : to, end, spanOf);
}

const auto kWholeOf = [](const auto& item) { return item.whole; };

std::string_view TypeName(AnswerKind kind) {
    switch (kind) {
        case AnswerKind::Choices:
            return "checkbox";
        case AnswerKind::Text:
            return "text";
        case AnswerKind::Number:
            return "number";
        case AnswerKind::Order:
            return "order";
        case AnswerKind::Match:
            return "match";
        case AnswerKind::OneChoice:
            break;
    }
    return {};
}

// The text after the clock's paragraph, up to its "</p>", when the clock line stands there.
std::optional<TextSpan> ClockLine(std::string_view text, std::size_t from) {
    const std::size_t at = text.find(kClockLine, from);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t end = text.find("</p>", at);
    if (end == std::string_view::npos) return std::nullopt;
    return TextSpan{at, end + 4};
}

// The body's onLoad, whose name HTML takes in any letter case.
const OutlineAttribute* OnLoad(const OutlineTag& body) {
    for (const OutlineAttribute& attribute : body.attributes) {
        std::string name = attribute.name;
        for (char& c : name) c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
        if (name == "ONLOAD") return &attribute;
    }
    return nullptr;
}

bool Overlap(TextSpan a, TextSpan b) {
    return a.from < b.to && b.from < a.to;
}

TextEdits RemoveTimeLimit(std::string_view text, const TestOutline& outline) {
    TextEdits edits;
    const TextSpan script = WithTrailingBreak(text, outline.timeLimit->script);
    // A body tag inside the script (a script left open) goes with the script.
    if (outline.body && !Overlap(outline.body->span, script)) {
        if (const OutlineAttribute* onLoad = OnLoad(*outline.body)) {
            const std::string call = std::string(kCountDownCall) + ";";
            if (onLoad->value == kCountDownCall) {
                edits = SetTagAttribute(text, *outline.body, onLoad->name, std::nullopt);
            } else if (onLoad->value.starts_with(call)) {
                edits = SetTagAttribute(text, *outline.body, onLoad->name,
                                        onLoad->value.substr(call.size()));
            }
        }
    }
    const std::size_t searchFrom = outline.body ? outline.body->span.to : 0;
    if (const std::optional<TextSpan> clock = ClockLine(text, searchFrom);
        clock && clock->to <= outline.timeLimit->script.from) {
        edits.push_back({clock->from, WithTrailingBreak(text, *clock).to, {}});
    }
    edits.push_back({script.from, script.to, {}});
    // The body may stand before or after the script.
    std::sort(edits.begin(), edits.end(),
              [](const TextEdit& a, const TextEdit& b) { return a.from < b.from; });
    return AreApplicable(edits, text.size()) ? edits : TextEdits{};
}

TextEdits AddTimeLimit(std::string_view text, const TestOutline& outline, int seconds) {
    const std::optional<std::size_t> start = BodyStart(outline);
    if (!start) return {};
    TextEdits edits;
    const OutlineAttribute* onLoad = OnLoad(*outline.body);
    if (!onLoad) {
        edits = SetTagAttribute(text, *outline.body, "onLoad", std::string(kCountDownCall));
    } else if (onLoad->value.find(kCountDownCall) == std::string::npos) {
        edits = SetTagAttribute(text, *outline.body, onLoad->name,
                                std::string(kCountDownCall) + ";" + onLoad->value);
    }
    const std::string script = CountDownClockUtf8() + CountDownScriptUtf8(seconds);
    TextEdits insertion = InsertBlock(text, *start, WithLineBreaks(text, script));
    edits.insert(edits.end(), insertion.begin(), insertion.end());
    return edits;
}

}  // namespace

TextSpan ContentOf(std::string_view text, TextSpan span) {
    const std::size_t start = std::min(span.from, text.size());
    std::size_t from = start;
    std::size_t to = std::min(span.to, text.size());
    while (from < to && IsSpace(text[from])) ++from;
    // A blank text is written where it begins, next to the tag before it.
    if (from == to) return {start, start};
    while (to > from && IsSpace(text[to - 1])) --to;
    return {from, to};
}

TextEdits SetTagAttribute(std::string_view text, const OutlineTag& tag, std::string_view name,
                          const std::optional<std::string>& value) {
    const OutlineAttribute* attribute = tag.Attribute(name);
    if (!value) {
        if (!attribute) return {};
        // The attribute and the blank before it.
        std::size_t from = attribute->span.from;
        if (from > tag.span.from && IsSpace(text[from - 1])) --from;
        return {TextEdit{from, attribute->span.to, {}}};
    }
    if (!attribute) {
        return Insert(tag.insertionPoint, " " + std::string(name) + "=" + Quoted(*value));
    }
    if (!attribute->hasEquals) return Insert(attribute->span.to, "=" + Quoted(*value));
    const bool wellQuoted = attribute->quoted && attribute->span.to > attribute->valueSpan.to;
    if (wellQuoted) return Replace(text, attribute->valueSpan, SafeValue(*value));
    // An unquoted value, or one that runs into the tag's end, is written anew quoted.
    const std::size_t valueStart = attribute->span.from + attribute->name.size() + 1;
    return Replace(text, {valueStart, std::max(valueStart, attribute->valueSpan.to)},
                   Quoted(*value));
}

TextEdits SetFlag(std::string_view text, const OutlineTag& tag, std::string_view name, bool on) {
    if (tag.Has(name) == on) return {};
    if (!on) return SetTagAttribute(text, tag, name, std::nullopt);
    return Insert(tag.insertionPoint, " " + std::string(name));
}

TextEdits SetTitle(std::string_view text, const TestOutline& outline, std::string_view html) {
    if (outline.title) return ReplaceContent(text, outline.title->text, html);
    const std::size_t at = outline.head && outline.head->closed ? outline.head->span.to : 0;
    return InsertBlock(text, at, "<TITLE>" + SafeHtml(html) + "</TITLE>");
}

TextEdits SetMarkText(std::string_view text, const TestOutline& outline, int mark,
                      std::string_view html) {
    const OutlineMark* m = MarkAt(outline, mark);
    if (!m) return {};
    if (!m->element.hasEndTag) {
        // A mark without its end: the text is written with one.
        return Replace(text, m->element.text, SafeHtml(html) + "</MARK>");
    }
    return ReplaceContent(text, m->element.text, html);
}

TextEdits SetMarkThreshold(std::string_view text, const TestOutline& outline, int mark,
                           std::optional<int> threshold) {
    const OutlineMark* m = MarkAt(outline, mark);
    if (!m) return {};
    if (!threshold) return SetTagAttribute(text, m->element.tag, "score", std::nullopt);
    // A mark without a score takes the scale of the others.
    const bool percent = m->threshold ? m->percent : outline.Scale() == MarkScale::Percentages;
    return SetTagAttribute(text, m->element.tag, "score", ThresholdValue(*threshold, percent));
}

TextEdits AddMark(std::string_view text, const TestOutline& outline, std::optional<int> threshold,
                  bool percent, std::string_view html) {
    const std::size_t at =
        outline.marks.empty() ? HeadInsertionPoint(outline) : outline.marks.back().element.whole.to;
    std::string mark = "<MARK";
    if (threshold) mark += " score=" + Quoted(ThresholdValue(*threshold, percent));
    mark += ">" + SafeHtml(html) + "</MARK>";
    return InsertBlock(text, at, std::move(mark));
}

TextEdits RemoveMark(std::string_view text, const TestOutline& outline, int mark) {
    const OutlineMark* m = MarkAt(outline, mark);
    if (!m) return {};
    const TextSpan span = WithTrailingBreak(text, m->element.whole);
    return {TextEdit{span.from, span.to, {}}};
}

TextEdits SetMarkScale(std::string_view text, const TestOutline& outline, MarkScale scale) {
    if (scale != MarkScale::Points && scale != MarkScale::Percentages) return {};
    const long long maximum = outline.MaximumTotal();
    if (maximum <= 0) return {};
    const bool toPercent = scale == MarkScale::Percentages;
    TextEdits edits;
    for (const OutlineMark& mark : outline.marks) {
        if (!mark.threshold || mark.percent == toPercent) continue;
        const long long value = *mark.threshold;
        // Rounded up, so that a mark never asks for less than it did.
        const long long converted =
            toPercent ? static_cast<long long>(std::ceil(value * 100.0 / maximum))
                      : static_cast<long long>(std::ceil(value * maximum / 100.0));
        TextEdits one = SetTagAttribute(
            text, mark.element.tag, "score",
            ThresholdValue(static_cast<int>(std::clamp<long long>(converted, INT32_MIN, INT32_MAX)),
                           toPercent));
        edits.insert(edits.end(), one.begin(), one.end());
    }
    return edits;
}

TextEdits SetJournal(std::string_view text, const TestOutline& outline, std::string_view file) {
    const std::size_t at = BodyStart(outline).value_or(HeadInsertionPoint(outline));
    return SetFileTag(text, outline.log, "LOG", at, file);
}

TextEdits SetResultTemplate(std::string_view text, const TestOutline& outline,
                            std::string_view file) {
    return SetFileTag(text, outline.resultTemplate, "RES", HeadInsertionPoint(outline), file);
}

TextEdits SetTimeLimit(std::string_view text, const TestOutline& outline, int seconds) {
    if (seconds < 0) return {};
    if (outline.timeLimit) {
        if (seconds == 0) return RemoveTimeLimit(text, outline);
        return Replace(text, outline.timeLimit->secondsSpan, std::to_string(seconds));
    }
    if (seconds == 0) return {};
    return AddTimeLimit(text, outline, seconds);
}

TextEdits SetDrawCount(std::string_view text, const TestOutline& outline, int division, int count) {
    const OutlineDivision* d = DivisionAt(outline, division);
    if (!d || count < 0) return {};
    return SetTagAttribute(text, d->tag, "inquire", std::to_string(count));
}

TextEdits SetDivisionSkip(std::string_view text, const TestOutline& outline, int division,
                          bool skip) {
    const OutlineDivision* d = DivisionAt(outline, division);
    return d ? SetFlag(text, d->tag, "skip", skip) : TextEdits{};
}

TextEdits SetDivisionText(std::string_view text, const TestOutline& outline, int division,
                          std::string_view html) {
    const OutlineDivision* d = DivisionAt(outline, division);
    return d ? ReplaceContent(text, d->text, html) : TextEdits{};
}

TextEdits AddDivision(std::string_view text, const TestOutline& outline, int at, AnswerKind kind) {
    std::size_t end = text.size();
    if (!outline.divisions.empty()) {
        end = outline.divisions.back().whole.to;
    } else if (outline.bodyEnd) {
        end = outline.bodyEnd->span.from;
    }
    const std::optional<std::size_t> place =
        PlaceBefore(outline.divisions, at, end, [](const OutlineDivision& d) { return d.Block(); });
    if (!place) return {};
    const std::string division =
        "<DIVISION inquire=\"1\">\n" + QuestionSnippet(kind) + "</DIVISION>\n";
    return InsertBlock(text, *place, WithLineBreaks(text, division));
}

TextEdits SetDivisionHeading(std::string_view text, const TestOutline& outline, int division,
                             std::string_view html) {
    const OutlineDivision* d = DivisionAt(outline, division);
    if (!d) return {};
    if (!d->heading) {
        if (html.empty()) return {};
        return InsertBlock(text, d->whole.from, "<h3>" + SafeHtml(html) + "</h3>");
    }
    if (html.empty()) return {TextEdit{d->heading->whole.from, d->tag.span.from, {}}};
    return ReplaceContent(text, d->heading->text, html);
}

TextEdits RemoveDivision(std::string_view text, const TestOutline& outline, int division) {
    const OutlineDivision* d = DivisionAt(outline, division);
    if (!d) return {};
    const TextSpan span = WithTrailingBreak(text, d->Block());
    return {TextEdit{span.from, span.to, {}}};
}

TextEdits MoveDivision(std::string_view text, const TestOutline& outline, int division, int to) {
    if (outline.divisions.empty()) return {};
    const std::optional<std::size_t> target = MoveTarget(
        outline.divisions, division, to, WithTrailingBreak(text, outline.divisions.back().whole).to,
        [](const OutlineDivision& d) { return d.Block(); });
    if (!target) return {};
    const OutlineDivision& d = outline.divisions[Index(division)];
    return MoveBlock(text, WithTrailingBreak(text, d.Block()), *target);
}

TextEdits SetQuestionText(std::string_view text, const TestOutline& outline, QuestionPlace place,
                          std::string_view html) {
    const OutlineQuestion* q = QuestionAt(outline, place);
    return q ? ReplaceContent(text, q->text, html) : TextEdits{};
}

TextEdits SetQuestionKind(std::string_view text, const TestOutline& outline, QuestionPlace place,
                          AnswerKind kind) {
    const OutlineQuestion* q = QuestionAt(outline, place);
    if (!q || (q->kind == kind && (kind != AnswerKind::OneChoice || !q->tag.Has("type")))) {
        return {};
    }
    const std::string_view type = TypeName(kind);
    return SetTagAttribute(text, q->tag, "type",
                           type.empty() ? std::nullopt : std::optional<std::string>(type));
}

TextEdits SetQuestionAttribute(std::string_view text, const TestOutline& outline,
                               QuestionPlace place, std::string_view name,
                               const std::optional<std::string>& value) {
    const OutlineQuestion* q = QuestionAt(outline, place);
    return q ? SetTagAttribute(text, q->tag, name, value) : TextEdits{};
}

TextEdits SetQuestionSkip(std::string_view text, const TestOutline& outline, QuestionPlace place,
                          bool skip) {
    const OutlineQuestion* q = QuestionAt(outline, place);
    return q ? SetFlag(text, q->tag, "skip", skip) : TextEdits{};
}

TextEdits AddQuestion(std::string_view text, const TestOutline& outline, int division, int at,
                      AnswerKind kind) {
    const OutlineDivision* d = DivisionAt(outline, division);
    if (!d) return {};
    const std::optional<std::size_t> place =
        PlaceBefore(d->questions, at, d->EndOfQuestions(), kWholeOf);
    if (!place) return {};
    return InsertBlock(text, *place, WithLineBreaks(text, QuestionSnippet(kind)));
}

TextEdits RemoveQuestion([[maybe_unused]] std::string_view text, const TestOutline& outline,
                         QuestionPlace place) {
    const OutlineQuestion* q = QuestionAt(outline, place);
    if (!q) return {};
    return {TextEdit{q->whole.from, q->whole.to, {}}};
}

TextEdits MoveQuestion(std::string_view text, const TestOutline& outline, QuestionPlace from,
                       QuestionPlace to) {
    const OutlineQuestion* q = QuestionAt(outline, from);
    const OutlineDivision* target = DivisionAt(outline, to.division);
    if (!q || !target) return {};
    std::optional<std::size_t> at;
    if (from.division == to.division) {
        at = MoveTarget(target->questions, from.question, to.question, target->EndOfQuestions(),
                        kWholeOf);
    } else {
        at = PlaceBefore(target->questions, to.question, target->EndOfQuestions(), kWholeOf);
    }
    return at ? MoveBlock(text, q->whole, *at) : TextEdits{};
}

TextEdits SetAnswerText(std::string_view text, const TestOutline& outline, AnswerPlace place,
                        std::string_view html) {
    const OutlineAnswer* a = AnswerAt(outline, place);
    return a ? ReplaceContent(text, a->text, html) : TextEdits{};
}

TextEdits SetAnswerScore(std::string_view text, const TestOutline& outline, AnswerPlace place,
                         int score) {
    const OutlineAnswer* a = AnswerAt(outline, place);
    return a ? SetTagAttribute(text, a->tag, "score", std::to_string(score)) : TextEdits{};
}

TextEdits SetAnswerTolerance(std::string_view text, const TestOutline& outline, AnswerPlace place,
                             std::string_view tolerance) {
    return SetAnswerAttribute(
        text, outline, place, "tolerance",
        tolerance.empty() ? std::nullopt : std::optional<std::string>(tolerance));
}

TextEdits SetAnswerMatch(std::string_view text, const TestOutline& outline, AnswerPlace place,
                         std::string_view pair) {
    return SetAnswerAttribute(text, outline, place, "match",
                              pair.empty() ? std::nullopt : std::optional<std::string>(pair));
}

TextEdits SetAnswerAttribute(std::string_view text, const TestOutline& outline, AnswerPlace place,
                             std::string_view name, const std::optional<std::string>& value) {
    const OutlineAnswer* a = AnswerAt(outline, place);
    return a ? SetTagAttribute(text, a->tag, name, value) : TextEdits{};
}

TextEdits AddAnswer(std::string_view text, const TestOutline& outline, QuestionPlace place, int at,
                    std::string_view html, int score) {
    const OutlineQuestion* q = QuestionAt(outline, place);
    if (!q) return {};
    // After the last answer's text, without the blank lines that end it.
    const std::size_t end = q->answers.empty() ? ContentOf(text, q->text).to
                                               : ContentOf(text, q->answers.back().whole).to;
    const std::optional<std::size_t> point = PlaceBefore(q->answers, at, end, kWholeOf);
    if (!point) return {};
    std::string answer = "<ANSWER score=" + Quoted(std::to_string(score)) + ">" + SafeHtml(html);
    if (*point == end) {
        // Added last: on a line of its own, after the answer before it.
        return Insert(*point, std::string(LineBreak(text)) + answer);
    }
    return InsertBlock(text, *point, std::move(answer));
}

TextEdits RemoveAnswer(std::string_view text, const TestOutline& outline, AnswerPlace place) {
    const OutlineAnswer* a = AnswerAt(outline, place);
    if (!a) return {};
    const OutlineQuestion& q = *QuestionAt(outline, {place.division, place.question});
    if (Index(place.answer) + 1 == q.answers.size() && place.answer > 0) {
        // The last answer: the line break that ended the one before it stays the end.
        const std::size_t from = ContentOf(text, q.answers[Index(place.answer) - 1].whole).to;
        return {TextEdit{from, ContentOf(text, a->whole).to, {}}};
    }
    return {TextEdit{a->whole.from, a->whole.to, {}}};
}

TextEdits MoveAnswer(std::string_view text, const TestOutline& outline, AnswerPlace place, int to) {
    const OutlineQuestion* q = QuestionAt(outline, {place.division, place.question});
    if (!q) return {};
    const std::optional<std::size_t> at =
        MoveTarget(q->answers, place.answer, to, q->whole.to, kWholeOf);
    if (!at) return {};
    return MoveBlock(text, q->answers[Index(place.answer)].whole, *at);
}

}  // namespace ardo
