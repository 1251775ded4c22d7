#include "assessment/Scoring.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assessment/QuestionType.h"
#include "assessment/TagSearch.h"
#include "assessment/TypedAnswer.h"
#include "documents/Ascii.h"
#include "documents/RequestProtocol.h"
#include "results/AnswerCell.h"
#include "text/HtmlText.h"

namespace ardo {

namespace {

// The scores of a one-choice question start from these bounds, so a question without
// answers has the maximum -32000.
constexpr int kLowestStart = 32000;
constexpr int kHighestStart = -32000;
// The threshold of a MARK without a score, and the bar every chosen MARK must reach.
constexpr int kNoThreshold = -32000;

std::atomic<long long> g_callCount{0};

// Scores and totals are 32-bit and wrap as the two's-complement sums they are, so that a
// hand-made request with huge field values cannot make the arithmetic undefined.
std::int32_t Wrap(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

bool IsQuestionEndKind(int kind) {
    return kind == kTagDivision || kind == kTagDivisionEnd || kind == kTagQuestion;
}

}  // namespace

long long Scoring::CallCount() {
    return g_callCount.load();
}

ScoredResult Scoring::Score(const SubmittedFields& fields,
                            const std::optional<FocusAbsences>& absences) const {
    ++g_callCount;
    ScoredResult result;
    result.testPath = fields.Value(kFileField);
    result.name = fields.Value(kNameField);
    result.log = fields.Value(kJournalField);
    result.res = fields.Value(kTemplateField);
    result.absences = absences;

    int position = -1;  // before the first tag
    int counter = 0;
    for (int k = 1;; ++k) {
        const int ordinal = fields.Ordinal(k);
        if (ordinal == 0) break;
        // The search only moves forward: an ordinal lower than one before it is never met.
        while (counter != ordinal && result.complete) {
            position = m_source.NextTagStart(position);
            if (position == -1) {
                result.complete = false;
                break;
            }
            const int kind = m_source.TagKind(position);
            if (kind == kTagDivision && m_source.FindAttribute(position, "skip")) {
                position = m_source.FindTag(position, "/division");
                if (position == -1) result.complete = false;
            } else if (kind == kTagQuestion && !m_source.FindAttribute(position, "skip")) {
                ++counter;
            }
        }
        if (!result.complete) break;
        // The position stays on the question's tag, so the tag that ends it is looked at
        // again by the search for the next ordinal.
        ScoredQuestion question;
        if (!ScoreQuestion(fields, position, k, question)) continue;
        question.ordinal = ordinal;
        result.achieved = Wrap(std::int64_t{result.achieved} + question.achieved);
        result.maximum = Wrap(std::int64_t{result.maximum} + question.maximum);
        result.questions.push_back(std::move(question));
    }
    ChooseMark(result);
    return result;
}

bool Scoring::ScoreQuestion(const SubmittedFields& fields, int q, int k,
                            ScoredQuestion& question) const {
    question.number = k;
    question.position = q;
    question.kind = QuestionKind(m_source, q);
    const bool choices = question.kind == AnswerKind::Choices;
    const bool oneChoice = question.kind == AnswerKind::OneChoice;
    question.ticked = oneChoice ? fields.TickedAnswer(k) : 0;
    std::int32_t achieved = 0;
    std::int32_t maximum = 0;
    int highest = kHighestStart;
    int lowest = kLowestStart;
    int answers = 0;
    int p = q;
    for (;;) {
        p = m_source.NextTagStart(p);
        if (p == -1) return false;
        const int kind = m_source.TagKind(p);
        if (IsQuestionEndKind(kind)) break;
        if (kind != kTagAnswer) continue;
        ++answers;
        ScoredAnswer answer{p, m_source.AttributeInt(p, "score")};
        if (choices) {
            if (answer.score > 0) maximum = Wrap(std::int64_t{maximum} + answer.score);
            answer.tick = fields.Tick(k, answers);
            achieved = Wrap(achieved + std::int64_t{answer.tick} * answer.score);
            if (answer.tick != 0) {
                if (!question.tickedAnswers.empty()) question.tickedAnswers += ',';
                question.tickedAnswers += std::to_string(answers);
            }
        } else if (oneChoice) {
            if (answer.score > highest) highest = answer.score;
            if (answer.score < lowest) lowest = answer.score;
            if (answers == question.ticked) achieved = answer.score;
        }
        question.answers.push_back(answer);
    }
    question.end = p;
    if (oneChoice) {
        maximum = highest;
        if (question.ticked == 0 && answers > 0) achieved = lowest;
        if (question.ticked > 0) question.tickedAnswers = std::to_string(question.ticked);
    }
    if (choices || oneChoice) {
        question.achieved = achieved;
        question.maximum = maximum;
        return true;
    }
    if (IsTypedKind(question.kind)) {
        ScoreTyped(fields, question);
    } else if (question.kind == AnswerKind::Order) {
        ScoreOrder(fields, question);
    } else {
        ScoreMatch(fields, question);
    }
    return true;
}

std::string_view Scoring::AnswerText(const ScoredQuestion& question, std::size_t index) const {
    const int start = m_source.TagEnd(question.answers[index].position);
    const int stop =
        index + 1 < question.answers.size() ? question.answers[index + 1].position : question.end;
    if (start == -1 || stop < start) return {};
    return m_source.Slice(start, stop);
}

void Scoring::ScoreTyped(const SubmittedFields& fields, ScoredQuestion& question) const {
    const int k = question.number;
    question.typed = fields.Value(TypedFieldName(k));
    const bool number = question.kind == AnswerKind::Number;
    const std::string typedText = number ? std::string() : NormalisedTypedText(question.typed);
    const std::optional<double> typedNumber =
        number ? ReadTypedNumber(question.typed) : std::nullopt;
    const bool given = number ? typedNumber.has_value() : !typedText.empty();

    // The best score among the answers matched; 0 when none is.
    std::optional<int> best;
    std::optional<int> highest;
    for (std::size_t i = 0; i < question.answers.size(); ++i) {
        const int score = question.answers[i].score;
        if (!highest || score > *highest) highest = score;
        if (!given) continue;
        bool matches = false;
        if (number) {
            const std::optional<double> value =
                ReadTypedNumber(PlainTextFromHtml(AnswerText(question, i)));
            const std::optional<double> tolerance =
                ReadTypedNumber(m_source.AttributeValue(question.answers[i].position, "tolerance"));
            matches = value && NumberMatches(*typedNumber, *value, tolerance.value_or(0));
        } else {
            matches = TextMatches(typedText, NormalisedAnswerText(AnswerText(question, i)));
        }
        if (matches && (!best || score > *best)) best = score;
    }
    question.maximum = highest.value_or(0);
    question.achieved = best.value_or(0);
    if (!question.typed.empty()) {
        question.tickedAnswers = AnswerCell::Typed(TypedTextAsUtf8(question.typed));
    }
}

// Which slot of the page each shown answer stood in: the first slot not yet taken whose
// token is the answer's. -1 for an answer the page did not send.
std::vector<int> Scoring::SlotsOfAnswers(const SubmittedFields& fields,
                                         const ScoredQuestion& question) const {
    std::unordered_map<std::string, std::vector<int>> slotsByToken;
    for (int s = 1;; ++s) {
        const std::string name = SlotFieldName(question.number, s);
        if (!fields.Has(name)) break;
        slotsByToken[fields.Value(name)].push_back(s);
    }
    for (auto& [token, slots] : slotsByToken) std::reverse(slots.begin(), slots.end());
    std::vector<int> slots(question.answers.size(), -1);
    for (std::size_t i = 0; i < question.answers.size(); ++i) {
        if (!question.answers[i].shown) continue;
        const auto found = slotsByToken.find(AnswerToken(AnswerText(question, i)));
        if (found == slotsByToken.end() || found->second.empty()) continue;
        slots[i] = found->second.back();
        found->second.pop_back();
    }
    return slots;
}

void Scoring::ScoreOrder(const SubmittedFields& fields, ScoredQuestion& question) const {
    const std::vector<int> slots = SlotsOfAnswers(fields, question);
    std::int32_t achieved = 0;
    std::int32_t maximum = 0;
    std::vector<AnswerCell::Placed> placed;
    for (std::size_t i = 0; i < question.answers.size(); ++i) {
        ScoredAnswer& answer = question.answers[i];
        maximum = Wrap(std::int64_t{maximum} + answer.score);
        if (slots[i] != -1) answer.given = fields.Int(PlaceFieldName(question.number, slots[i]));
        if (answer.given < 0 || answer.given > static_cast<int>(question.answers.size())) {
            answer.given = 0;
        }
        answer.right = answer.given == static_cast<int>(i) + 1;
        if (answer.right) achieved = Wrap(std::int64_t{achieved} + answer.score);
        placed.push_back({answer.given, answer.right});
    }
    question.tickedAnswers = AnswerCell::Order(placed);
    question.achieved = achieved;
    question.maximum = maximum;
}

void Scoring::ScoreMatch(const SubmittedFields& fields, ScoredQuestion& question) const {
    // The pairs offered, each text once, in the order the test first gives them.
    std::unordered_map<std::string, int> pairByToken;
    for (std::size_t i = 0; i < question.answers.size(); ++i) {
        ScoredAnswer& answer = question.answers[i];
        answer.shown = !NormalisedAnswerText(AnswerText(question, i)).empty();
        if (!m_source.FindAttribute(answer.position, "match")) continue;
        std::string pair = m_source.AttributeValue(answer.position, "match");
        const auto [found, added] =
            pairByToken.try_emplace(AnswerToken(pair), static_cast<int>(question.pairs.size()) + 1);
        if (added) question.pairs.push_back(std::move(pair));
        answer.pair = found->second;
    }
    const std::vector<int> slots = SlotsOfAnswers(fields, question);
    std::int32_t achieved = 0;
    std::int32_t maximum = 0;
    std::vector<AnswerCell::Placed> placed;
    for (std::size_t i = 0; i < question.answers.size(); ++i) {
        ScoredAnswer& answer = question.answers[i];
        if (!answer.shown) continue;
        maximum = Wrap(std::int64_t{maximum} + answer.score);
        if (slots[i] != -1) {
            const auto chosen =
                pairByToken.find(fields.Value(PairFieldName(question.number, slots[i])));
            if (chosen != pairByToken.end()) answer.given = chosen->second;
        }
        answer.right = answer.pair != 0 && answer.given == answer.pair;
        if (answer.right) achieved = Wrap(std::int64_t{achieved} + answer.score);
        placed.push_back({answer.given, answer.right});
    }
    question.tickedAnswers = AnswerCell::Match(placed);
    question.achieved = achieved;
    question.maximum = maximum;
}

void Scoring::ChooseMark(ScoredResult& result) const {
    // Thresholds are compared exactly in hundredths: 50% of 7 points is 350 hundredths,
    // reached by 4 points (400) and not by 3 (300).
    const std::int64_t achieved = std::int64_t{result.achieved} * 100;
    std::int64_t best = std::int64_t{kNoThreshold} * 100;
    int chosen = -1;
    std::set<std::int64_t> thresholds;
    for (int p = FindNextTag(m_source, -1, "mark"); p != -1; p = FindNextTag(m_source, p, "mark")) {
        std::int64_t threshold = std::int64_t{kNoThreshold} * 100;
        if (m_source.FindAttribute(p, "score")) {
            const std::string value = m_source.AttributeValue(p, "score");
            const std::int64_t v = ParseAtoi(value);
            threshold = !value.empty() && value.back() == '%' ? result.maximum * v : v * 100;
        }
        thresholds.insert(threshold);
        if (threshold <= achieved && threshold >= best) {
            best = threshold;
            chosen = p;
        }
    }
    if (chosen == -1) return;
    result.markReached = true;
    result.markPlace =
        static_cast<int>(std::distance(thresholds.begin(), thresholds.find(best))) + 1;
    const int textStart = m_source.TagEnd(chosen);
    const int markEnd = FindNextTag(m_source, chosen, "/mark");
    if (textStart == -1 || markEnd == -1) return;
    result.markHasText = true;
    result.markText = std::string(m_source.Slice(textStart, markEnd));
}

}  // namespace ardo
