#include "authoring/TestOutline.h"

#include <algorithm>
#include <functional>

#include "assessment/QuestionAnswers.h"
#include "authoring/QuestionMaximum.h"
#include "documents/Ascii.h"
#include "documents/TestSource.h"

namespace ardo {

namespace {

constexpr std::string_view kTimerFunction = "NextSecond";
constexpr std::string_view kTimerVariable = "Time";

bool IsSpace(char c) {
    return IsAsciiSpace(static_cast<unsigned char>(c));
}

bool SameLetter(char a, char b) {
    return AsciiUpper(static_cast<unsigned char>(a)) == AsciiUpper(static_cast<unsigned char>(b));
}

// Reads the outline off a TestSource that holds the UTF-8 text as it is, so that the
// scanner's positions are the text's byte offsets. The loaded text ends with an appended
// CR LF, which no span reaches.
class OutlineReader {
public:
    explicit OutlineReader(std::string_view text) : m_text(text) { m_source.LoadBytes(text); }

    TestOutline Read() {
        m_outline.textSize = m_text.size();
        ReadTitle();
        for (int p = FirstTag(); p != -1;) p = ReadAt(p);
        return std::move(m_outline);
    }

private:
    int FirstTag() const {
        if (m_text.empty()) return -1;
        return m_text.front() == '<' ? 0 : NextTag(0);
    }

    // The next "<" inside the text proper, or -1.
    int NextTag(int p) const {
        const int next = m_source.NextTagStart(p);
        return next != -1 && Offset(next) < m_text.size() ? next : -1;
    }

    std::size_t Offset(int p) const {
        return p < 0 ? m_text.size() : std::min(static_cast<std::size_t>(p), m_text.size());
    }

    // Reads the tag at p into the outline; returns where the walk goes on.
    int ReadAt(int p) {
        switch (m_source.TagKind(p)) {
            case kTagMark:
                return ReadMark(p);
            case kTagLog:
                KeepFirst(m_outline.log, p);
                break;
            case kTagRes:
                KeepFirst(m_outline.resultTemplate, p);
                break;
            case kTagHead:
                KeepFirst(m_outline.head, p);
                break;
            case kTagHeadEnd:
                KeepFirst(m_outline.headEnd, p);
                break;
            case kTagBody:
                KeepFirst(m_outline.body, p);
                break;
            case kTagBodyEnd:
                KeepFirst(m_outline.bodyEnd, p);
                break;
            case kTagDivision:
                return ReadDivision(p);
            case kTagQuestion: {
                int end = -1;
                m_outline.looseQuestions.push_back(ReadQuestion(p, end));
                return end == -1 ? -1 : end;
            }
            case -1:
                if (!m_outline.timeLimit) ReadTimeLimit(p);
                break;
            default:
                break;
        }
        return NextTag(p);
    }

    void KeepFirst(std::optional<OutlineTag>& slot, int p) const {
        if (!slot) slot = ReadTag(p);
    }

    // The title as the program finds it: the first TITLE and the first /TITLE after the
    // start of the text, whatever stands between them.
    void ReadTitle() {
        const int start = m_source.FindTag(0, "title");
        const int end = m_source.FindTag(0, "/title");
        if (start == -1 || end == -1 || Offset(end) >= m_text.size()) return;
        OutlineTag tag = ReadTag(start);
        if (!tag.closed || tag.span.to > Offset(end)) return;
        OutlineElement title;
        title.tag = std::move(tag);
        title.text = {title.tag.span.to, Offset(end)};
        title.whole = {title.tag.span.from, ReadTag(end).span.to};
        title.hasEndTag = true;
        m_outline.title = std::move(title);
    }

    int ReadMark(int p) {
        OutlineMark mark;
        mark.element = ReadElement(p, "/mark");
        if (const OutlineAttribute* score = mark.element.tag.Attribute("score")) {
            mark.threshold = AtoiOf(score->value);
            mark.percent = !score->value.empty() && score->value.back() == '%';
        }
        // Without its /MARK the page would end here; the outline reads on, so that a mark
        // being typed does not hide the rest of the test.
        const std::size_t end =
            mark.element.hasEndTag ? mark.element.whole.to : mark.element.tag.span.to;
        m_outline.marks.push_back(std::move(mark));
        return end < m_text.size() ? NextTag(static_cast<int>(end) - 1) : -1;
    }

    // A tag and the text to its end tag, found as the program finds it.
    OutlineElement ReadElement(int p, std::string_view endName) const {
        OutlineElement element;
        element.tag = ReadTag(p);
        const int end = m_source.FindTag(p, endName);
        if (end == -1 || Offset(end) >= m_text.size()) {
            element.text = {element.tag.span.to, m_text.size()};
            element.whole = {element.tag.span.from, m_text.size()};
            return element;
        }
        element.hasEndTag = true;
        element.text = {std::min(element.tag.span.to, Offset(end)), Offset(end)};
        element.whole = {element.tag.span.from, ReadTag(end).span.to};
        return element;
    }

