#include "assessment/QuestionListWriter.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "assessment/Clock.h"
#include "assessment/PageText.h"
#include "assessment/QuestionType.h"
#include "assessment/TagSearch.h"
#include "assessment/TestPageWriter.h"
#include "documents/RequestProtocol.h"
#include "text/Cp1251.h"
#include "text/HtmlText.h"

namespace ardo {

namespace {

constexpr std::string_view kParameterPageStart =
    "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=windows-1251\"><title>Запрос параметров списка вопросов</title></head><body "
    "bgcolor=\"silver\"><div align=\"center\"><FORM name=\"F\" action=\""_cp1251;
constexpr std::string_view kParameterForm =
    "<table height=\"100%\"><tr><td valign=\"middle\" align=\"center\"><h2>Выбор параметров "
    "для вывода списка вопросов</h2><table><tr><td><input type=\"radio\" name=\"type\" "
    "id=\"b1\" value=\"1\" checked><label for=\"b1\"> Только вопросы</label><br><input "
    "type=\"radio\" name=\"type\" id=\"b2\" value=\"2\"><label for=\"b2\"> Вопросы и только "
    "правильный вариант ответа</label><br><input type=\"radio\" name=\"type\" id=\"b3\" "
    "value=\"3\"><label for=\"b3\"> Вопросы и все варианты ответа</label><br><input "
    "type=\"radio\" name=\"type\" id=\"b4\" value=\"4\"><label for=\"b4\"> Вопросы и все "
    "варианты ответа с пометкой правильных вариантов</label><p></td></tr></table><input "
    "type=\"hidden\" value=\"GetList\" name=\"action\"><a "
    "href=\"javascript:SendResault()\"><img border=\"0\" src=\"res://"_cp1251;
constexpr std::string_view kParameterPageEnd = "</td></tr></table></form></div></body></html>";

constexpr std::string_view kCutOff = "\n<!-- Неожиданный конец файла -->\n"_cp1251;
constexpr std::string_view kBadItemOutside =
    "\n<!-- Ошибка: неверное значение параметра тега INSERT item=?????? -->\n"_cp1251;
constexpr std::string_view kBadItemInside =
    "\n<!-- Ошибка: неверное значение параметра тега INSERT item=????? -->\n"_cp1251;
constexpr std::string_view kAnswerBlank = "Ответ: ______________________________"_cp1251;
constexpr std::string_view kPairBlank = " — ____________________"_cp1251;
constexpr std::string_view kPairDash = " — "_cp1251;
constexpr std::string_view kPlusMinus = " ± "_cp1251;
constexpr std::string_view kPairsOffered = "Варианты: "_cp1251;
constexpr std::string_view kScoreOpen = " (баллов: "_cp1251;
constexpr std::string_view kUserNamePlaceholder = "Имя Тестируемого"_cp1251;

constexpr std::array<std::string_view, 5> kItemNames = {"username", "testname", "questionnumber",
                                                        "timedate", ""};
enum Item { kUserName = 0, kTestName = 1, kQuestionNumber = 2, kTimeDate = 3 };

// The list types of the "type" field.
enum ListType { kQuestionsOnly = 1, kRightAnswers = 2, kAllAnswers = 3, kMarkedAnswers = 4 };

// The attribute text of a colour, with its leading blank, or nothing without a colour.
std::string ColourAttribute(const std::string& colour) {
    return colour.empty() ? std::string() : " bgcolor=\"" + colour + "\"";
}

}  // namespace

QuestionListWriter::QuestionListWriter(TestSource& source, std::string modulePath)
    : m_source(source), m_strModulePath(std::move(modulePath)) {}

void QuestionListWriter::WriteListParameterPage(std::ostream& out, const std::string& query) {
    const FieldString fields(query);
    WriteText(out, kParameterPageStart);
    WriteText(out, kSentinelUrl);
    WriteText(out, "\" method=\"GET\">\n");
    WriteText(out, "<input type=\"hidden\" name=\"file\" value=\"");
    WriteText(out, HtmlEscape(fields.FieldValue(kFileField)));
    WriteText(out, "\">");
    WriteText(out, kParameterForm);
    WriteText(out, HtmlEscape(m_strModulePath));
    WriteText(out, "/GIF/list.gif\"></a>");
    // The same sending script as the test page's, so both send their values encoded alike.
    WriteText(out, TestPageWriter::SendResaultScript());
    WriteText(out, kParameterPageEnd);
}

void QuestionListWriter::WriteQuestionList(std::ostream& out, const std::string& query) {
    m_askedCount = 0;
    // The answer sheet draws the order of an order's and a match's answers afresh, as a
    // test page does.
    std::srand(static_cast<unsigned>(Clock::Now()));
    int p = m_source.NextTagStart(-1);
    while (p != -1) {
        switch (m_source.TagKind(p)) {
            case kTagMark: {
                const int markEnd = m_source.FindTag(p, "/mark");
                p = markEnd == -1 ? -1 : m_source.TagEnd(markEnd);
                break;
            }
            case kTagRes:
            case kTagLog:
                p = m_source.TagEnd(p);
                break;
            case kTagBody:
            case kTagBodyEnd:
            case kTagHtmlEnd: {
                const int next = m_source.TagEnd(p);
                WriteText(out, m_source.Slice(p, next));
                p = next;
                break;
            }
            case kTagInsert:
                WriteInsert(out, p, false);
                p = m_source.TagEnd(p);
                break;
            case kTagDivision:
                if (m_source.FindAttribute(p, "skip")) {
                    const int divisionEnd = m_source.FindTag(p, "/division");
                    p = divisionEnd == -1 ? -1 : m_source.TagEnd(divisionEnd);
                } else {
                    p = ListDivision(out, query, p);
                }
                break;
            default:
                p = CopyText(out, p);
                break;
        }
    }
}

int QuestionListWriter::ListDivision(std::ostream& out, const std::string& query, int p) {
    const int divisionEnd = m_source.FindTag(p, "/division");
    for (int q = FindNextTag(m_source, p, "question");
         q != -1 && (divisionEnd == -1 || q < divisionEnd);
         q = FindNextTag(m_source, q, "question")) {
        if (m_source.FindAttribute(q, "skip")) continue;
        ++m_askedCount;
        ListQuestion(out, query, q);
    }
    return divisionEnd == -1 ? -1 : m_source.TagEnd(divisionEnd);
}

void QuestionListWriter::ListQuestion(std::ostream& out, const std::string& query, int q) {
    if (m_source.FindAttribute(q, "skip")) return;
    const int listType = FieldString(query).FieldInt(kListTypeField);
    WriteQuestionTableStart(out, q, listType == kQuestionsOnly);

    const AnswerKind kind = QuestionKind(m_source, q);
    if (kind != AnswerKind::OneChoice && kind != AnswerKind::Choices) {
        ListQuestionBeyondChoices(out, q, kind, listType);
        return;
    }
    ListedQuestion question;
    question.checkbox = kind == AnswerKind::Choices;
    question.answerColour = ColourAttribute(m_source.AttributeValue(q, "abgcolor"));
    // The right radio answer under both rules: the first that beats the bar, which list
    // type 2 falls back from to the question's first answer.
    question.rightRadio = question.checkbox ? -1 : RightRadioAnswer(q);
    int p = m_source.TagEnd(q);
    for (;;) {
        if (p == -1) {
            WriteText(out, kCutOff);
            return;
        }
        const int kind = m_source.TagKind(p);
        if (kind == kTagDivision || kind == kTagDivisionEnd || kind == kTagQuestion) {
            WriteText(out, "</table><p>\n");
            return;
        }
        if (kind == kTagInsert) {
            WriteInsert(out, p, true);
            p = m_source.TagEnd(p);
        } else if (kind != kTagAnswer) {
            p = CopyText(out, p);
        } else if (listType == kQuestionsOnly) {
            // The question's text ends at its first answer.
            WriteText(out, "</table><p>&#32\n");
            return;
        } else if (listType == kRightAnswers) {
            p = ListRightAnswer(out, question, p);
        } else if (listType == kMarkedAnswers) {
            p = ListMarkedAnswer(out, question, p);
        } else {
            // All answers, none ticked: list type 3, and the choice made for a type that
            // only a hand-made request can give.
            p = ListAnswerUnticked(out, question, p);
        }
    }
}

void QuestionListWriter::ListQuestionBeyondChoices(std::ostream& out, int q, AnswerKind kind,
                                                   int listType) {
    int end = -1;
    const std::vector<AnswerSpan> answers = QuestionAnswers(m_source, q, end);
    const int textStop = answers.empty() ? end : answers.front().position;
    if (textStop == -1) {
        CopySpan(out, m_source.TagEnd(q), m_source.LastIndex() + 1);
        WriteText(out, kCutOff);
        return;
    }
    CopySpan(out, m_source.TagEnd(q), textStop);
    if (listType == kQuestionsOnly) {
        WriteText(out, answers.empty() ? "</table><p>\n" : "</table><p>&#32\n");
        return;
    }
    const std::string colour = ColourAttribute(m_source.AttributeValue(q, "abgcolor"));
    if (IsTypedKind(kind)) {
        ListTypedAnswers(out, answers, kind, listType, colour);
    } else if (kind == AnswerKind::Order) {
        ListOrderAnswers(out, answers, listType, colour);
    } else {
        ListMatchAnswers(out, answers, listType, colour);
    }
    WriteText(out, "</table><p>\n");
}

void QuestionListWriter::WriteAnswerRow(std::ostream& out, const std::string& colour,
                                        std::string_view mark) const {
    WriteText(out, "<tr><td width=\"10\"" + colour + " valign=\"top\">");
    WriteText(out, mark);
    WriteText(out, "<td" + colour + " width=\"100%\">");
}

void QuestionListWriter::CopySpan(std::ostream& out, int from, int to) {
    int p = from;
    while (p != -1 && p < to) {
        if (m_source.At(p) == '<' && m_source.TagKind(p) == kTagInsert) {
            WriteInsert(out, p, true);
            p = m_source.TagEnd(p);
            continue;
        }
        const int next = m_source.NextTagStart(p);
        const int stop = next == -1 || next > to ? to : next;
        WriteText(out, m_source.Slice(p, stop));
        p = stop == to ? -1 : next;
    }
}

void QuestionListWriter::ListTypedAnswers(std::ostream& out, const std::vector<AnswerSpan>& answers,
                                          AnswerKind kind, int listType,
                                          const std::string& colour) {
    if (listType == kAllAnswers) {
        // A sheet to answer on: the line to write the answer on, and no answer.
        WriteAnswerRow(out, colour, "");
        WriteText(out, kAnswerBlank);
        return;
    }
    int best = 0;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const int score = m_source.AttributeInt(answers[i].position, "score");
        if (i == 0 || score > best) best = score;
    }
    for (const AnswerSpan& answer : answers) {
        const int score = m_source.AttributeInt(answer.position, "score");
        // Type 2: the answers that give the most; type 4: every answer, the right ones ticked.
        if (listType == kRightAnswers && score != best) continue;
        WriteAnswerRow(
            out, colour,
            score == best ? "<input type=\"checkbox\" checked>" : "<input type=\"checkbox\">");
        CopySpan(out, answer.textStart, answer.stop);
        const std::string tolerance = m_source.AttributeValue(answer.position, "tolerance");
        if (kind == AnswerKind::Number && !tolerance.empty()) {
            WriteText(out, kPlusMinus);
            WriteText(out, tolerance);
        }
        if (listType == kMarkedAnswers) {
            WriteText(out, kScoreOpen);
            WriteText(out, std::to_string(score) + ")");
        }
    }
}

