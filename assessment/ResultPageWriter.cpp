#include "assessment/ResultPageWriter.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "assessment/PageText.h"
#include "assessment/ResultSections.h"
#include "assessment/TagSearch.h"
#include "assessment/TypedAnswer.h"
#include "documents/FieldString.h"
#include "documents/RequestProtocol.h"
#include "platform/FilePaths.h"
#include "text/Cp1251.h"
#include "text/HtmlText.h"

namespace ardo {

namespace {

constexpr std::string_view kNoErrors = "<p>Ошибок не обнаружено<p>"_cp1251;

constexpr std::string_view kQuestionHeading = "<td><i>Вопрос №"_cp1251;
constexpr std::string_view kMissedAnswer = "<td> Пропущен вариант ответа (Оценка "_cp1251;
constexpr std::string_view kWrongTick = "<td> Помечен неверный вариант ответа (Оценка "_cp1251;
constexpr std::string_view kNoAnswer = "Ответ не получен. (Оценка "_cp1251;
constexpr std::string_view kWrongAnswer = "Получен неверный ответ (Оценка "_cp1251;
constexpr std::string_view kRightAnswer = "<td>Правильный ответ (Оценка "_cp1251;
constexpr std::string_view kFeedback = "<td><i>Пояснение:</i> "_cp1251;

constexpr std::string_view kWrongOrder = "Получен неверный порядок (Оценка "_cp1251;
constexpr std::string_view kRightOrder = "<td>Правильный порядок (Оценка "_cp1251;
constexpr std::string_view kWrongPairs = "Получены неверные пары (Оценка "_cp1251;
constexpr std::string_view kRightPairs = "<td>Правильные пары (Оценка "_cp1251;
constexpr std::string_view kNothing = "—"_cp1251;
constexpr std::string_view kPairDash = " — "_cp1251;
constexpr std::string_view kPlusMinus = " ± "_cp1251;

constexpr std::string_view kPageStart =
    "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=windows-1251\"></head><body link=black alink=black vlink=black><table><tr><td "
    "bgcolor=#D7E3FF><b>ТЕСТ:</b></td><td><b>"_cp1251;
constexpr std::string_view kPageName =
    "</b></td></tr><tr><td bgcolor=#D7E3FF><b>ТЕСТИРУЕМЫЙ:</b></td><td><b>"_cp1251;
constexpr std::string_view kPageHeadEnd = "</b></td></tr></table>";
constexpr std::string_view kStatisticsHeading =
    "<table width=100% bgcolor=#D7E3FF><tr><td>Статистика:</td></tr></table>"_cp1251;
constexpr std::string_view kMarkHeading =
    "<table width=100% bgcolor=#D7E3FF><tr><td>Оценка:</td></tr></table>"_cp1251;
constexpr std::string_view kErrorsHeading =
    "<table width=100% bgcolor=#D7E3FF><tr><td>Список&nbsp;ошибок:</td></tr></table>"_cp1251;

// Which MisslistColours entry colours which rows of an error block.
enum MisslistColour {
    kHeadingColour = 0,
    kMessageColour = 1,
    kQuestionColour = 2,
    kAnswerColour = 3
};

bool AnyPlaceOrPairGiven(const ScoredQuestion& question) {
    return std::any_of(question.answers.begin(), question.answers.end(),
                       [](const ScoredAnswer& answer) { return answer.given != 0; });
}

void WriteInt(std::ostream& out, int value) {
    WriteText(out, std::to_string(value));
}

}  // namespace

ResultPageWriter::ResultPageWriter(const TestSource& source, std::string modulePath)
    : m_source(source), m_strModulePath(std::move(modulePath)) {}

void ResultPageWriter::WriteResultPage(std::ostream& out, const ScoredResult& result,
                                       std::string_view notice) {
    WriteText(out, notice);
    // Only the template that the test's own RES tag names is taken, and never an encoded
    // file: a forged request naming the test itself would otherwise get it written out
    // deciphered, every score included.
    if (!result.res.empty() && TestNamesFile(m_source, "res", result.res)) {
        TestSource page;
        if (page.Open(PathFromTestName(result.testPath, result.res)) && !page.IsEncoded()) {
            WriteTemplatePage(out, result, page);
            return;
        }
    }
    WriteDefaultPage(out, result);
}

void ResultPageWriter::WriteDefaultPage(std::ostream& out, const ScoredResult& result) {
    WriteText(out, kPageStart);
    WriteText(out, m_source.TestTitle());
    WriteText(out, kPageName);
    WriteText(out, HtmlEscape(result.name));
    WriteText(out, kPageHeadEnd);
    WriteText(out, kStatisticsHeading);
    WriteSection(out, result, Section::Statistics);
    WriteText(out, kMarkHeading);
    WriteSection(out, result, Section::Mark);
    WriteText(out, kErrorsHeading);
    WriteSection(out, result, Section::Errors);
    WriteContinueButton(out);
}

void ResultPageWriter::WriteContinueButton(std::ostream& out) const {
    WriteText(out, "<a href=\"");
    WriteText(out, kSentinelUrl);
    WriteText(out, "?action=Continue\"><img border=\"0\" src=\"res://");
    WriteText(out, HtmlEscape(m_strModulePath));
    WriteText(out, "/GIF/continue.gif\"></a></body></html>");
}

void ResultPageWriter::WriteTemplatePage(std::ostream& out, const ScoredResult& result,
                                         const TestSource& page) {
    // Only real tags are looked at: starting each search at a "<" keeps a word "insert" in
    // the template's text from being taken for a tag.
    const auto nextTag = [&page](int p) { return page.At(p) == '<' ? p : page.NextTagStart(p); };
    int p = 0;
    for (;;) {
        const int insert = page.FindTag(nextTag(p), "insert");
        if (insert == -1) break;
        WriteText(out, page.Slice(p, insert));
        WriteTemplateItem(out, result, page, insert);
        p = page.TagEnd(insert);
        if (p == -1) return;  // a tag without ">" runs to the end of the template
    }
    const int bodyEnd = page.FindTag(nextTag(p), "/body");
    WriteText(out, page.Slice(p, bodyEnd == -1 ? static_cast<int>(page.Text().size()) : bodyEnd));
}

void ResultPageWriter::WriteTemplateItem(std::ostream& out, const ScoredResult& result,
                                         const TestSource& page, int insertPos) {
    FieldString item(page.AttributeValue(insertPos, "item"));
    item.LowerCase();
    const std::string& name = item.Text();
    if (name == "timedate") {
        WriteDateTime(out);
    } else if (name == "testname") {
        WriteText(out, m_source.TestTitle());
    } else if (name == "username") {
        WriteText(out, HtmlEscape(result.name));
    } else if (name == "misslist") {
        SetMisslistColours(page, insertPos);
        WriteSection(out, result, Section::Errors);
    } else if (name == "aprise") {
        WriteSection(out, result, Section::Mark);
    } else if (name == "statinfo") {
        WriteSection(out, result, Section::Statistics);
    } else if (name == "continuebutton") {
        if (page.FindAttribute(insertPos, "img")) {
            WriteText(out, "<a href=\"");
            WriteText(out, kSentinelUrl);
            WriteText(out, "?action=Continue\"><img border=\"0\" src=\"");
            WriteText(out, page.AttributeValue(insertPos, "img"));
            WriteText(out, "\"></a></body></html>");
        } else {
            WriteContinueButton(out);
        }
    }
}

void ResultPageWriter::SetMisslistColours(const TestSource& page, int insertPos) {
    static constexpr const char* kAttributes[] = {"hbgcolor", "mbgcolor", "qbgcolor", "abgcolor"};
    for (std::size_t i = 0; i < m_misslistColours.size(); ++i) {
        const std::string value = page.AttributeValue(insertPos, kAttributes[i]);
        m_misslistColours[i] = value.empty() ? "" : " bgcolor=\"" + value + "\"";
    }
}

bool ResultPageWriter::WriteSection(std::ostream& out, const ScoredResult& result,
                                    Section section) {
    switch (section) {
        case Section::Errors:
            WriteErrors(out, result);
            if (!ResultSections::TotalsShown(out, result)) return false;
            if (result.achieved == result.maximum) WriteText(out, kNoErrors);
            return true;
        case Section::Statistics:
            return ResultSections::WriteStatistics(out, result);
        case Section::Mark:
            return ResultSections::WriteMark(out, result);
    }
    return false;
}

void ResultPageWriter::WriteErrors(std::ostream& out, const ScoredResult& result) const {
    for (const ScoredQuestion& question : result.questions) {
        if (question.achieved >= question.maximum) continue;
        switch (question.kind) {
            case AnswerKind::Choices:
                ReportCheckboxErrors(out, question);
                break;
            case AnswerKind::OneChoice:
                ReportRadioError(out, question);
                break;
            case AnswerKind::Text:
            case AnswerKind::Number:
                ReportTypedError(out, question);
                break;
            case AnswerKind::Order:
                ReportOrderErrors(out, question);
                break;
            case AnswerKind::Match:
                ReportMatchErrors(out, question);
                break;
        }
    }
}

void ResultPageWriter::WriteRowStart(std::ostream& out, int colour) const {
    WriteText(out, "<tr ");
    WriteText(out, m_misslistColours[static_cast<std::size_t>(colour)]);
    WriteText(out, ">");
}

void ResultPageWriter::WriteErrorBlockHeading(std::ostream& out, std::string_view tableStart,
                                              int k) const {
    WriteText(out, tableStart);
    WriteRowStart(out, kHeadingColour);
    WriteText(out, kQuestionHeading);
    WriteInt(out, k);
    WriteText(out, "</i>");
    WriteRowStart(out, kQuestionColour);
    WriteText(out, "<td>");
}

void ResultPageWriter::WriteQuestionText(std::ostream& out, const ScoredQuestion& question) const {
    const int stop = question.answers.empty() ? question.end : question.answers.front().position;
    WriteText(out, m_source.Slice(m_source.TagEnd(question.position), stop));
}

bool ResultPageWriter::ReportCheckboxErrors(std::ostream& out,
                                            const ScoredQuestion& question) const {
    // The one-choice block's table reads width="100% ", with a blank; this one has none.
    WriteErrorBlockHeading(out, "<p><TABLE width=\"100%\" border=\"0\">", question.number);
    WriteQuestionText(out, question);
    if (question.answers.empty()) return false;

    for (const ScoredAnswer& answer : question.answers) {
        std::string_view message;
        if (answer.score > 0 && answer.tick == 0) {
            message = kMissedAnswer;
        } else if (answer.score <= 0 && answer.tick == 1) {
            message = kWrongTick;
        } else {
            continue;
        }
        WriteRowStart(out, kMessageColour);
        WriteText(out, message);
        WriteInt(out, answer.score);
        WriteText(out, ")");
        WriteRowStart(out, kAnswerColour);
        WriteText(out, "<td>");
        WriteTextAfterTag(out, answer.position, question.end);
    }
    WriteBlockEnd(out, question, "</table>");
    return true;
}

bool ResultPageWriter::ReportRadioError(std::ostream& out, const ScoredQuestion& question) const {
    WriteErrorBlockHeading(out, "<p><TABLE width=\"100% \" border=\"0\">", question.number);
    WriteQuestionText(out, question);
    WriteRowStart(out, kMessageColour);
    WriteText(out, "<td>");

    if (question.ticked == 0) {
        WriteText(out, kNoAnswer);
        WriteInt(out, question.achieved);
        WriteText(out, ".)");
        WriteBlockEnd(out, question, "</table><p>");
        return true;
    }
    int right = -1;
    int tickedAnswer = -1;
    int a = 1;
    for (const ScoredAnswer& answer : question.answers) {
        if (answer.score == question.maximum) right = answer.position;
        if (a == question.ticked) tickedAnswer = answer.position;
        ++a;
    }
    if (right == -1 || tickedAnswer == -1) return false;

    WriteText(out, kWrongAnswer);
    WriteInt(out, question.achieved);
    WriteText(out, ".)");
    WriteRowStart(out, kAnswerColour);
    WriteText(out, "<td>");
    WriteTextAfterTag(out, tickedAnswer, question.end);
    WriteRowStart(out, kMessageColour);
    WriteText(out, kRightAnswer);
    WriteInt(out, question.maximum);
    WriteText(out, ".)");
    WriteRowStart(out, kAnswerColour);
    WriteText(out, "<td>");
    WriteTextAfterTag(out, right, question.end);
    WriteBlockEnd(out, question, "</table>");
    return true;
}

void ResultPageWriter::WriteBlockUpToMessage(std::ostream& out,
                                             const ScoredQuestion& question) const {
    WriteErrorBlockHeading(out, "<p><TABLE width=\"100% \" border=\"0\">", question.number);
    WriteQuestionText(out, question);
    WriteRowStart(out, kMessageColour);
    WriteText(out, "<td>");
}

void ResultPageWriter::WriteMessageWithScore(std::ostream& out, std::string_view message,
                                             int score) const {
    WriteText(out, message);
    WriteInt(out, score);
    WriteText(out, ".)");
    WriteRowStart(out, kAnswerColour);
    WriteText(out, "<td>");
}

bool ResultPageWriter::WriteNoAnswer(std::ostream& out, const ScoredQuestion& question) const {
    WriteText(out, kNoAnswer);
    WriteInt(out, question.achieved);
    WriteText(out, ".)");
    WriteBlockEnd(out, question, "</table><p>");
    return true;
}

bool ResultPageWriter::ReportTypedError(std::ostream& out, const ScoredQuestion& question) const {
    WriteBlockUpToMessage(out, question);
    if (question.typed.empty()) return WriteNoAnswer(out, question);
    WriteMessageWithScore(out, kWrongAnswer, question.achieved);
    WriteText(out, HtmlEscapeTyped(question.typed));
    WriteRowStart(out, kMessageColour);
    WriteMessageWithScore(out, kRightAnswer, question.maximum);
    // Every answer that gives the most: the pupil may have meant any of them.
    bool first = true;
    for (const ScoredAnswer& answer : question.answers) {
        if (answer.score != question.maximum) continue;
        if (!first) WriteText(out, "<br>");
        first = false;
        WriteTextAfterTag(out, answer.position, question.end);
        const std::string tolerance = m_source.AttributeValue(answer.position, "tolerance");
        if (question.kind == AnswerKind::Number && !tolerance.empty()) {
            WriteText(out, kPlusMinus);
            WriteText(out, tolerance);
        }
    }
    WriteBlockEnd(out, question, "</table>");
    return true;
}

bool ResultPageWriter::ReportOrderErrors(std::ostream& out, const ScoredQuestion& question) const {
    WriteBlockUpToMessage(out, question);
    if (!AnyPlaceOrPairGiven(question)) return WriteNoAnswer(out, question);
    WriteMessageWithScore(out, kWrongOrder, question.achieved);
    // The pupil's order, place by place; a place given to none shows a dash, a place given
    // to several lists them all.
    for (std::size_t place = 1; place <= question.answers.size(); ++place) {
        if (place > 1) WriteText(out, "<br>");
        WriteText(out, std::to_string(place) + ". ");
        bool first = true;
        for (const ScoredAnswer& answer : question.answers) {
            if (answer.given != static_cast<int>(place)) continue;
            if (!first) WriteText(out, "; ");
            first = false;
            WriteTextAfterTag(out, answer.position, question.end);
        }
        if (first) WriteText(out, kNothing);
    }
    WriteRowStart(out, kMessageColour);
    WriteMessageWithScore(out, kRightOrder, question.maximum);
    for (std::size_t i = 0; i < question.answers.size(); ++i) {
        if (i > 0) WriteText(out, "<br>");
        WriteText(out, std::to_string(i + 1) + ". ");
        WriteTextAfterTag(out, question.answers[i].position, question.end);
    }
    WriteBlockEnd(out, question, "</table>");
    return true;
}

bool ResultPageWriter::ReportMatchErrors(std::ostream& out, const ScoredQuestion& question) const {
    WriteBlockUpToMessage(out, question);
    if (!AnyPlaceOrPairGiven(question)) return WriteNoAnswer(out, question);
    const auto writePairs = [&](bool given) {
        bool first = true;
        for (const ScoredAnswer& answer : question.answers) {
            if (!answer.shown) continue;
            if (!first) WriteText(out, "<br>");
            first = false;
            WriteTextAfterTag(out, answer.position, question.end);
            WriteText(out, kPairDash);
            const int pair = given ? answer.given : answer.pair;
            if (pair > 0 && pair <= static_cast<int>(question.pairs.size())) {
                WriteText(out, question.pairs[static_cast<std::size_t>(pair) - 1]);
            } else {
                WriteText(out, kNothing);
            }
        }
    };
    WriteMessageWithScore(out, kWrongPairs, question.achieved);
    writePairs(true);
    WriteRowStart(out, kMessageColour);
    WriteMessageWithScore(out, kRightPairs, question.maximum);
    writePairs(false);
    WriteBlockEnd(out, question, "</table>");
    return true;
}

void ResultPageWriter::WriteBlockEnd(std::ostream& out, const ScoredQuestion& question,
                                     std::string_view end) const {
    const auto writeFeedback = [&](int position) {
        const std::string feedback = m_source.AttributeValue(position, "feedback");
        if (feedback.empty()) return;
        WriteRowStart(out, kMessageColour);
        WriteText(out, kFeedback);
        WriteText(out, feedback);
    };
    // The feedback of what the pupil chose, then the question's own.
    for (std::size_t i = 0; i < question.answers.size(); ++i) {
        const bool chosen = question.kind == AnswerKind::Choices
                                ? question.answers[i].tick != 0
                                : question.kind == AnswerKind::OneChoice &&
                                      question.ticked == static_cast<int>(i) + 1;
        if (chosen) writeFeedback(question.answers[i].position);
    }
    writeFeedback(question.position);
    WriteText(out, end);
}

void ResultPageWriter::WriteTextAfterTag(std::ostream& out, int p, int stop) const {
    // The answer's text runs to the next ANSWER tag before stop, or to stop.
    int end = stop;
    for (int next = m_source.NextTagStart(p); next != -1 && next < stop;
         next = m_source.NextTagStart(next)) {
        if (m_source.TagKind(next) == kTagAnswer) {
            end = next;
            break;
        }
    }
    WriteText(out, m_source.Slice(m_source.TagEnd(p), end));
}

}  // namespace ardo
