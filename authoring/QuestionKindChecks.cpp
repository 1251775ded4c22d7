#include "authoring/QuestionKindChecks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "assessment/TypedAnswer.h"
#include "authoring/FindingQuote.h"
#include "documents/Ascii.h"
#include "text/HtmlText.h"

namespace ardo {

namespace {

using Severity = Finding::Severity;

constexpr std::array<std::string_view, 5> kTypeNames = {"checkbox", "text", "number", "order",
                                                        "match"};

std::string LowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsAsciiSpace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// The edits (a letter put in, left out, changed, or two neighbours swapped) that make one
// word the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The type name a value was most likely meant to be: one edit away from a short name, two
// from a long one, or the first three letters or more of one. Values such as "radio" or
// "single", which teachers write for a one-choice question, lie far from every name.
std::optional<std::string_view> MeantTypeName(std::string_view value) {
    for (const std::string_view name : kTypeNames) {
        const std::size_t allowed = name.size() >= 5 ? 2 : 1;
        if (EditDistance(value, name) <= allowed ||
            (value.size() >= 3 && value.size() < name.size() && name.starts_with(value))) {
            return name;
        }
    }
    return std::nullopt;
}

}  // namespace

QuestionKindChecks::QuestionKindChecks(const TestSource& source, Report report)
    : m_source(source), m_report(std::move(report)) {}

std::string_view QuestionKindChecks::TextOf(const CheckedAnswer& answer) const {
    return m_source.Slice(answer.span.textStart, answer.span.stop);
}

void QuestionKindChecks::CheckTypeValue(int question, std::string_view type) const {
    if (AnswerKindOfType(type) != AnswerKind::OneChoice) return;
    const std::string value = LowerAscii(Trimmed(type));
    if (value.empty()) return;
    if (AnswerKindOfType(value) != AnswerKind::OneChoice) {
        m_report(Severity::Warning, question, "type-with-blanks",
                 "Тип вопроса " + QuoteForFinding(type) +
                     " написан с пробелами: программа его не узнаёт и задаёт вопрос с одним "
                     "ответом. Напишите type=\"" +
                     value + "\" без пробелов.");
        return;
    }
    if (const std::optional<std::string_view> meant = MeantTypeName(value)) {
        m_report(Severity::Warning, question, "type-misspelt",
                 "Тип вопроса " + QuoteForFinding(type) +
                     " не известен программе, и вопрос задаётся как вопрос с одним ответом. "
                     "Если имелся в виду тип " +
                     QuoteForFinding(*meant) + ", напишите type=\"" + std::string(*meant) + "\".");
    }
}

void QuestionKindChecks::Check(AnswerKind kind, int question,
                               const std::vector<CheckedAnswer>& answers) const {
    switch (kind) {
        case AnswerKind::Text:
        case AnswerKind::Number:
            CheckTyped(kind, question, answers);
            break;
        case AnswerKind::Order:
            CheckOrder(question, answers);
            break;
        case AnswerKind::Match:
            CheckMatch(question, answers);
            break;
        case AnswerKind::OneChoice:
        case AnswerKind::Choices:
            break;
    }
}

void QuestionKindChecks::CheckSomethingScores(int question, long long maximum) const {
    if (maximum > 0) return;
    m_report(Severity::Error, question, "no-right-answer",
             "Ни один ответ вопроса не приносит баллов: за вопрос нельзя получить ничего. "
             "Дайте верным ответам положительную оценку (score=\"1\").");
}

void QuestionKindChecks::CheckTyped(AnswerKind kind, int question,
                                    const std::vector<CheckedAnswer>& answers) const {
    if (answers.empty()) {
        m_report(Severity::Error, question, "typed-without-answers",
                 std::string("У вопроса с вводом ответа нет ни одного принимаемого ответа: что "
                             "бы ученик ни ввёл, он получит 0. Добавьте ответ тегом ") +
                     (kind == AnswerKind::Number ? "<answer score=\"1\">3,5"
                                                 : "<answer score=\"1\">Париж") +
                     ".");
        return;
    }
    long long highest = answers.front().score;
    for (const CheckedAnswer& answer : answers) {
        highest = std::max<long long>(highest, answer.score);
        if (NormalisedAnswerText(TextOf(answer)).empty()) {
            m_report(Severity::Error, answer.span.position, "typed-answer-empty",
                     "Принимаемый ответ пуст: пустое поле считается ответом не данным, и этот "
                     "ответ не совпадёт ни с чем. Напишите ответ после тега <answer>.");
        } else if (kind == AnswerKind::Number) {
            CheckNumberAnswer(answer);
        }
    }
    CheckSomethingScores(question, highest);
}

void QuestionKindChecks::CheckNumberAnswer(const CheckedAnswer& answer) const {
    // Read as the scoring reads it: the plain text of the answer's HTML.
    const std::string text = PlainTextFromHtml(TextOf(answer));
    if (!ReadTypedNumber(text)) {
        m_report(Severity::Error, answer.span.position, "answer-not-number",
                 "Ответ " + QuoteForFinding(Trimmed(text)) +
                     " вопроса с числовым ответом — не число: с ним не совпадёт ни один ввод. "
                     "Напишите число цифрами, с запятой или точкой (3,5).");
    }
    if (!m_source.FindAttribute(answer.span.position, "tolerance")) return;
    const std::string tolerance = m_source.AttributeValue(answer.span.position, "tolerance");
    const std::optional<double> value = ReadTypedNumber(tolerance);
    if (!value) {
        m_report(Severity::Error, answer.span.position, "tolerance-not-number",
                 "Допуск " + QuoteForFinding(tolerance) +
                     " — не число: программа считает его нулём и засчитывает только точный "
                     "ответ. Напишите число с запятой или точкой (tolerance=\"0,05\").");
    } else if (*value < 0) {
        m_report(Severity::Warning, answer.span.position, "tolerance-negative",
                 "Допуск " + QuoteForFinding(tolerance) +
                     " отрицателен: программа берёт его без знака, как ± столько же. Уберите "
                     "минус.");
    }
}

void QuestionKindChecks::CheckOrder(int question, const std::vector<CheckedAnswer>& answers) const {
    if (answers.size() < 2) {
        m_report(Severity::Error, question, "order-too-few",
                 "В вопросе на порядок меньше двух ответов: расставлять нечего. Перечислите "
                 "не меньше двух ответов, каждый на своём верном месте.");
        return;
    }
    long long total = 0;
    std::vector<std::string> seen;
    for (const CheckedAnswer& answer : answers) {
        total += answer.score;
        std::string text = NormalisedAnswerText(TextOf(answer));
        if (text.empty()) {
            m_report(Severity::Error, answer.span.position, "order-answer-empty",
                     "Ответ вопроса на порядок пуст: ученик увидит пустую строку. Напишите "
                     "текст после тега <answer>.");
        } else if (std::find(seen.begin(), seen.end(), text) != seen.end()) {
            // The scoring tells the answers apart by their text alone, so which of two equal
            // ones stands where is decided by the draw of the page, not by the pupil.
            m_report(Severity::Error, answer.span.position, "order-repeated",
                     "Ответ " + QuoteForFinding(Trimmed(TextOf(answer))) +
                         " повторяет ответ выше: два одинаковых ответа ученик не различит, и "
                         "какой из них на каком месте, решит случай. Сделайте тексты разными.");
        }
        seen.push_back(std::move(text));
    }
    CheckSomethingScores(question, total);
}

void QuestionKindChecks::CheckMatch(int question, const std::vector<CheckedAnswer>& answers) const {
    std::vector<CheckedAnswer> paired;  // answers with both sides
    std::vector<CheckedAnswer> sided;   // answers that offer a right side, distractors too
    long long total = 0;
    for (const CheckedAnswer& answer : answers) {
        const bool left = !NormalisedAnswerText(TextOf(answer)).empty();
        const bool right =
            !NormalisedAnswerText(m_source.AttributeValue(answer.span.position, "match")).empty();
        if (right) sided.push_back(answer);
        if (!left) continue;  // a distractor, or an empty answer the page leaves out
        total += answer.score;
        if (right) {
            paired.push_back(answer);
            continue;
        }
        m_report(Severity::Error, answer.span.position, "match-without-pair",
                 "У ответа " + QuoteForFinding(Trimmed(TextOf(answer))) +
                     " нет пары: его нельзя сопоставить верно, а его баллы входят в наибольшую "
                     "сумму. Допишите ему атрибут match=\"…\" с правой частью.");
    }
    if (paired.empty()) {
        m_report(Severity::Error, question, "match-without-answers",
                 "В вопросе на сопоставление нет ни одного ответа с левой и правой частью: "
                 "сопоставлять нечего. Пишите <answer score=\"1\" match=\"правая часть\">левая "
                 "часть.");
        return;
    }
    CheckPairsRepeated(paired);
    CheckPairsLookAlike(sided);
    CheckSomethingScores(question, total);
}

// Two pairs with the same left side: the page shows the same row twice. With the same
// right side too it is a pair asked twice; with different ones the pupil cannot tell the
// rows apart, and only one way of filling them in scores. One right side given to several
// left sides is no fault: the list offers it once, and it is right for each of them (the
// whale and the dolphin are both mammals), so the scoring is never in doubt.
void QuestionKindChecks::CheckPairsRepeated(const std::vector<CheckedAnswer>& paired) const {
    for (std::size_t j = 1; j < paired.size(); ++j) {
        const std::string left = NormalisedAnswerText(TextOf(paired[j]));
        const std::string right = m_source.AttributeValue(paired[j].span.position, "match");
        for (std::size_t i = 0; i < j; ++i) {
            if (NormalisedAnswerText(TextOf(paired[i])) != left) continue;
            const std::string quoted = QuoteForFinding(Trimmed(TextOf(paired[j])));
            if (m_source.AttributeValue(paired[i].span.position, "match") == right) {
                m_report(Severity::Warning, paired[j].span.position, "pair-repeated",
                         "Пара " + quoted + " — " + QuoteForFinding(right) +
                             " повторяет пару выше: ученик сопоставит её дважды. Уберите "
                             "повтор.");
            } else {
                m_report(Severity::Error, paired[j].span.position, "pair-ambiguous",
                         "Левая часть " + quoted +
                             " стоит в двух парах с разными правыми частями: ученик увидит две "
                             "одинаковые строки и не узнает, какая из них какая, а верной "
                             "засчитывается лишь одна расстановка. Сделайте левые части "
                             "разными.");
            }
            break;
        }
    }
}

// The list offers each right side once by its exact text, so two that differ only in
// letter case or blanks are offered twice, look the same, and only one of them is right.
void QuestionKindChecks::CheckPairsLookAlike(const std::vector<CheckedAnswer>& sided) const {
    std::vector<std::string> reported;
    for (std::size_t j = 1; j < sided.size(); ++j) {
        const std::string right = m_source.AttributeValue(sided[j].span.position, "match");
        for (std::size_t i = 0; i < j; ++i) {
            const std::string earlier = m_source.AttributeValue(sided[i].span.position, "match");
            if (earlier == right || NormalisedAnswerText(earlier) != NormalisedAnswerText(right)) {
                continue;
            }
            if (std::find(reported.begin(), reported.end(), right) != reported.end()) break;
            reported.push_back(right);
            m_report(Severity::Error, sided[j].span.position, "pairs-look-alike",
                     "Правые части " + QuoteForFinding(earlier) + " и " + QuoteForFinding(right) +
                         " написаны по-разному, но выглядят одинаково: в списке пар будут обе, "
                         "и ученик не различит, какая верна. Напишите их одинаково.");
            break;
        }
    }
}

}  // namespace ardo