    // A division runs to the first /DIVISION after it, as the page writer reads it: a
    // DIVISION tag inside only ends a question.
    int ReadDivision(int p) {
        OutlineDivision division;
        division.heading = HeadingBefore(Offset(p));
        division.tag = ReadTag(p);
        division.skip = division.tag.Has("skip");
        if (const OutlineAttribute* inquire = division.tag.Attribute("inquire")) {
            division.hasInquire = true;
            division.inquire = AtoiOf(inquire->value);
        }
        const int end = m_source.FindTag(p, "/division");
        const std::size_t endOffset = end == -1 ? m_text.size() : Offset(end);
        if (end != -1 && endOffset < m_text.size()) division.endTag = ReadTag(end);
        division.whole = {division.tag.span.from,
                          division.endTag ? division.endTag->span.to : m_text.size()};

        std::size_t firstQuestion = endOffset;
        for (int q = NextTag(p); q != -1 && Offset(q) < endOffset; q = NextTag(q)) {
            if (m_source.TagKind(q) != kTagQuestion) continue;
            int questionEnd = -1;
            OutlineQuestion question = ReadQuestion(q, questionEnd);
            // A question's text that runs past the /DIVISION (it has no end of its own
            // before it) stops there for the outline.
            ClipQuestion(question, endOffset);
            if (division.questions.empty()) firstQuestion = question.tag.span.from;
            division.questions.push_back(std::move(question));
            if (questionEnd == -1) break;
            q = questionEnd - 1;
        }
        division.text = {std::min(division.tag.span.to, firstQuestion), firstQuestion};
        m_outline.divisions.push_back(std::move(division));
        if (!m_outline.divisions.back().endTag) return -1;
        return NextTag(static_cast<int>(m_outline.divisions.back().whole.to) - 1);
    }

    // The heading element that ends just before `at`, only blanks between, and begins
    // after the division before.
    std::optional<OutlineElement> HeadingBefore(std::size_t at) const {
        std::size_t end = at;
        while (end > 0 && IsSpace(m_text[end - 1])) --end;
        // "</hN>"
        if (end < 5 || m_text[end - 1] != '>' || m_text[end - 5] != '<' || m_text[end - 4] != '/' ||
            !SameLetter(m_text[end - 3], 'h') || m_text[end - 2] < '1' || m_text[end - 2] > '6') {
            return std::nullopt;
        }
        const std::size_t floor =
            m_outline.divisions.empty() ? 0 : m_outline.divisions.back().whole.to;
        const char level = m_text[end - 2];
        for (std::size_t start = end - 5; start > floor;) {
            --start;
            if (m_text[start] != '<') continue;
            // Another tag of the test's own between: no heading of the division.
            const int kind = m_source.TagKind(static_cast<int>(start));
            if (kind != -1 && kind != kTagInsert && kind != kTagComment) return std::nullopt;
            if (start + 3 < end && SameLetter(m_text[start + 1], 'h') &&
                m_text[start + 2] == level &&
                (IsSpace(m_text[start + 3]) || m_text[start + 3] == '>')) {
                OutlineElement heading;
                heading.tag = ReadTag(static_cast<int>(start));
                if (!heading.tag.closed || heading.tag.span.to > end - 5) return std::nullopt;
                heading.text = {heading.tag.span.to, end - 5};
                heading.whole = {start, end};
                heading.hasEndTag = true;
                return heading;
            }
        }
        return std::nullopt;
    }

    static void ClipQuestion(OutlineQuestion& question, std::size_t limit) {
        const auto clip = [limit](TextSpan& span) {
            span.from = std::min(span.from, limit);
            span.to = std::min(span.to, limit);
        };
        clip(question.whole);
        clip(question.text);
        for (OutlineAnswer& answer : question.answers) {
            clip(answer.text);
            clip(answer.whole);
        }
    }