void QuestionListWriter::ListOrderAnswers(std::ostream& out, const std::vector<AnswerSpan>& answers,
                                          int listType, const std::string& colour) {
    // The answer sheet shows the answers in a drawn order with a box for each place; the
    // other lists show the right order.
    const bool sheet = listType == kAllAnswers;
    const std::vector<std::size_t> shown = sheet ? ShuffledOrder(answers.size()) : ShuffledOrder(0);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const AnswerSpan& answer = answers[sheet ? shown[i] : i];
        WriteAnswerRow(out, colour, sheet ? "[&nbsp;&nbsp;&nbsp;]" : std::to_string(i + 1) + ".");
        CopySpan(out, answer.textStart, answer.stop);
    }
}

void QuestionListWriter::ListMatchAnswers(std::ostream& out, const std::vector<AnswerSpan>& answers,
                                          int listType, const std::string& colour) {
    const std::vector<std::string> pairs = MatchPairs(m_source, answers);
    std::vector<const AnswerSpan*> lefts;
    for (const AnswerSpan& answer : answers) {
        if (IsPairedAnswer(m_source, answer)) lefts.push_back(&answer);
    }
    const bool sheet = listType == kAllAnswers;
    const std::vector<std::size_t> shown = ShuffledOrder(sheet ? lefts.size() : 0);
    for (std::size_t i = 0; i < lefts.size(); ++i) {
        const AnswerSpan& answer = *lefts[sheet ? shown[i] : i];
        WriteAnswerRow(out, colour, "");
        CopySpan(out, answer.textStart, answer.stop);
        if (sheet) {
            WriteText(out, kPairBlank);
        } else {
            WriteText(out, kPairDash);
            WriteText(out, m_source.AttributeValue(answer.position, "match"));
        }
    }
    if (!sheet) return;
    // The pairs to choose from, in a drawn order.
    WriteAnswerRow(out, colour, "");
    WriteText(out, kPairsOffered);
    const std::vector<std::size_t> shownPairs = ShuffledOrder(pairs.size());
    for (std::size_t i = 0; i < shownPairs.size(); ++i) {
        if (i > 0) WriteText(out, "; ");
        WriteText(out, pairs[shownPairs[i]]);
    }
}

