#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "assessment/QuestionAnswers.h"
#include "assessment/QuestionType.h"
#include "documents/FieldString.h"
#include "documents/TestSource.h"

namespace ardo {

// Writes the question list of a test for printing, and the page on which the teacher
// picks its layout. The list page is the test itself turned into a page: its own HTML
// stays, every question of every division that is not skipped is listed (no draw), and the
// answers appear as inert radio buttons or check boxes, ticked as the list type asks.
//
// List types: 1 questions only; 2 questions and only their right answers; 3 questions and
// all answers; 4 all answers with the right ones ticked.
class QuestionListWriter {
public:
    // modulePath is the program file's path, which "res://" addresses of the program's
    // images are built from.
    QuestionListWriter(TestSource& source, std::string modulePath);

    // The page that asks for the list type; reads the request's "file" field and needs no
    // test.
    void WriteListParameterPage(std::ostream& out, const std::string& query);
    // The list page for the request's "type" field.
    void WriteQuestionList(std::ostream& out, const std::string& query);
    // Lists the questions of the DIVISION tag at p. Returns the position after its
    // /DIVISION tag, or -1 when it has none.
    int ListDivision(std::ostream& out, const std::string& query, int p);
    // Writes the QUESTION tag at q with its answers as the list type asks.
    void ListQuestion(std::ostream& out, const std::string& query, int q);
    // The questions the list written last holds.
    int AskedCount() const { return m_askedCount; }

private:
    // What the answer rows of one listed question go by.
    struct ListedQuestion {
        bool checkbox = false;
        std::string answerColour;  // the answers' bgcolor attribute, or ""
        int rightRadio = -1;       // the right radio answer's tag, or -1
        bool radioRowWritten = false;
    };

    // A question of a type beyond choices, from the end of its tag: its text, then what
    // the list type shows of its answers.
    void ListQuestionBeyondChoices(std::ostream& out, int q, AnswerKind kind, int listType);
    // One answer row: a narrow cell (a mark, a number or nothing), then the text cell.
    void WriteAnswerRow(std::ostream& out, const std::string& colour, std::string_view mark) const;
    // Copies the text from..to, filling its INSERT items.
    void CopySpan(std::ostream& out, int from, int to);
    void ListTypedAnswers(std::ostream& out, const std::vector<AnswerSpan>& answers,
                          AnswerKind kind, int listType, const std::string& colour);
    void ListOrderAnswers(std::ostream& out, const std::vector<AnswerSpan>& answers, int listType,
                          const std::string& colour);
    void ListMatchAnswers(std::ostream& out, const std::vector<AnswerSpan>& answers, int listType,
                          const std::string& colour);

    // The table that holds the question, in its qbgcolor when it has one.
    void WriteQuestionTableStart(std::ostream& out, int q, bool onlyQuestions);
    // The row writers of the list types that show answers, one for the ANSWER tag at p
    // each; they return where the walk through the question goes on.
    // Type 2: the right check boxes ticked, and for a radio question one ticked row with
    // the right answer's text.
    int ListRightAnswer(std::ostream& out, ListedQuestion& question, int p);
    // Type 4: every answer, the right ones ticked.
    int ListMarkedAnswer(std::ostream& out, const ListedQuestion& question, int p);
    // Type 3, and any other: every answer, none ticked.
    int ListAnswerUnticked(std::ostream& out, const ListedQuestion& question, int p);
    // Writes the text from p up to the next '<' and returns that '<', or -1 at the end.
    int CopyText(std::ostream& out, int p) const;
    void WriteInsert(std::ostream& out, int p, bool insideQuestion);
    // The answer that a radio question marks as right: the first with the highest score
    // above the bar, searched up to the question's end; -1 when none beats the bar.
    int RightRadioAnswer(int q) const;
    // The nearest of the next ANSWER, QUESTION and /DIVISION tags after p, or -1.
    int SkipAnswer(int p) const;

    TestSource& m_source;
    std::string m_strModulePath;
    std::int32_t m_askedCount = 0;
};

}  // namespace ardo
