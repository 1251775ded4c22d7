#include "assessment/ResultPageWriter.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "assessment/PageText.h"
#include "assessment/QuestionType.h"
#include "assessment/ResultRecorder.h"
#include "assessment/TagSearch.h"
#include "documents/Ascii.h"
#include "platform/FilePaths.h"
#include "text/Cp1251.h"

namespace ardo {

namespace {

// The scores of a radio question start from these bounds, so a question without answers
// has the maximum -32000.
constexpr int kLowestStart = 32000;
constexpr int kHighestStart = -32000;
// The threshold of a MARK without a score, and the bar every chosen MARK must reach.
constexpr int kNoThreshold = -32000;

constexpr std::string_view kZeroMaximum =
    "<p> Внимание!!! Максимальная сумма баллов равна нулю!!!<p>"_cp1251;
constexpr std::string_view kNoErrors = "<p>Ошибок не обнаружено<p>"_cp1251;
constexpr std::string_view kNoMark = "<p> Не обнаружены оценки <p>"_cp1251;

constexpr std::string_view kQuestionHeading = "<td><i>Вопрос №"_cp1251;
constexpr std::string_view kMissedAnswer = "<td> Пропущен вариант ответа (Оценка "_cp1251;
constexpr std::string_view kWrongTick = "<td> Помечен неверный вариант ответа (Оценка "_cp1251;
constexpr std::string_view kNoAnswer = "Ответ не получен. (Оценка "_cp1251;
constexpr std::string_view kWrongAnswer = "Получен неверный ответ (Оценка "_cp1251;
constexpr std::string_view kRightAnswer = "<td>Правильный ответ (Оценка "_cp1251;

constexpr std::string_view kStatisticsMaximum =
    "<TABLE><TR><TD>Максимально возможное число баллов<TD>"_cp1251;
constexpr std::string_view kStatisticsAchieved = "<TR><TD>Набрано баллов<TD>"_cp1251;
constexpr std::string_view kStatisticsPercent =
    "<TR><TD>Набранно в процентах к максимально возможному<TD>"_cp1251;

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

void WriteInt(std::ostream& out, int value) {
    WriteText(out, std::to_string(value));
}

// "%.1f" as printf writes it in the C locale, whatever locale the program runs in.
void WriteOneDecimal(std::ostream& out, double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    WriteText(out, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// Scores and totals are 32-bit and wrap as the two's-complement sums they are, so that a
// hand-made request with huge field values cannot make the arithmetic undefined.
std::int32_t Wrap(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

bool IsQuestionEndKind(int kind) {
    return kind == kTagDivision || kind == kTagDivisionEnd || kind == kTagQuestion;
}

}  // namespace

ResultPageWriter::ResultPageWriter(TestSource& source, std::string modulePath)
    : m_source(source), m_strModulePath(std::move(modulePath)) {}

Journal::Outcome ResultPageWriter::WriteResultPage(std::ostream& out, const std::string& query) {
    const FieldString fields(query);
    // Decoded once for every pass over the answers that the page makes.
    const SubmittedFields answers(query);
    // A record that the journal or the results file could not take is kept in the spool,
    // and the page says so before anything else.
    Journal::Outcome journal = Journal::Outcome::NotAsked;
    if (fields.HasField("log")) {
        std::string notice;
        journal = ResultRecorder().RecordFinished(m_source, query, m_focusAbsences, notice);
        WriteText(out, notice);
    }

    // Only the template that the test's own RES tag names is taken, and never an encoded
    // file: a forged request naming the test itself would otherwise get it written out
    // deciphered, every score included.
    const std::string res = fields.FieldValue("res");
    if (!res.empty() && TestNamesFile(m_source, "res", res)) {
        TestSource page;
        if (page.Open(PathFromTestName(fields.FieldValue("file"), res)) && !page.IsEncoded()) {
            WriteTemplatePage(out, answers, page);
            return journal;
        }
    }
    WriteDefaultPage(out, answers);
    return journal;
}

void ResultPageWriter::WriteDefaultPage(std::ostream& out, const SubmittedFields& fields) {
    WriteText(out, kPageStart);
    WriteText(out, m_source.TestTitle());
    WriteText(out, kPageName);
    WriteText(out, HtmlEscape(fields.Value("name")));
    WriteText(out, kPageHeadEnd);
    WriteText(out, kStatisticsHeading);
    EvaluateAnswers(out, fields, EvaluationMode::Statistics);
    WriteText(out, kMarkHeading);
    EvaluateAnswers(out, fields, EvaluationMode::Mark);
    WriteText(out, kErrorsHeading);
    EvaluateAnswers(out, fields, EvaluationMode::Errors);
    WriteContinueButton(out);
}

void ResultPageWriter::WriteContinueButton(std::ostream& out) const {
    WriteText(out, "<a href=\"");
    WriteText(out, kSentinelUrl);
    WriteText(out, "?action=Continue\"><img border=\"0\" src=\"res://");
    WriteText(out, HtmlEscape(m_strModulePath));
    WriteText(out, "/GIF/continue.gif\"></a></body></html>");
}

void ResultPageWriter::WriteTemplatePage(std::ostream& out, const SubmittedFields& fields,
                                         TestSource& page) {
    // Only real tags are looked at: starting each search at a "<" keeps a word "insert" in
    // the template's text from being taken for a tag.
    const auto nextTag = [&page](int p) { return page.At(p) == '<' ? p : page.NextTagStart(p); };
    int p = 0;
    for (;;) {
        const int insert = page.FindTag(nextTag(p), "insert");
        if (insert == -1) break;
        WriteText(out, page.Slice(p, insert));
        WriteTemplateItem(out, fields, page, insert);
        p = page.TagEnd(insert);
        if (p == -1) return;  // a tag without ">" runs to the end of the template
    }
    const int bodyEnd = page.FindTag(nextTag(p), "/body");
    WriteText(out, page.Slice(p, bodyEnd == -1 ? static_cast<int>(page.Text().size()) : bodyEnd));
}

void ResultPageWriter::WriteTemplateItem(std::ostream& out, const SubmittedFields& fields,
                                         TestSource& page, int insertPos) {
    FieldString item(page.AttributeValue(insertPos, "item"));
    item.LowerCase();
    const std::string& name = item.Text();
    if (name == "timedate") {
        WriteDateTime(out);
    } else if (name == "testname") {
        WriteText(out, m_source.TestTitle());
    } else if (name == "username") {
        WriteText(out, HtmlEscape(fields.Value("name")));
    } else if (name == "misslist") {
        SetMisslistColours(page, insertPos);
        EvaluateAnswers(out, fields, EvaluationMode::Errors);
    } else if (name == "aprise") {
        EvaluateAnswers(out, fields, EvaluationMode::Mark);
    } else if (name == "statinfo") {
        EvaluateAnswers(out, fields, EvaluationMode::Statistics);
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
    for (std::size_t i = 0; i < m_source.MisslistColours.size(); ++i) {
        const std::string value = page.AttributeValue(insertPos, kAttributes[i]);
        m_source.MisslistColours[i] = value.empty() ? "" : " bgcolor=\"" + value + "\"";
    }
}

bool ResultPageWriter::EvaluateAnswers(std::ostream& out, const std::string& query,
                                       EvaluationMode mode) {
    return EvaluateAnswers(out, SubmittedFields(query), mode);
}

bool ResultPageWriter::ScoreQuestions(std::ostream& out, const SubmittedFields& fields,
                                      EvaluationMode mode, Totals& totals) {
    int position = -1;  // before the first tag
    int counter = 0;
    for (int k = 1;; ++k) {
        const int ordinal = fields.Ordinal(k);
        if (ordinal == 0) break;
        // The search only moves forward: an ordinal lower than one before it is never met.
        while (counter != ordinal) {
            position = m_source.NextTagStart(position);
            if (position == -1) return false;
            const int kind = m_source.TagKind(position);
            if (kind == kTagDivision && m_source.FindAttribute(position, "skip")) {
                position = m_source.FindTag(position, "/division");
                if (position == -1) return false;
            } else if (kind == kTagQuestion && !m_source.FindAttribute(position, "skip")) {
                ++counter;
            }
        }
        // The position stays on the question's tag, so the tag that ends it is looked at
        // again by the search for the next ordinal.
        const std::size_t scored = totals.questions ? totals.questions->size() : 0;
        ScoreQuestion(out, fields, position, k, mode, totals);
        if (totals.questions && totals.questions->size() > scored) {
            totals.questions->back().number = ordinal;
        }
    }
    return true;
}

ResultPageWriter::Scoring ResultPageWriter::ScoreSubmission(const SubmittedFields& fields) {
    Scoring scoring;
    Totals totals;
    totals.questions = &scoring.questions;
    std::ostream nowhere(nullptr);  // the statistics mode writes nothing while it scores
    ScoreQuestions(nowhere, fields, EvaluationMode::Statistics, totals);
    scoring.achieved = totals.achieved;
    scoring.maximum = totals.maximum;
    return scoring;
}

std::string ResultPageWriter::ChosenMarkText(const Scoring& scoring) const {
    if (scoring.maximum == 0) return std::string();
    const int chosen = ChosenMark(scoring.achieved, scoring.maximum);
    std::string_view text;
    if (chosen == -1 || !MarkTextOf(chosen, text)) return std::string();
    return std::string(text);
}

bool ResultPageWriter::EvaluateAnswers(std::ostream& out, const SubmittedFields& fields,
                                       EvaluationMode mode) {
    Totals totals;
    if (!ScoreQuestions(out, fields, mode, totals)) return false;

    if (totals.maximum == 0) {
        WriteText(out, kZeroMaximum);
        return false;
    }
    switch (mode) {
        case EvaluationMode::Errors:
            if (totals.achieved == totals.maximum) WriteText(out, kNoErrors);
            return true;
        case EvaluationMode::Statistics:
            WriteText(out, kStatisticsMaximum);
            WriteInt(out, totals.maximum);
            WriteText(out, kStatisticsAchieved);
            WriteInt(out, totals.achieved);
            WriteText(out, kStatisticsPercent);
            WriteOneDecimal(out, static_cast<double>(totals.achieved) * 100 /
                                     static_cast<double>(totals.maximum));
            WriteText(out, " %</table>");
            return true;
        case EvaluationMode::Mark:
            return WriteMark(out, totals);
    }
    return false;
}

int ResultPageWriter::ScoreQuestion(std::ostream& out, const SubmittedFields& fields, int q, int k,
                                    EvaluationMode mode, Totals& totals) {
    const bool checkbox = IsCheckboxQuestion(m_source, q);
    const int ticked = checkbox ? 0 : fields.TickedAnswer(k);
    std::int32_t achieved = 0;
    std::int32_t maximum = 0;
    int highest = kHighestStart;
    int lowest = kLowestStart;
    int answers = 0;
    std::string tickedAnswers;  // for the results file: "2", "1,3"
    int p = q;
    for (;;) {
        p = m_source.NextTagStart(p);
        if (p == -1) return -1;  // the test ends inside the question: it adds nothing
        const int kind = m_source.TagKind(p);
        if (IsQuestionEndKind(kind)) break;
        if (kind != kTagAnswer) continue;
        ++answers;
        const int score = m_source.AttributeInt(p, "score");
        if (checkbox) {
            if (score > 0) maximum = Wrap(std::int64_t{maximum} + score);
            const std::int64_t tick = fields.Tick(k, answers);
            achieved = Wrap(achieved + tick * score);
            if (tick != 0) {
                if (!tickedAnswers.empty()) tickedAnswers += ',';
                tickedAnswers += std::to_string(answers);
            }
        } else {
            if (score > highest) highest = score;
            if (score < lowest) lowest = score;
            if (answers == ticked) achieved = score;
        }
    }
    if (!checkbox) {
        maximum = highest;
        if (ticked == 0 && answers > 0) achieved = lowest;
        if (ticked > 0) tickedAnswers = std::to_string(ticked);
    }
    if (totals.questions != nullptr) {
        totals.questions->push_back({0, achieved, maximum, std::move(tickedAnswers)});
    }

    if (mode == EvaluationMode::Errors && achieved < maximum) {
        if (checkbox) {
            ReportCheckboxErrors(out, fields, q, k);
        } else {
            ReportRadioError(out, fields, q, k, maximum, achieved);
        }
    }
    totals.achieved = Wrap(std::int64_t{totals.achieved} + achieved);
    totals.maximum = Wrap(std::int64_t{totals.maximum} + maximum);
    return p;
}

bool ResultPageWriter::WriteMark(std::ostream& out, const Totals& totals) const {
    const int chosen = ChosenMark(totals.achieved, totals.maximum);
    if (chosen == -1) {
        WriteText(out, kNoMark);
        return false;
    }
    std::string_view text;
    if (!MarkTextOf(chosen, text)) return false;
    WriteText(out, text);
    return true;
}

bool ResultPageWriter::MarkTextOf(int markPos, std::string_view& text) const {
    const int textStart = m_source.TagEnd(markPos);
    const int markEnd = FindNextTag(m_source, markPos, "/mark");
    if (textStart == -1 || markEnd == -1) return false;
    text = m_source.Slice(textStart, markEnd);
    return true;
}

int ResultPageWriter::ChosenMark(int achievedTotal, int maximumTotal) const {
    // Thresholds are compared exactly in hundredths: 50% of 7 points is 350 hundredths,
    // reached by 4 points (400) and not by 3 (300).
    const std::int64_t achieved = std::int64_t{achievedTotal} * 100;
    std::int64_t best = std::int64_t{kNoThreshold} * 100;
    int chosen = -1;
    for (int p = FindNextTag(m_source, -1, "mark"); p != -1; p = FindNextTag(m_source, p, "mark")) {
        std::int64_t threshold = best;
        if (m_source.FindAttribute(p, "score")) {
            const std::string value = m_source.AttributeValue(p, "score");
            const std::int64_t v = ParseAtoi(value);
            threshold = !value.empty() && value.back() == '%' ? maximumTotal * v : v * 100;
        } else {
            threshold = std::int64_t{kNoThreshold} * 100;
        }
        if (threshold <= achieved && threshold >= best) {
            best = threshold;
            chosen = p;
        }
    }
    return chosen;
}

void ResultPageWriter::WriteRowStart(std::ostream& out, int colour) const {
    WriteText(out, "<tr ");
    WriteText(out, m_source.MisslistColours[colour]);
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

bool ResultPageWriter::ReportCheckboxErrors(std::ostream& out, const SubmittedFields& fields,
                                            int questionPos, int k) {
    // The one-choice block's table reads width="100% ", with a blank; this one has none.
    WriteErrorBlockHeading(out, "<p><TABLE width=\"100%\" border=\"0\">", k);

    const int end = QuestionEnd(questionPos);
    int answer = NextAnswer(questionPos, end);
    WriteText(out, m_source.Slice(m_source.TagEnd(questionPos), answer != -1 ? answer : end));
    if (answer == -1) return false;

    for (int a = 1; answer != -1; ++a, answer = NextAnswer(answer, end)) {
        const int score = m_source.AttributeInt(answer, "score");
        const int tick = fields.Tick(k, a);
        std::string_view message;
        if (score > 0 && tick == 0) {
            message = kMissedAnswer;
        } else if (score <= 0 && tick == 1) {
            message = kWrongTick;
        } else {
            continue;
        }
        WriteRowStart(out, kMessageColour);
        WriteText(out, message);
        WriteInt(out, score);
        WriteText(out, ")");
        WriteRowStart(out, kAnswerColour);
        WriteText(out, "<td>");
        WriteTextAfterTag(out, answer, end);
    }
    WriteText(out, "</table>");
    return true;
}

bool ResultPageWriter::ReportRadioError(std::ostream& out, const SubmittedFields& fields,
                                        int questionPos, int k, int maximum, int achieved) {
    WriteErrorBlockHeading(out, "<p><TABLE width=\"100% \" border=\"0\">", k);

    const int end = QuestionEnd(questionPos);
    const int firstAnswer = NextAnswer(questionPos, end);
    WriteText(out,
              m_source.Slice(m_source.TagEnd(questionPos), firstAnswer != -1 ? firstAnswer : end));
    WriteRowStart(out, kMessageColour);
    WriteText(out, "<td>");

    const int ticked = fields.TickedAnswer(k);
    if (ticked == 0) {
        WriteText(out, kNoAnswer);
        WriteInt(out, achieved);
        WriteText(out, ".)</table><p>");
        return true;
    }
    int right = -1;
    int tickedAnswer = -1;
    int a = 1;
    for (int answer = firstAnswer; answer != -1; answer = NextAnswer(answer, end), ++a) {
        if (m_source.AttributeInt(answer, "score") == maximum) right = answer;
        if (a == ticked) tickedAnswer = answer;
    }
    if (right == -1 || tickedAnswer == -1) return false;

    WriteText(out, kWrongAnswer);
    WriteInt(out, achieved);
    WriteText(out, ".)");
    WriteRowStart(out, kAnswerColour);
    WriteText(out, "<td>");
    WriteTextAfterTag(out, tickedAnswer, end);
    WriteRowStart(out, kMessageColour);
    WriteText(out, kRightAnswer);
    WriteInt(out, maximum);
    WriteText(out, ".)");
    WriteRowStart(out, kAnswerColour);
    WriteText(out, "<td>");
    WriteTextAfterTag(out, right, end);
    WriteText(out, "</table>");
    return true;
}

int ResultPageWriter::QuestionEnd(int p) const {
    for (p = m_source.NextTagStart(p); p != -1; p = m_source.NextTagStart(p)) {
        if (IsQuestionEndKind(m_source.TagKind(p))) return p;
    }
    return -1;
}

int ResultPageWriter::NextAnswer(int p, int questionEnd) const {
    for (p = m_source.NextTagStart(p); p != -1 && (questionEnd == -1 || p < questionEnd);
         p = m_source.NextTagStart(p)) {
        if (m_source.TagKind(p) == kTagAnswer) return p;
    }
    return -1;
}

void ResultPageWriter::WriteTextAfterTag(std::ostream& out, int p, int stop) const {
    const int next = NextAnswer(p, stop);
    const int end = next != -1 ? next : stop;
    WriteText(out, m_source.Slice(m_source.TagEnd(p), end));
}

}  // namespace ardo
