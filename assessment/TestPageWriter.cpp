#include "assessment/TestPageWriter.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "assessment/Clock.h"
#include "assessment/PageText.h"
#include "assessment/QuestionType.h"
#include "assessment/TagSearch.h"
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
constexpr char kAnswerLabel[] = "</td>\n<td><label for=\"IQ%dA%d\">";
constexpr char kQuestionEnd[] = "</label></td>\n</tr>\n</table></td></tr></table><p>";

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
                    WriteHiddenField(out, kind == kTagRes ? "res" : "log",
                                     m_source.AttributeValue(p, "file"));
                }
                next = m_source.TagEnd(p);
                break;
            case kTagBody:
                next = m_source.TagEnd(p);
                WriteText(out, m_source.Slice(p, next));
                WriteText(out, kFormStart);
                if (fields.HasField("name")) {
                    WriteHiddenField(out, "name", HtmlEscape(fields.FieldValue("name")));
                }
                if (fields.HasField("file")) {
                    WriteHiddenField(out, "file", HtmlEscape(fields.FieldValue("file")));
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
                if (m_source.FindAttribute(p, "skip")) {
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

void TestPageWriter::WriteQuestion(std::ostream& out, const std::string& query, int p, int k,
                                   int t) {
    const FieldString fields(query);
    const std::string questionColour = m_source.AttributeValue(p, "qbgcolor");
    const std::string answerColour = m_source.AttributeValue(p, "abgcolor");
    const bool checkBoxes = IsCheckboxQuestion(m_source, p);

    WriteFormatted(out, kQuestionKey, k, t);
    if (questionColour.empty()) {
        WriteFormatted(out, kQuestionTablePlain);
    } else {
        WriteFormatted(out, kQuestionTableColoured, questionColour.c_str());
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
                    WriteFormatted(out, kCheckBoxInput, k, a, k, a);
                } else {
                    WriteFormatted(out, kRadioInput, k, k, a, a);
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
            if (fields.HasField("name")) WriteText(out, HtmlEscape(fields.FieldValue("name")));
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
            WriteText(out, HtmlEscape(fields.FieldValue("name")));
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

void TestPageWriter::WriteHiddenField(std::ostream& out, const char* name,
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

}  // namespace ardo
