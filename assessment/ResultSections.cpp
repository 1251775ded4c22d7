#include "assessment/ResultSections.h"

#include <string>
#include <string_view>

#include "assessment/PageText.h"
#include "assessment/Scoring.h"
#include "assessment/TypedAnswer.h"
#include "text/Cp1251.h"
#include "text/NumberText.h"

namespace ardo {

namespace {

constexpr std::string_view kZeroMaximum =
    "<p> Внимание!!! Максимальная сумма баллов равна нулю!!!<p>"_cp1251;
constexpr std::string_view kNoMark = "<p> Не обнаружены оценки <p>"_cp1251;
constexpr std::string_view kStatisticsMaximum =
    "<TABLE><TR><TD>Максимально возможное число баллов<TD>"_cp1251;
constexpr std::string_view kStatisticsAchieved = "<TR><TD>Набрано баллов<TD>"_cp1251;
constexpr std::string_view kStatisticsPercent =
    "<TR><TD>Набранно в процентах к максимально возможному<TD>"_cp1251;

// "%.1f" as printf writes it in the C locale, whatever locale the program runs in.
void WriteOneDecimal(std::ostream& out, double value) {
    WriteText(out, WriteFixed(value, 1));
}

}  // namespace

bool ResultSections::TotalsShown(std::ostream& out, const ScoredResult& result) {
    if (!result.complete) return false;
    if (result.maximum == 0) {
        WriteText(out, kZeroMaximum);
        return false;
    }
    return true;
}

bool ResultSections::WriteStatistics(std::ostream& out, const ScoredResult& result) {
    if (!TotalsShown(out, result)) return false;
    WriteText(out, kStatisticsMaximum);
    WriteText(out, std::to_string(result.maximum));
    WriteText(out, kStatisticsAchieved);
    WriteText(out, std::to_string(result.achieved));
    WriteText(out, kStatisticsPercent);
    WriteOneDecimal(out, result.Percent());
    WriteText(out, " %</table>");
    return true;
}

bool ResultSections::WriteMark(std::ostream& out, const ScoredResult& result) {
    if (!TotalsShown(out, result)) return false;
    if (!result.markReached) {
        WriteText(out, kNoMark);
        return false;
    }
    if (!result.markHasText) return false;
    WriteText(out, result.markText);
    return true;
}

namespace {

constexpr std::string_view kAnswersHeading =
    "<table width=100% bgcolor=#D7E3FF><tr><td>Ответы:</td></tr></table><TABLE>"_cp1251;
constexpr std::string_view kQuestionNumber = "<TR><TD>Вопрос №"_cp1251;
constexpr std::string_view kPairDash = " — "_cp1251;

// The text of the answer of question at index, tags and all, trimmed of blanks.
std::string AnswerTextOf(const TestSource& source, const ScoredQuestion& question,
                         std::size_t index) {
    std::string_view text = Scoring(source).AnswerText(question, index);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    return std::string(text);
}

std::string GivenText(const TestSource& source, const ScoredQuestion& question) {
    if (IsTypedKind(question.kind)) return HtmlEscapeTyped(question.typed);
    std::string given;
    if (question.kind == AnswerKind::Order) {
        for (std::size_t place = 1; place <= question.answers.size(); ++place) {
            for (std::size_t i = 0; i < question.answers.size(); ++i) {
                if (question.answers[i].given != static_cast<int>(place)) continue;
                if (!given.empty()) given += "; ";
                given += std::to_string(place) + ". " + AnswerTextOf(source, question, i);
            }
        }
        return given;
    }
    for (std::size_t i = 0; i < question.answers.size(); ++i) {
        const ScoredAnswer& answer = question.answers[i];
        if (!answer.shown || answer.given <= 0 ||
            answer.given > static_cast<int>(question.pairs.size())) {
            continue;
        }
        if (!given.empty()) given += "; ";
        given += AnswerTextOf(source, question, i);
        given += kPairDash;
        given += question.pairs[static_cast<std::size_t>(answer.given) - 1];
    }
    return given;
}

}  // namespace

void ResultSections::WriteAnswersGiven(std::ostream& out, const TestSource& source,
                                       const ScoredResult& result) {
    bool any = false;
    for (const ScoredQuestion& question : result.questions) {
        if (question.kind == AnswerKind::OneChoice || question.kind == AnswerKind::Choices) {
            continue;
        }
        if (!any) WriteText(out, kAnswersHeading);
        any = true;
        WriteText(out, kQuestionNumber);
        WriteText(out, std::to_string(question.number));
        WriteText(out, "<TD>");
        WriteText(out, GivenText(source, question));
    }
    if (any) WriteText(out, "</TABLE>");
}

}  // namespace ardo