void QuestionListWriter::WriteQuestionTableStart(std::ostream& out, int q, bool onlyQuestions) {
    const std::string colour = m_source.AttributeValue(q, "qbgcolor");
    if (colour.empty()) {
        WriteText(out, onlyQuestions
                           ? "<TABLE border=\"0\" width=\"100%\">\n<tr>\n<td>"
                           : "<TABLE border=\"0\" width=\"100%\">\n<tr>\n<td colspan=\"2\">");
        return;
    }
    WriteText(out, "<TABLE border=\"0\" width=\"100%\" cellspacing=\"0\">\n<tr>\n");
    WriteText(out, onlyQuestions ? "<td  bgcolor=\"" : "<td bgcolor=\"");
    WriteText(out, colour);
    WriteText(out, onlyQuestions ? "\">" : "\" colspan=\"2\">");
}

int QuestionListWriter::ListRightAnswer(std::ostream& out, ListedQuestion& question, int p) {
    const std::string& colour = question.answerColour;
    if (question.checkbox) {
        if (m_source.AttributeInt(p, "score") <= 0) return SkipAnswer(p);
        WriteText(out, "<tr><td" + colour +
                           " width=\"10\" valign=\"top\"><input type=\"checkbox\" checked><td" +
                           colour + " width=\"100%\">");
        return m_source.TagEnd(p);
    }
    // One row for a radio question, at its first answer, followed by the right answer's
    // text: the answers before it are passed.
    if (question.radioRowWritten) return SkipAnswer(p);
    question.radioRowWritten = true;
    WriteText(out, "<tr><td width=\"10\"" + colour +
                       " valign=\"top\"><input type=\"radio\" checked><td" + colour +
                       " width=\"100%\">");
    return m_source.TagEnd(question.rightRadio != -1 ? question.rightRadio : p);
}

