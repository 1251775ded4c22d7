#include "assessment/Scoring.h"

#include <atomic>
#include <cstdint>
#include <string_view>

#include "assessment/QuestionType.h"
#include "assessment/TagSearch.h"
#include "documents/Ascii.h"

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
    result.testPath = fields.Value("file");
    result.name = fields.Value("name");
    result.log = fields.Value("log");
    result.res = fields.Value("res");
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
    question.kind = IsCheckboxQuestion(m_source, q) ? AnswerKind::Choices : AnswerKind::OneChoice;
    const bool choices = question.kind == AnswerKind::Choices;
    question.ticked = choices ? 0 : fields.TickedAnswer(k);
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
        ScoredAnswer answer{p, m_source.AttributeInt(p, "score"), 0};
        if (choices) {
            if (answer.score > 0) maximum = Wrap(std::int64_t{maximum} + answer.score);
            answer.tick = fields.Tick(k, answers);
            achieved = Wrap(achieved + std::int64_t{answer.tick} * answer.score);
            if (answer.tick != 0) {
                if (!question.tickedAnswers.empty()) question.tickedAnswers += ',';
                question.tickedAnswers += std::to_string(answers);
            }
        } else {
            if (answer.score > highest) highest = answer.score;
            if (answer.score < lowest) lowest = answer.score;
            if (answers == question.ticked) achieved = answer.score;
        }
        question.answers.push_back(answer);
    }
    if (!choices) {
        maximum = highest;
        if (question.ticked == 0 && answers > 0) achieved = lowest;
        if (question.ticked > 0) question.tickedAnswers = std::to_string(question.ticked);
    }
    question.end = p;
    question.achieved = achieved;
    question.maximum = maximum;
    return true;
}

void Scoring::ChooseMark(ScoredResult& result) const {
    // Thresholds are compared exactly in hundredths: 50% of 7 points is 350 hundredths,
    // reached by 4 points (400) and not by 3 (300).
    const std::int64_t achieved = std::int64_t{result.achieved} * 100;
    std::int64_t best = std::int64_t{kNoThreshold} * 100;
    int chosen = -1;
    for (int p = FindNextTag(m_source, -1, "mark"); p != -1; p = FindNextTag(m_source, p, "mark")) {
        std::int64_t threshold = std::int64_t{kNoThreshold} * 100;
        if (m_source.FindAttribute(p, "score")) {
            const std::string value = m_source.AttributeValue(p, "score");
            const std::int64_t v = ParseAtoi(value);
            threshold = !value.empty() && value.back() == '%' ? result.maximum * v : v * 100;
        }
        if (threshold <= achieved && threshold >= best) {
            best = threshold;
            chosen = p;
        }
    }
    if (chosen == -1) return;
    result.markReached = true;
    const int textStart = m_source.TagEnd(chosen);
    const int markEnd = FindNextTag(m_source, chosen, "/mark");
    if (textStart == -1 || markEnd == -1) return;
    result.markHasText = true;
    result.markText = std::string(m_source.Slice(textStart, markEnd));
}

}  // namespace ardo
