#include "assessment/ResultSections.h"

#include <charconv>
#include <string>
#include <string_view>

#include "assessment/PageText.h"
#include "text/Cp1251.h"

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
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    WriteText(out, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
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

}  // namespace ardo
