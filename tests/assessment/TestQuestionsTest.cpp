#include <gtest/gtest.h>

#include "assessment/TestQuestions.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

TEST(TestQuestions, NumberedAsTheScoringCountsThem) {
    TestSource source;
    source.LoadMarkup(
        "<html><title>Дроби</title><body>\r\n"
        "<division questions=1><question>Сколько будет <b>1/2 + 1/4</b>"
        "<answer score=0>1/6<answer score=1>3/4&nbsp;</answer>\r\n"
        "<question skip>Пропущенный<answer score=1>да\r\n"
        "</division><division skip questions=1><question>В пропущенном разделе"
        "<answer score=1>да</division>\r\n"
        "<division><question type=checkbox>Последний<answer score=1>а<answer score=1>б\r\n"
        "<question>Без ответов</division></body></html>"_cp1251);
    const std::vector<TestQuestion> questions = ReadTestQuestions(source);
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0].number, 1);
    EXPECT_EQ(questions[0].text, "Сколько будет 1/2 + 1/4");
    EXPECT_EQ(questions[0].answers, (std::vector<std::string>{"1/6", "3/4"}));
    EXPECT_EQ(questions[1].number, 2);
    EXPECT_EQ(questions[1].text, "Последний");
    EXPECT_EQ(questions[1].answers, (std::vector<std::string>{"а", "б"}));
    EXPECT_EQ(questions[2].text, "Без ответов");
    EXPECT_TRUE(questions[2].answers.empty());
}

// The marks as the result page shows them, in the order the test writes them, whatever
// their thresholds; a MARK without its /mark has no text to list.
TEST(TestQuestions, MarksInTheTestsOwnOrder) {
    TestSource source;
    source.LoadMarkup(
        "<html><title>Дроби</title><body>"
        "<mark score=90%><b>5&nbsp;(отлично)</b></mark><MARK score=0%>2</MARK>"
        "<mark score=60%>\r\n4\r\n</mark><mark score=30%>"
        "<division><question>Вопрос<answer score=1>да</division></body></html>"_cp1251);
    EXPECT_EQ(ReadTestMarks(source), (std::vector<std::string>{"5 (отлично)", "2", "4"}));
}

}  // namespace
}  // namespace ardo
