#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include "results/ResultAnalysis.h"

namespace ardo {

// The figures and remarks of the summary and the item analysis as the teacher reads them,
// the same in the window and in the printed report.
class AnalysisText {
public:
    // A percentage to one decimal with its sign, e.g. "45,5 %".
    static QString Percent(double percent);
    // A share of one as a percentage.
    static QString Share(double share);
    // A figure of the statistics to one decimal, or a dash where it is not defined.
    static QString Figure(const std::optional<double>& value);
    // The upper/lower 27 % discrimination to two decimals.
    static QString Discrimination(double value);
    // The statistics of the test as a whole, as rich text for the summary.
    static QString TestFigures(const TestStatistics& test);
    // What each answer of a question drew: ticked shares, typed answers, placed shares;
    // each answer with its text, shortened, where the answers' texts are given (in order).
    static QString AnswerShares(const QuestionAnalysis& question,
                                const std::vector<std::string>& answerTexts = {});
    // The same, one answer a line and each text whole: what the shares show on hover.
    static QString AnswerSharesInFull(const QuestionAnalysis& question,
                                      const std::vector<std::string>& answerTexts);
    // A text cut at a word to about the length, with "…" where it was cut.
    static QString Shortened(const QString& text, int length);
    // The remarks of a question, empty when nothing stands out or when too few results
    // were asked it for anything to stand out; an answer named with its text, shortened,
    // where the answers' texts are given.
    static QStringList Remarks(const QuestionAnalysis& question,
                               const std::vector<std::string>& answerTexts = {});
    // The remarks joined, or "мало результатов" when there are too few to make any.
    static QString RemarkText(const QuestionAnalysis& question,
                              const std::vector<std::string>& answerTexts = {});
};

}  // namespace ardo
