#include "shell/results/AnalysisText.h"

#include <QLocale>

#include "shell/results/ResultsTableModel.h"

namespace ardo {

QString AnalysisText::Percent(double percent) {
    return ResultsTableModel::PercentText(percent);
}

QString AnalysisText::Share(double share) {
    return Percent(share * 100);
}

QString AnalysisText::Figure(const std::optional<double>& value) {
    return value ? QLocale(QLocale::Russian).toString(*value, 'f', 1) : QStringLiteral("—");
}

QString AnalysisText::Discrimination(double value) {
    return QLocale(QLocale::Russian).toString(value, 'f', 2);
}

QString AnalysisText::TestFigures(const TestStatistics& test) {
    QString text =
        QStringLiteral("Стандартное отклонение: <b>%1</b>").arg(Figure(test.standardDeviation));
    if (!test.sameQuestions) {
        return text + QStringLiteral(
                          "; α Кронбаха, доля ошибки и стандартная ошибка не "
                          "определены: ученикам заданы разные вопросы");
    }
    return text + QStringLiteral(
                      "; α Кронбаха: <b>%1</b>; доля ошибки: <b>%2</b>; "
                      "стандартная ошибка: <b>%3</b>")
                      .arg(Figure(test.alpha), Figure(test.errorRatio), Figure(test.standardError));
}

namespace {

constexpr int kShortAnswer = 30;

// The answer's number with its text, shortened or whole, where the text is known.
QString NamedAnswer(int answer, const std::vector<std::string>& texts, int length) {
    const auto at = static_cast<std::size_t>(answer - 1);
    if (answer < 1 || at >= texts.size() || texts[at].empty()) return QString::number(answer);
    QString text = QString::fromStdString(texts[at]);
    if (length > 0) text = AnalysisText::Shortened(text, length);
    return QStringLiteral("%1 «%2»").arg(answer).arg(text);
}

QStringList Shares(const QuestionAnalysis& question, const std::vector<std::string>& texts,
                   int length) {
    QStringList shares;
    for (const AnswerShare& answer : question.answers) {
        shares << QStringLiteral("%1: %2")
                      .arg(NamedAnswer(answer.answer, texts, length))
                      .arg(AnalysisText::Share(answer.share));
    }
    // A text or number question: what was typed, the wrong first.
    for (const TypedAnswerCount& typed : question.typedAnswers) {
        shares << QStringLiteral("%1«%2» — %3")
                      .arg(typed.right ? QStringLiteral("✓ ") : QStringLiteral("✗ "),
                           typed.text.empty() ? QStringLiteral("(пусто)")
                                              : QString::fromStdString(typed.text))
                      .arg(typed.count);
    }
    // An order or a match question: the share right of each answer.
    for (const PlacedShare& placed : question.placedShares) {
        shares << QStringLiteral("%1: верно %2")
                      .arg(NamedAnswer(placed.answer, texts, length))
                      .arg(AnalysisText::Share(placed.share));
    }
    return shares;
}

}  // namespace

QString AnalysisText::AnswerShares(const QuestionAnalysis& question,
                                   const std::vector<std::string>& answerTexts) {
    return Shares(question, answerTexts, kShortAnswer).join(QStringLiteral(", "));
}

QString AnalysisText::AnswerSharesInFull(const QuestionAnalysis& question,
                                         const std::vector<std::string>& answerTexts) {
    return Shares(question, answerTexts, 0).join('\n');
}

QString AnalysisText::Shortened(const QString& text, int length) {
    if (text.size() <= length) return text;
    // Cut at the last blank that keeps at least half the length, else inside the word.
    int cut = static_cast<int>(text.lastIndexOf(' ', length));
    if (cut < length / 2) cut = length;
    return text.left(cut).trimmed() + QStringLiteral("…");
}

QStringList AnalysisText::Remarks(const QuestionAnalysis& question,
                                  const std::vector<std::string>& answerTexts) {
    QStringList remarks;
    if (!question.enoughToFlag()) return remarks;
    if (question.nobodyRight()) remarks << QStringLiteral("никто не ответил верно");
    if (question.everybodyRight()) remarks << QStringLiteral("все ответили верно");
    if (question.statistics.discriminationIndex && *question.statistics.discriminationIndex < 0) {
        remarks << QStringLiteral("слабые отвечают лучше сильных");
    }
    for (const AnswerShare& answer : question.answers) {
        if (answer.nobodyTicked()) {
            remarks << QStringLiteral("ответ %1 никто не выбрал")
                           .arg(NamedAnswer(answer.answer, answerTexts, kShortAnswer));
        }
    }
    return remarks;
}

QString AnalysisText::RemarkText(const QuestionAnalysis& question,
                                 const std::vector<std::string>& answerTexts) {
    if (!question.enoughToFlag()) return QStringLiteral("мало результатов");
    return Remarks(question, answerTexts).join(QStringLiteral("; "));
}

}  // namespace ardo
