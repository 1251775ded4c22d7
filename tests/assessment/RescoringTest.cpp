#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "assessment/Rescoring.h"
#include "assessment/Scoring.h"
#include "assessment/SubmittedFields.h"
#include "assessment/TypedAnswer.h"
#include "documents/TestSource.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

// One question of each kind: a one-choice, a several-choice, a text, an order and a match
// question (the match with a distractor pair); {1}..{5} stand for the scores a teacher
// may correct.
std::string Markup(std::string_view oneChoice, std::string_view text) {
    return Utf8ToCp1251(
        "<html><body><division inquire=\"5\">"
        "<question>Сколько будет 2·2?<answer score=\"0\">3<answer score=\"" +
        std::string(oneChoice) +
        "\">4<answer score=\"0\">5"
        "<question type=\"checkbox\">Чётные?<answer score=\"1\">2<answer score=\"-1\">3"
        "<answer score=\"1\">4"
        "<question type=\"text\">Столица Франции?<answer score=\"" +
        std::string(text) +
        "\">Париж"
        "<question type=\"order\">По порядку<answer score=\"1\">один<answer score=\"1\">два"
        "<answer score=\"1\">три"
        "<question type=\"match\">Пары<answer score=\"1\" match=\"Рим\">Италия"
        "<answer score=\"1\" match=\"Мадрид\">Испания<answer match=\"Лиссабон\">"
        "</division></body></html>");
}

std::string Token(std::string_view utf8) {
    return AnswerToken(Utf8ToCp1251(utf8));
}

// What a pupil sent: the second answer of the first question, answers 1 and 3 of the
// second, "Париж" typed, "два" and "один" swapped, Italy with Lisbon and Spain with Madrid;
// the page's slots in an order of their own.
std::string Submission() {
    return "1=1&2=2&3=3&4=4&5=5&Q1=2&Q2A1=1&Q2A3=1&Q3T=%CF%E0%F0%E8%E6"
           "&Q4I1=" +
           Token("три") + "&Q4P1=3&Q4I2=" + Token("один") + "&Q4P2=2&Q4I3=" + Token("два") +
           "&Q4P3=1&Q5I1=" + Token("Испания") + "&Q5M1=" + Token("Мадрид") +
           "&Q5I2=" + Token("Италия") + "&Q5M2=" + Token("Лиссабон");
}

ResultEvent Recorded(const ScoredResult& scored) {
    ResultEvent event;
    event.kind = ResultEvent::Kind::Finished;
    event.points = scored.achieved;
    event.maxPoints = scored.maximum;
    event.questions = scored.Outcomes();
    return event;
}

TEST(RescoringTest, RecordedAnswersScoreAsTheyDidAndAsACorrectedTestNowScoresThem) {
    TestSource original;
    original.LoadMarkup(Markup("1", "2"));
    const ScoredResult sent = Scoring(original).Score(SubmittedFields(Submission()));
    ASSERT_EQ(sent.questions.size(), 5u);
    const ResultEvent recorded = Recorded(sent);
    EXPECT_EQ(recorded.questions[2].answers, "=Париж");
    EXPECT_EQ(recorded.questions[3].answers, ">2,1,3+");
    EXPECT_EQ(recorded.questions[4].answers, "~3,2+");

    // Against the same test, the recorded answers give every question what it gave.
    const ScoredResult again = Rescoring(original).Score(recorded);
    ASSERT_EQ(again.questions.size(), 5u);
    for (std::size_t q = 0; q < 5; ++q) {
        EXPECT_EQ(again.questions[q].achieved, sent.questions[q].achieved) << q;
        EXPECT_EQ(again.questions[q].maximum, sent.questions[q].maximum) << q;
        EXPECT_EQ(again.questions[q].tickedAnswers, sent.questions[q].tickedAnswers) << q;
    }
    EXPECT_EQ(again.achieved, 1 + 2 + 2 + 1 + 1);
    EXPECT_EQ(again.maximum, 1 + 2 + 2 + 3 + 2);

    // The teacher corrects the scores of the first and the third question.
    TestSource corrected;
    corrected.LoadMarkup(Markup("3", "5"));
    const ScoredResult rescored = Rescoring(corrected).Score(recorded);
    ASSERT_EQ(rescored.questions.size(), 5u);
    EXPECT_EQ(rescored.questions[0].achieved, 3);
    EXPECT_EQ(rescored.questions[2].achieved, 5);
    EXPECT_EQ(rescored.achieved, 3 + 2 + 5 + 1 + 1);
    EXPECT_EQ(rescored.maximum, 3 + 2 + 5 + 3 + 2);
}

}  // namespace
}  // namespace ardo