    OutlineQuestion ReadQuestion(int q, int& end) const {
        OutlineQuestion question;
        question.tag = ReadTag(q);
        question.kind = QuestionKind(m_source, q);
        question.skip = question.tag.Has("skip");
        const std::vector<AnswerSpan> spans = QuestionAnswers(m_source, q, end);
        if (end != -1 && Offset(end) >= m_text.size()) end = -1;
        const std::size_t questionEnd = end == -1 ? m_text.size() : Offset(end);
        question.whole = {question.tag.span.from, questionEnd};
        const std::size_t textEnd = spans.empty() ? questionEnd : Offset(spans.front().position);
        question.text = {std::min(question.tag.span.to, textEnd), textEnd};

        std::vector<AnswerWorth> worths;
        for (const AnswerSpan& span : spans) {
            OutlineAnswer answer;
            answer.tag = ReadTag(span.position);
            const std::size_t stop = span.stop == -1 ? m_text.size() : Offset(span.stop);
            answer.text = {std::min(answer.tag.span.to, stop), stop};
            answer.whole = {answer.tag.span.from, stop};
            answer.score = m_source.AttributeInt(span.position, "score");
            answer.paired = question.kind != AnswerKind::Match || IsPairedAnswer(m_source, span);
            worths.push_back({answer.score, answer.paired});
            question.answers.push_back(std::move(answer));
        }
        question.maximum = QuestionMaximum(question.kind, worths);
        return question;
    }

    // The count-down script: a <script> that defines NextSecond and sets Time to the
    // seconds left.
    void ReadTimeLimit(int p) {
        if (!NameIs(p, "script")) return;
        const std::size_t open = Offset(p);
        // Scripts left open share the one end after them: found once.
        if (m_scriptEnd == kNotSearched ||
            (m_scriptEnd != std::string_view::npos && m_scriptEnd < open)) {
            m_scriptEnd = FindCaseless(open, "</script");
        }
        const std::size_t close = m_scriptEnd;
        if (close == std::string_view::npos) return;
        const std::string_view script = m_text.substr(open, close - open);
        if (script.find(kTimerFunction) == std::string_view::npos) return;
        std::size_t at = script.find(kTimerVariable);
        while (at != std::string_view::npos) {
            std::size_t i = at + kTimerVariable.size();
            const bool wordStart =
                at == 0 || !IsAsciiLetter(static_cast<unsigned char>(script[at - 1]));
            while (i < script.size() && script[i] == ' ') ++i;
            if (wordStart && i < script.size() && script[i] == '=') {
                ++i;
                while (i < script.size() && script[i] == ' ') ++i;
                const std::size_t digits = i;
                while (i < script.size() && IsAsciiDigit(static_cast<unsigned char>(script[i])))
                    ++i;
                if (i > digits && i < script.size() && script[i] == ';') {
                    OutlineTimeLimit limit;
                    limit.secondsSpan = {open + digits, open + i};
                    limit.seconds = AtoiOf(script.substr(digits, i - digits));
                    const std::size_t closeEnd = m_text.find('>', close);
                    limit.script = {
                        open, closeEnd == std::string_view::npos ? m_text.size() : closeEnd + 1};
                    m_outline.timeLimit = limit;
                    return;
                }
            }
            at = script.find(kTimerVariable, at + 1);
        }
    }

    bool NameIs(int p, std::string_view name) const {
        std::size_t i = Offset(p) + 1;
        for (char c : name) {
            if (i >= m_text.size() || !SameLetter(m_text[i], c)) return false;
            ++i;
        }
        return i < m_text.size() && (IsSpace(m_text[i]) || m_text[i] == '>');
    }

    std::size_t FindCaseless(std::size_t from, std::string_view needle) const {
        const auto it = std::search(m_text.begin() + static_cast<std::ptrdiff_t>(from),
                                    m_text.end(), needle.begin(), needle.end(), SameLetter);
        return it == m_text.end() ? std::string_view::npos
                                  : static_cast<std::size_t>(it - m_text.begin());
    }

    // Numbers as the program reads them from a value: blanks, a sign, digits.
    static int AtoiOf(std::string_view value) {
        std::size_t i = 0;
        while (i < value.size() && IsSpace(value[i])) ++i;
        bool negative = false;
        if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
        long long number = 0;
        while (i < value.size() && IsAsciiDigit(static_cast<unsigned char>(value[i]))) {
            number = std::min<long long>(number * 10 + (value[i] - '0'), 1LL << 31);
            ++i;
        }
        number = negative ? -number : number;
        return static_cast<int>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
    }

    OutlineTag ReadTag(int p) const {
        OutlineTag tag;
        const std::size_t from = Offset(p);
        const std::size_t close = m_text.find('>', from);
        tag.closed = close != std::string_view::npos;
        const std::size_t limit = tag.closed ? close : m_text.size();  // the ">" or the end
        tag.span = {from, tag.closed ? close + 1 : m_text.size()};
        tag.insertionPoint = limit;
        if (tag.closed && limit > from + 1 && m_text[limit - 1] == '/') --tag.insertionPoint;
        ReadAttributes(tag, from, limit);
        return tag;
    }

