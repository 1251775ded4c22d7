#include "assessment/TestPageWriter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assessment/Clock.h"
#include "assessment/PageText.h"
#include "assessment/QuestionAnswers.h"
#include "assessment/QuestionType.h"
#include "assessment/TagSearch.h"
#include "assessment/TypedAnswer.h"
#include "documents/RequestProtocol.h"
#include "text/Cp1251.h"
#include "text/HtmlText.h"

namespace ardo {

namespace {

constexpr std::array<std::string_view, 5> kOutsideItems = {"username", "testname", "questionnumber",
                                                           "timedate", "submitbutton"};
constexpr std::array<std::string_view, 4> kInsideItems = {"username", "testname", "questionnumber",
                                                          "timedate"};
enum Item { kUserName, kTestName, kQuestionNumber, kTimeDate, kSubmitButton };

constexpr char kFormStart[] = "\n<FORM name=\"F\" method=\"GET\" action=\"QQQQQ\">";
constexpr char kFormEnd[] = "</form>";
constexpr char kButtonStart[] =
    "\n<p><INPUT type=\"hidden\" value=\"Ready\" name=\"action\">\n"
    "<a href=\"javascript:SendResault()\"><img border=\"0\" src=\"";
constexpr char kButtonEnd[] = "\"></a>";

constexpr char kQuestionKey[] = "\n<INPUT type=\"hidden\" name=\"%d\" value=\"%d\">\n";
constexpr char kQuestionTableColoured[] =
    "<TABLE cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"100%%\" bgcolor=\"%s\">\n"
    "<tr>\n<td><table width=\"100%%\"><tr><td>";
constexpr char kQuestionTablePlain[] =
    "<TABLE cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"100%%\">\n"
    "<tr>\n<td><table width=\"100%%\"><tr><td>";
constexpr char kAnswersTableColoured[] =
    "</td></tr></table><tr><td><TABLE border=\"0\" width=\"100%%\" bgcolor=\"%s\">";
constexpr char kAnswersTablePlain[] =
    "</td></tr></table><tr><td><TABLE border=\"0\" width=\"100%%\">";
constexpr char kAnswerSeparator[] = "</td>\n</tr>\n";
constexpr char kAnswerCell[] = "<tr>\n<td width=\"25\" valign=\"top\">\n";
constexpr char kRadioInput[] =
    "<INPUT onfocus=\"blur();\" type=\"radio\" name=\"Q%d\" id=\"IQ%dA%d\" value=\"%d\">\n";
constexpr char kCheckBoxInput[] =
    "<INPUT onfocus=\"blur();\" type=\"checkbox\" name=\"Q%dA%d\" id=\"IQ%dA%d\" value=\"1\">\n";
// The same inputs for a page answered by the keyboard: without the blur that keeps the
// focus off them, so that Tab reaches them and Space ticks them.
constexpr char kRadioInputKeyboard[] =
    "<INPUT type=\"radio\" name=\"Q%d\" id=\"IQ%dA%d\" value=\"%d\">\n";
constexpr char kCheckBoxInputKeyboard[] =
    "<INPUT type=\"checkbox\" name=\"Q%dA%d\" id=\"IQ%dA%d\" value=\"1\">\n";
constexpr char kAnswerLabel[] = "</td>\n<td><label for=\"IQ%dA%d\">";
constexpr char kQuestionEnd[] = "</label></td>\n</tr>\n</table></td></tr></table><p>";

// The inputs of the question types beyond choices: plain form elements that the keyboard
// reaches and a screen reader names. The page holds no accepted answer, right place or
// right pair: an order's and a match's answers, and the pairs offered, stand in an order
// drawn for the sitting, and each answer is named by its token only.
constexpr char kBeyondChoicesEnd[] = "</table></td></tr></table><p>";
constexpr auto kTypedInput =
    "<tr>\n<td><label for=\"IQ%dT\">Ответ:</label> <INPUT type=\"text\" name=\"Q%dT\" "
    "id=\"IQ%dT\" size=\"40\" autocomplete=\"off\" onkeydown=\"return "
    "event.keyCode!=13;\"></td>\n</tr>\n"_cp1251;
constexpr auto kNumberInput =
    "<tr>\n<td><label for=\"IQ%dT\">Ответ (число):</label> <INPUT type=\"text\" "
    "inputmode=\"decimal\" name=\"Q%dT\" id=\"IQ%dT\" size=\"20\" autocomplete=\"off\" "
    "onkeydown=\"return event.keyCode!=13;\"></td>\n</tr>\n"_cp1251;
constexpr char kSlotField[] = "<INPUT type=\"hidden\" name=\"Q%dI%d\" value=\"%s\">";
constexpr auto kNoChoice = "<option value=\"\">—</option>"_cp1251;
constexpr char kOrderRowStart[] =
    "<tr>\n<td width=\"60\" valign=\"top\"><select name=\"Q%dP%d\" id=\"IQ%dP%d\">";
constexpr char kOrderRowMiddle[] = "</select></td>\n<td><label for=\"IQ%dP%d\">";
constexpr char kMatchRowStart[] = "<tr>\n<td valign=\"top\"><label for=\"IQ%dM%d\">";
constexpr char kMatchRowMiddle[] =
    "</label></td>\n<td valign=\"top\"><select name=\"Q%dM%d\" id=\"IQ%dM%d\">";
constexpr char kRowEnd[] = "</td>\n</tr>\n";

constexpr auto kBadItemOutsideStart =
    "\n<!-- Ошибка: неверное значение параметра тега INSERT item=\""_cp1251;
constexpr char kBadItemOutsideEnd[] = "\" -->\n";
constexpr auto kBadItemInside =
    "\n<!-- Ошибка: неверное значение параметра тега INSERT item=\"????\" -->"_cp1251;
constexpr auto kCutOffQuestion = "\n<!-- Неожиданный конец файла -->\n"_cp1251;

std::string BuildSendResaultScript() {
    std::string script = "<script language=\"JavaScript\">";
    // One addition to the sending script: EncodeField escapes the characters that would
    // otherwise end or change a field ("&" cut a name short, "+" turned into a blank).
    // Letters above ASCII need no help: the engine percent-encodes them in the page's code
    // page when the address is assigned to location. String() keeps elements without a
    // value (a fieldset) sending "undefined" as before instead of stopping the script.
    script +=
        "function EncodeField(s){  return String(s).replace(/[%&+#]/g,function(c){return "
        "'%'+c.charCodeAt(0).toString(16).toUpperCase();});}";
    script += "function SendResault(){  ResUrl=\"";
    script += kSentinelUrl;
    script +=
        "\";  Delimeter=\"?\";  for(i=0;i<document.F.elements.length;i++)  {    "
        "AddStr=EncodeField(document.F.elements[i].name)+'='+EncodeField(document.F.elements["
        "i].value);    if(AddStr.length>1)    {      if(document.F.elements[i].type!='radio'&&"
        "document.F.elements[i].type!='checkbox')      {        ResUrl=ResUrl+Delimeter+AddStr;"
        "        Delimeter=\"&\";      }      else      {        if(document.F.elements[i]."
        "checked==true)        {          ResUrl=ResUrl+Delimeter+AddStr;          "
        "Delimeter=\"&\";        }      }    }  }location=ResUrl;}</script>";
    return script;
}

}  // namespace

TestPageWriter::TestPageWriter(TestSource& source, std::string modulePath)
    : m_source(source), m_strModulePath(std::move(modulePath)) {}

const std::string& TestPageWriter::SendResaultScript() {
    static const std::string script = BuildSendResaultScript();
    return script;
}

bool TestPageWriter::WriteTestPage(std::ostream& out, const std::string& query) {
    const FieldString fields(query);
    m_askedCount = 0;
    m_seenCount = 0;
    m_buttonWritten = false;
    m_scriptWritten = false;
    int divisionIndex = 0;

    int p = m_source.At(0) == '<' ? 0 : m_source.NextTagStart(0);
    while (p != -1) {
        const int kind = m_source.TagKind(p);
        int next = -1;
        switch (kind) {
            case kTagHtmlEnd:
                WriteText(out, m_source.Slice(p, m_source.TagEnd(p)));
                return true;
            case kTagMark: {
                const int end = m_source.FindTag(p, "/mark");
                if (end != -1) next = m_source.TagEnd(end);
                break;
            }
            case kTagRes:
            case kTagLog:
                if (m_source.FindAttribute(p, "file")) {
                    WriteHiddenField(out, kind == kTagRes ? kTemplateField : kJournalField,
                                     m_source.AttributeValue(p, "file"));
                }
                next = m_source.TagEnd(p);
                break;
            case kTagBody:
                next = m_source.TagEnd(p);
                WriteText(out, m_source.Slice(p, next));
                WriteText(out, kFormStart);
                if (fields.HasField(kNameField)) {
                    WriteHiddenField(out, kNameField, HtmlEscape(fields.FieldValue(kNameField)));
                }
                if (fields.HasField(kFileField)) {
                    WriteHiddenField(out, kFileField, HtmlEscape(fields.FieldValue(kFileField)));
                }
                break;
            case kTagBodyEnd:
                if (!m_buttonWritten) WriteDefaultButton(out);
                WriteText(out, SendResaultScript());
                m_scriptWritten = true;
                WriteText(out, kFormEnd);
                next = m_source.TagEnd(p);
                WriteText(out, m_source.Slice(p, next));
                break;
            case kTagInsert:
                WriteInsert(out, fields, p);
                next = m_source.TagEnd(p);
                break;
            case kTagDivision:
                if (m_preview) {
                    next = WritePreviewDivision(out, query, p, divisionIndex++);
                } else if (m_source.FindAttribute(p, "skip")) {
                    const int end = m_source.FindTag(p, "/division");
                    if (end != -1) next = m_source.TagEnd(end);
                } else {
                    // Seeded afresh for every division with whole seconds: divisions written
                    // within the same second draw from the same sequence.
                    std::srand(static_cast<unsigned>(Clock::Now()));
                    next = WriteDivision(out, query, p);
                }
                break;
            default:
                next = CopyText(out, p);
                break;
        }
        p = next;
    }
    return false;
}

int TestPageWriter::WriteDivision(std::ostream& out, const std::string& query, int p) {
    const int end = m_source.FindTag(p, "/division");
    const auto inDivision = [end](int q) { return q != -1 && (end == -1 || q < end); };

    int asked = m_source.FindAttribute(p, "inquire") ? m_source.AttributeInt(p, "inquire") : 1;
    int eligible = 0;
    for (int q = NextQuestion(p); inDivision(q); q = NextQuestion(q)) {
        if (!m_source.FindAttribute(q, "skip")) ++eligible;
    }
    if (asked >= eligible) asked = eligible;

    std::vector<bool> drawn(static_cast<std::size_t>(eligible), false);
    for (int n = 0; n < asked; ++n) {
        int i = std::rand() % eligible;
        while (drawn[i]) i = std::rand() % eligible;
        drawn[i] = true;
    }

    int j = 0;
    for (int q = NextQuestion(p); inDivision(q) && j < eligible; q = NextQuestion(q)) {
        if (m_source.FindAttribute(q, "skip")) continue;
        ++m_seenCount;
        if (drawn[j++]) {
            ++m_askedCount;
            WriteQuestion(out, query, q, m_askedCount, m_seenCount);
        }
    }
    return end == -1 ? -1 : m_source.TagEnd(end);
}

int TestPageWriter::WritePreviewDivision(std::ostream& out, const std::string& query, int p,
                                         int index) {
    const int end = m_source.FindTag(p, "/division");
    const int after = end == -1 ? -1 : m_source.TagEnd(end);
    const bool wholeTest = m_preview->division == -1;
    if (!wholeTest && m_preview->division != index) return after;
    if (wholeTest && m_source.FindAttribute(p, "skip")) return after;

    int place = 0;
    for (int q = NextQuestion(p); q != -1 && (end == -1 || q < end); q = NextQuestion(q)) {
        const bool skipped = m_source.FindAttribute(q, "skip");
        if (!skipped) ++m_seenCount;
        const bool shown = m_preview->question == -1 ? !skipped : place == m_preview->question;
        ++place;
        if (!shown) continue;
        ++m_askedCount;
        WriteQuestion(out, query, q, m_askedCount, m_seenCount);
    }
    return after;
}

void TestPageWriter::WriteQuestion(std::ostream& out, const std::string& query, int p, int k,
                                   int t) {
    const FieldString fields(query);
    const std::string questionColour = m_source.AttributeValue(p, "qbgcolor");
    const std::string answerColour = m_source.AttributeValue(p, "abgcolor");
    const AnswerKind kind = QuestionKind(m_source, p);
    const bool checkBoxes = kind == AnswerKind::Choices;

    WriteFormatted(out, kQuestionKey, k, t);
    if (questionColour.empty()) {
        WriteFormatted(out, kQuestionTablePlain);
    } else {
        WriteFormatted(out, kQuestionTableColoured, questionColour.c_str());
    }
    if (kind != AnswerKind::OneChoice && !checkBoxes) {
        WriteQuestionBeyondChoices(out, fields, p, k, kind, answerColour);
        return;
    }

    int a = 0;
    int pos = m_source.TagEnd(p);
    while (pos != -1) {
        switch (m_source.TagKind(pos)) {
            case kTagAnswer:
                ++a;
                if (a > 1) {
                    WriteText(out, kAnswerSeparator);
                } else if (answerColour.empty()) {
                    WriteFormatted(out, kAnswersTablePlain);
                } else {
                    WriteFormatted(out, kAnswersTableColoured, answerColour.c_str());
                }
                WriteText(out, kAnswerCell);
                if (checkBoxes) {
                    WriteFormatted(out, m_keyboard ? kCheckBoxInputKeyboard : kCheckBoxInput, k, a,
                                   k, a);
                } else {
                    WriteFormatted(out, m_keyboard ? kRadioInputKeyboard : kRadioInput, k, k, a, a);
                }
                WriteFormatted(out, kAnswerLabel, k, a);
                pos = m_source.TagEnd(pos);
                break;
            case kTagInsert:
                WriteQuestionInsert(out, fields, pos, k);
                pos = m_source.TagEnd(pos);
                break;
            case kTagDivision:
            case kTagDivisionEnd:
            case kTagQuestion:
                WriteText(out, kQuestionEnd);
                return;
            default: {
                const int next = m_source.NextTagStart(pos);
                if (next != -1) WriteText(out, m_source.Slice(pos, next));
                pos = next;
                break;
            }
        }
    }
    // The text ended inside the question: its tables stay open.
    WriteText(out, kCutOffQuestion);
}

void TestPageWriter::WriteSpan(std::ostream& out, const FieldString& fields, int from, int to,
                               int k) {
    int pos = from;
    while (pos != -1 && pos < to) {
        const int next = m_source.NextTagStart(pos);
        if (m_source.At(pos) == '<' && m_source.TagKind(pos) == kTagInsert) {
            WriteQuestionInsert(out, fields, pos, k);
            pos = m_source.TagEnd(pos);
            continue;
        }
        const int stop = next == -1 || next > to ? to : next;
        WriteText(out, m_source.Slice(pos, stop));
        pos = stop == to ? -1 : next;
    }
}

void TestPageWriter::WriteQuestionBeyondChoices(std::ostream& out, const FieldString& fields, int p,
                                                int k, AnswerKind kind,
                                                const std::string& answerColour) {
    int end = -1;
    const std::vector<AnswerSpan> answers = QuestionAnswers(m_source, p, end);
    const int textStop = !answers.empty() ? answers.front().position : end;
    if (textStop == -1) {
        // The text ended inside the question: its tables stay open.
        WriteSpan(out, fields, m_source.TagEnd(p), m_source.LastIndex() + 1, k);
        WriteText(out, kCutOffQuestion);
        return;
    }
    WriteSpan(out, fields, m_source.TagEnd(p), textStop, k);
    if (answerColour.empty()) {
        WriteFormatted(out, kAnswersTablePlain);
    } else {
        WriteFormatted(out, kAnswersTableColoured, answerColour.c_str());
    }
    switch (kind) {
        case AnswerKind::Text:
            WriteFormatted(out, kTypedInput.data(), k, k, k);
            break;
        case AnswerKind::Number:
            WriteFormatted(out, kNumberInput.data(), k, k, k);
            break;
        case AnswerKind::Order:
            WriteOrderAnswers(out, fields, answers, k);
            break;
        default:
            WriteMatchAnswers(out, fields, answers, k);
            break;
    }
    WriteText(out, kBeyondChoicesEnd);
}

void TestPageWriter::WriteOrderAnswers(std::ostream& out, const FieldString& fields,
                                       const std::vector<AnswerSpan>& answers, int k) {
    const std::vector<std::size_t> shown = ShownOrder(answers.size());
    for (std::size_t s = 0; s < shown.size(); ++s) {
        const AnswerSpan& answer = answers[shown[s]];
        const int slot = static_cast<int>(s) + 1;
        WriteFormatted(out, kOrderRowStart, k, slot, k, slot);
        WriteText(out, kNoChoice);
        for (std::size_t place = 1; place <= answers.size(); ++place) {
            WriteFormatted(out, "<option value=\"%zu\">%zu</option>", place, place);
        }
        WriteFormatted(out, kOrderRowMiddle, k, slot);
        WriteSpan(out, fields, answer.textStart, answer.stop, k);
        WriteText(out, "</label>");
        WriteFormatted(out, kSlotField, k, slot,
                       AnswerToken(m_source.Slice(answer.textStart, answer.stop)).c_str());
        WriteText(out, kRowEnd);
    }
}

void TestPageWriter::WriteMatchAnswers(std::ostream& out, const FieldString& fields,
                                       const std::vector<AnswerSpan>& answers, int k) {
    // The pairs offered, each text once, then drawn into the order the lists show.
    const std::vector<std::string> pairs = MatchPairs(m_source, answers);
    std::vector<const AnswerSpan*> lefts;
    for (const AnswerSpan& answer : answers) {
        if (IsPairedAnswer(m_source, answer)) lefts.push_back(&answer);
    }
    const std::vector<std::size_t> shownLefts = ShownOrder(lefts.size());
    const std::vector<std::size_t> shownPairs = ShownOrder(pairs.size());
    std::string options(kNoChoice);
    for (const std::size_t i : shownPairs) {
        options += "<option value=\"" + AnswerToken(pairs[i]) + "\">" + pairs[i] + "</option>";
    }
    for (std::size_t s = 0; s < shownLefts.size(); ++s) {
        const AnswerSpan& answer = *lefts[shownLefts[s]];
        const int slot = static_cast<int>(s) + 1;
        WriteFormatted(out, kMatchRowStart, k, slot);
        WriteSpan(out, fields, answer.textStart, answer.stop, k);
        WriteFormatted(out, kMatchRowMiddle, k, slot, k, slot);
        WriteText(out, options);
        WriteText(out, "</select>");
        WriteFormatted(out, kSlotField, k, slot,
                       AnswerToken(m_source.Slice(answer.textStart, answer.stop)).c_str());
        WriteText(out, kRowEnd);
    }
}

int TestPageWriter::CopyText(std::ostream& out, int p) const {
    const int next = m_source.NextTagStart(p);
    WriteText(out, m_source.Slice(p, next));
    return next;
}

void TestPageWriter::WriteInsert(std::ostream& out, const FieldString& fields, int p) {
    const std::string item = m_source.AttributeValue(p, "item");
    if (item.empty()) return;
    switch (TestSource::MatchKeyword(item, " ", kOutsideItems, " ", false)) {
        case kUserName:
            if (fields.HasField(kNameField))
                WriteText(out, HtmlEscape(fields.FieldValue(kNameField)));
            break;
        case kTestName:
            WriteText(out, m_source.TestTitle());
            break;
        case kQuestionNumber:
            WriteFormatted(out, "%d", m_askedCount);
            break;
        case kTimeDate:
            WriteDateTime(out);
            break;
        case kSubmitButton:
            if (m_source.FindAttribute(p, "img")) {
                WriteText(out, kButtonStart);
                WriteText(out, m_source.AttributeValue(p, "img"));
                WriteText(out, kButtonEnd);
            } else {
                WriteDefaultButton(out);
            }
            m_buttonWritten = true;
            break;
        default:
            WriteText(out, kBadItemOutsideStart);
            WriteText(out, item);
            WriteText(out, kBadItemOutsideEnd);
            break;
    }
}

void TestPageWriter::WriteQuestionInsert(std::ostream& out, const FieldString& fields, int p,
                                         int k) {
    if (!m_source.FindAttribute(p, "item")) return;
    const std::string item = m_source.AttributeValue(p, "item");
    switch (TestSource::MatchKeyword(item, " ", kInsideItems, " ", false)) {
        case kUserName:
            WriteText(out, HtmlEscape(fields.FieldValue(kNameField)));
            break;
        case kTestName:
            WriteText(out, m_source.TestTitle());
            break;
        case kQuestionNumber:
            WriteFormatted(out, "%d", k);
            break;
        case kTimeDate:
            WriteDateTime(out);
            break;
        default:
            WriteText(out, kBadItemInside);
            break;
    }
}

void TestPageWriter::WriteHiddenField(std::ostream& out, std::string_view name,
                                      const std::string& value) const {
    WriteText(out, "<INPUT type=\"hidden\" name=\"");
    WriteText(out, name);
    WriteText(out, "\" value=\"");
    WriteText(out, value);
    WriteText(out, "\">");
}

void TestPageWriter::WriteDefaultButton(std::ostream& out) const {
    WriteText(out, kButtonStart);
    WriteText(out, "res://");
    WriteText(out, HtmlEscape(m_strModulePath));
    WriteText(out, "/GIF/ready.gif");
    WriteText(out, kButtonEnd);
}

int TestPageWriter::NextQuestion(int q) const {
    return FindNextTag(m_source, q, "question");
}

std::vector<std::size_t> TestPageWriter::ShownOrder(std::size_t n) const {
    if (!m_preview) return ShuffledOrder(n);
    std::vector<std::size_t> written(n);
    std::iota(written.begin(), written.end(), std::size_t{0});
    return written;
}

}  // namespace ardo
