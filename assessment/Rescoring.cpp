#include "assessment/Rescoring.h"

#include <filesystem>

#include "assessment/Scoring.h"
#include "assessment/SubmittedFields.h"
#include "assessment/TypedAnswer.h"
#include "documents/RequestProtocol.h"
#include "results/AnswerCell.h"
#include "results/EventStamp.h"
#include "results/ResultAnalysis.h"
#include "results/ResultsFile.h"
#include "results/SealedQuestions.h"
#include "text/Cp1251.h"
#include "text/HtmlText.h"

namespace ardo {

namespace {

// The value as a form sends it: every byte but letters and digits as %XX.
std::string FormValue(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string value;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= 'a' && byte <= 'z')) {
            value += c;
        } else {
            value += '%';
            value += kHex[byte >> 4];
            value += kHex[byte & 15];
        }
    }
    return value;
}

void AddField(std::string& query, const std::string& name, std::string_view value) {
    if (!query.empty()) query += '&';
    query += name;
    query += '=';
    query += FormValue(value);
}

}  // namespace

std::string Rescoring::Query(const ResultEvent& recorded) const {
    // A first pass with the ordinals alone gives each question's kind, answers and pairs.
    std::string ordinals;
    for (std::size_t i = 0; i < recorded.questions.size(); ++i) {
        AddField(ordinals, std::to_string(i + 1), std::to_string(recorded.questions[i].number));
    }
    const Scoring scoring(m_source);
    const ScoredResult shape = scoring.Score(SubmittedFields(ordinals));
    std::string query = ordinals;
    for (const ScoredQuestion& question : shape.questions) {
        const int k = question.number;
        const std::string& cell = recorded.questions[static_cast<std::size_t>(k - 1)].answers;
        const std::string q = "Q" + std::to_string(k);
        switch (question.kind) {
            case AnswerKind::OneChoice:
                for (const int answer : ResultAnalysis::TickedAnswers(cell)) {
                    AddField(query, q, std::to_string(answer));
                }
                break;
            case AnswerKind::Choices:
                for (const int answer : ResultAnalysis::TickedAnswers(cell)) {
                    AddField(query, q + "A" + std::to_string(answer), "1");
                }
                break;
            case AnswerKind::Text:
            case AnswerKind::Number:
                if (AnswerCell::KindOf(cell) == AnswerCell::Kind::Typed) {
                    AddField(query, TypedFieldName(k), Utf8ToCp1251(AnswerCell::TypedText(cell)));
                }
                break;
            case AnswerKind::Order:
            case AnswerKind::Match: {
                // Each shown answer stands in a slot of its own, in the test's order.
                const std::vector<AnswerCell::Placed> given = AnswerCell::PlacedAnswers(cell);
                std::size_t place = 0;
                int slot = 0;
                for (std::size_t i = 0; i < question.answers.size(); ++i) {
                    if (!question.answers[i].shown) continue;
                    ++slot;
                    AddField(query, SlotFieldName(k, slot),
                             AnswerToken(scoring.AnswerText(question, i)));
                    const int chosen = place < given.size() ? given[place].given : 0;
                    ++place;
                    if (chosen <= 0) continue;
                    if (question.kind == AnswerKind::Order) {
                        AddField(query, PlaceFieldName(k, slot), std::to_string(chosen));
                    } else if (chosen <= static_cast<int>(question.pairs.size())) {
                        AddField(query, PairFieldName(k, slot),
                                 AnswerToken(question.pairs[static_cast<std::size_t>(chosen - 1)]));
                    }
                }
                break;
            }
        }
    }
    return query;
}

ScoredResult Rescoring::Score(const ResultEvent& recorded) const {
    return Scoring(m_source).Score(SubmittedFields(Query(recorded)));
}

ResultEvent Rescoring::Replacement(const ResultEvent& recorded) const {
    const ScoredResult now = Score(recorded);
    ResultEvent replacement = recorded;
    replacement.id = NewEventId();
    replacement.replacesId = recorded.id;
    replacement.points = now.achieved;
    replacement.maxPoints = now.maximum;
    replacement.percent = now.Percent();
    replacement.mark = PlainTextFromHtml(now.ShownMarkText());
    replacement.markPlace = replacement.mark.empty() ? 0 : now.markPlace;
    replacement.questions = now.Outcomes();
    // A protected test's new answers cell is protected again, and bound to the new id.
    replacement.testEncoded = recorded.testEncoded || m_source.IsEncoded();
    replacement.sealedQuestions =
        replacement.testEncoded
            ? SealedQuestions::ForTest(m_source, ResultsFile::QuestionsCell(replacement.questions),
                                       replacement.id)
            : std::string();
    return replacement;
}

bool Rescoring::Changes(const ResultEvent& recorded, const ResultEvent& replacement) {
    return recorded.points != replacement.points || recorded.maxPoints != replacement.maxPoints ||
           recorded.mark != replacement.mark;
}

bool Rescoring::IsOfTest(const ResultEvent& recorded, const std::string& testFile) {
    return recorded.kind == ResultEvent::Kind::Finished &&
           std::filesystem::path(recorded.testFile).filename() ==
               std::filesystem::path(testFile).filename();
}

}  // namespace ardo