    // Attributes as written: each a name after white space, then "=" and a value that is
    // quoted (up to the next quote) or not (up to the next blank). A value that reaches the
    // tag's ">" first reads as empty, as the program reads it.
    void ReadAttributes(OutlineTag& tag, std::size_t from, std::size_t limit) const {
        std::size_t q = from + 1;
        while (q < limit && !IsSpace(m_text[q])) ++q;  // the tag's own name
        while (q < limit) {
            while (q < limit && IsSpace(m_text[q])) ++q;
            const std::size_t nameStart = q;
            while (q < limit && !IsSpace(m_text[q]) && m_text[q] != '=') ++q;
            if (q == nameStart) {
                ++q;  // a stray "=": not an attribute
                continue;
            }
            OutlineAttribute attribute;
            attribute.name = std::string(m_text.substr(nameStart, q - nameStart));
            attribute.span = {nameStart, q};
            attribute.valueSpan = {q, q};
            if (q < limit && m_text[q] == '=') {
                attribute.hasEquals = true;
                q = ReadValue(attribute, q + 1, limit);
            }
            tag.attributes.push_back(std::move(attribute));
        }
    }

    std::size_t ReadValue(OutlineAttribute& attribute, std::size_t start, std::size_t limit) const {
        attribute.quoted = start < limit && m_text[start] == '"';
        const std::size_t valueStart = attribute.quoted ? start + 1 : start;
        const char terminator = attribute.quoted ? '"' : ' ';
        std::size_t end = valueStart;
        while (end < limit && m_text[end] != terminator) ++end;
        const bool ended = end < limit;
        attribute.valueSpan = {std::min(valueStart, limit), end};
        if (ended) attribute.value = std::string(m_text.substr(valueStart, end - valueStart));
        attribute.span.to = ended && attribute.quoted ? end + 1 : end;
        return attribute.span.to;
    }

    static constexpr std::size_t kNotSearched = std::string_view::npos - 1;

    std::string_view m_text;
    std::size_t m_scriptEnd = kNotSearched;  // the first "</script" at or after the last script
    TestSource m_source;
    TestOutline m_outline;
};

}  // namespace

const OutlineAttribute* OutlineTag::Attribute(std::string_view name) const {
    for (const OutlineAttribute& attribute : attributes) {
        if (attribute.name == name) return &attribute;
    }
    return nullptr;
}

std::string OutlineTag::Value(std::string_view name) const {
    const OutlineAttribute* attribute = Attribute(name);
    return attribute ? attribute->value : std::string();
}

int OutlineDivision::Asked() const {
    if (skip) return 0;
    const auto eligible = std::count_if(questions.begin(), questions.end(),
                                        [](const OutlineQuestion& q) { return !q.skip; });
    return std::max(0, std::min(inquire, static_cast<int>(eligible)));
}

std::size_t OutlineDivision::EndOfQuestions() const {
    return endTag ? endTag->span.from : whole.to;
}

std::string_view TestOutline::Title(std::string_view text) const {
    if (!title || title->text.to > text.size()) return {};
    return text.substr(title->text.from, title->text.size());
}

MarkScale TestOutline::Scale() const {
    bool points = false;
    bool percentages = false;
    for (const OutlineMark& mark : marks) {
        if (!mark.threshold) continue;
        (mark.percent ? percentages : points) = true;
    }
    if (points && percentages) return MarkScale::Mixed;
    if (percentages) return MarkScale::Percentages;
    return points ? MarkScale::Points : MarkScale::None;
}

long long TestOutline::MaximumTotal() const {
    long long total = 0;
    for (const OutlineDivision& division : divisions) {
        std::vector<long long> maxima;
        if (division.skip) continue;
        for (const OutlineQuestion& question : division.questions) {
            if (!question.skip) maxima.push_back(question.maximum);
        }
        std::sort(maxima.rbegin(), maxima.rend());
        const auto asked = static_cast<std::size_t>(division.Asked());
        for (std::size_t i = 0; i < asked && i < maxima.size(); ++i) total += maxima[i];
    }
    return total;
}

const OutlineQuestion* TestOutline::Question(int division, int question) const {
    if (division < 0 || static_cast<std::size_t>(division) >= divisions.size()) return nullptr;
    const auto& questions = divisions[static_cast<std::size_t>(division)].questions;
    if (question < 0 || static_cast<std::size_t>(question) >= questions.size()) return nullptr;
    return &questions[static_cast<std::size_t>(question)];
}

const OutlineAnswer* TestOutline::Answer(int division, int question, int answer) const {
    const OutlineQuestion* q = Question(division, question);
    if (!q || answer < 0 || static_cast<std::size_t>(answer) >= q->answers.size()) return nullptr;
    return &q->answers[static_cast<std::size_t>(answer)];
}

TestOutline ReadOutline(std::string_view utf8Text) {
    return OutlineReader(utf8Text).Read();
}

}  // namespace ardo
