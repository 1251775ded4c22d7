#include "assessment/TestQuestions.h"

#include "assessment/TagSearch.h"
#include "text/HtmlText.h"

namespace ardo {

namespace {

// Where the text of a question or an answer ends: at the next answer, question or
// division, or at the end of the page's body.
bool EndsText(int kind) {
    return kind == kTagAnswer || kind == kTagQuestion || kind == kTagDivision ||
           kind == kTagDivisionEnd || kind == kTagBodyEnd;
}

// The position of the tag that ends the text after the tag at p, or -1 at the end.
int TextEnd(const TestSource& source, int p) {
    for (p = source.NextTagStart(p); p != -1; p = source.NextTagStart(p)) {
        if (EndsText(source.TagKind(p))) return p;
    }
    return -1;
}

std::string PlainTextAfter(const TestSource& source, int tag, int end) {
    return PlainTextFromHtml(source.Slice(source.TagEnd(tag), end));
}

}  // namespace

std::vector<TestQuestion> ReadTestQuestions(const TestSource& source) {
    std::vector<TestQuestion> questions;
    for (int p = source.NextTagStart(-1); p != -1; p = source.NextTagStart(p)) {
        const int kind = source.TagKind(p);
        if (kind == kTagDivision && source.FindAttribute(p, "skip")) {
            p = source.FindTag(p, "/division");
            if (p == -1) break;
            continue;
        }
        if (kind != kTagQuestion || source.FindAttribute(p, "skip")) continue;

        TestQuestion question;
        question.number = static_cast<int>(questions.size()) + 1;
        int end = TextEnd(source, p);
        question.text = PlainTextAfter(source, p, end);
        while (end != -1 && source.TagKind(end) == kTagAnswer) {
            const int answer = end;
            end = TextEnd(source, answer);
            question.answers.push_back(PlainTextAfter(source, answer, end));
        }
        questions.push_back(std::move(question));
    }
    return questions;
}

std::vector<std::string> ReadTestMarks(const TestSource& source) {
    std::vector<std::string> marks;
    for (int p = FindNextTag(source, -1, "mark"); p != -1; p = FindNextTag(source, p, "mark")) {
        const int start = source.TagEnd(p);
        const int end = FindNextTag(source, p, "/mark");
        if (start == -1 || end == -1) continue;
        std::string text = PlainTextFromHtml(source.Slice(start, end));
        if (!text.empty()) marks.push_back(std::move(text));
    }
    return marks;
}

}  // namespace ardo