int QuestionListWriter::ListMarkedAnswer(std::ostream& out, const ListedQuestion& question, int p) {
    const std::string& colour = question.answerColour;
    const bool right =
        question.checkbox ? m_source.AttributeInt(p, "score") > 0 : p == question.rightRadio;
    WriteText(out, "<tr><td width=\"10\"" + colour + " valign=\"top\">" +
                       (question.checkbox ? " <input type=\"checkbox\"" : "<input type=\"radio\"") +
                       (right ? " checked " : "") + "><td" + colour + " width=\"100%\">");
    return m_source.TagEnd(p);
}

int QuestionListWriter::ListAnswerUnticked(std::ostream& out, const ListedQuestion& question,
                                           int p) {
    const std::string& colour = question.answerColour;
    WriteText(out, "<tr><td width=\"10\"" + colour + " valign=\"top\"><input type=\"" +
                       (question.checkbox ? "checkbox" : "radio") + "\"><td" + colour +
                       " width=\"100%\">");
    return m_source.TagEnd(p);
}

void QuestionListWriter::WriteInsert(std::ostream& out, int p, bool insideQuestion) {
    const std::string item = m_source.AttributeValue(p, "item");
    if (item.empty()) return;
    switch (TestSource::MatchKeyword(item, " ", kItemNames, " ", false)) {
        case kUserName:
            if (insideQuestion) WriteText(out, kUserNamePlaceholder);
            break;
        case kTestName:
            WriteText(out, m_source.TestTitle());
            break;
        case kQuestionNumber:
            WriteText(out, std::to_string(m_askedCount));
            break;
        case kTimeDate:
            WriteDateTime(out);
            break;
        default:
            WriteText(out, insideQuestion ? kBadItemInside : kBadItemOutside);
            break;
    }
}

int QuestionListWriter::RightRadioAnswer(int q) const {
    int bar = m_source.AttributeInt(q, "score");
    int right = -1;
    for (int p = m_source.NextTagStart(q); p != -1; p = m_source.NextTagStart(p)) {
        const int kind = m_source.TagKind(p);
        if (kind == kTagQuestion || kind == kTagDivisionEnd) break;
        if (kind != kTagAnswer) continue;
        const int score = m_source.AttributeInt(p, "score");
        if (score > bar) {
            bar = score;
            right = p;
        }
    }
    return right;
}

int QuestionListWriter::SkipAnswer(int p) const {
    int nearest = -1;
    for (const std::string_view name : {"answer", "question", "/division"}) {
        const int found = FindNextTag(m_source, p, name);
        if (found != -1 && (nearest == -1 || found < nearest)) nearest = found;
    }
    return nearest;
}

int QuestionListWriter::CopyText(std::ostream& out, int p) const {
    const int next = m_source.NextTagStart(p);
    WriteText(out, m_source.Slice(p, next));
    return next;
}

}  // namespace ardo
