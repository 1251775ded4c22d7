#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "assessment/FocusAbsences.h"
#include "assessment/Journal.h"
#include "assessment/SubmittedFields.h"
#include "documents/FieldString.h"
#include "documents/TestSource.h"
#include "results/ResultEvent.h"

namespace ardo {

// Scores the answers of a "Ready" request against the scores the test gives its answers,
// picks the mark from the test's MARK tags and writes the result page: the fixed layout,
// or the test's own result template (named by its RES tag) with its INSERT items filled.
//
// The test page carries no answer key: each submitted question names its ordinal in the
// test, and every score is looked up again in the test text.
class ResultPageWriter {
public:
    // What one scoring pass writes.
    enum class EvaluationMode { Errors = 0, Statistics = 1, Mark = 2 };

    using SubmittedFields = ardo::SubmittedFields;

    // What the scoring gives, question by question: the same pass that writes the page's
    // statistics, so the results file and the page always agree.
    struct Scoring {
        int achieved = 0;
        int maximum = 0;
        std::vector<QuestionOutcome> questions;  // each scored question, in the test's order
    };

    // modulePath is the program file's path, which "res://" addresses of the program's
    // images are built from.
    ResultPageWriter(TestSource& source, std::string modulePath);

    // Exam mode: the journal record and the results record report how often and how long
    // the test window was left.
    void ReportFocusAbsences(const FocusAbsences& absences) { m_focusAbsences = absences; }

    // Appends the journal record when the query has a "log" field, then writes the whole
    // result page for the query of a "Ready" request. Returns what became of the record.
    Journal::Outcome WriteResultPage(std::ostream& out, const std::string& query);

    // Scores every submitted question and writes what the mode asks for. False when the
    // pass stopped early or wrote only a warning.
    bool EvaluateAnswers(std::ostream& out, const std::string& query, EvaluationMode mode);
    bool EvaluateAnswers(std::ostream& out, const SubmittedFields& fields, EvaluationMode mode);

    // Scores every submitted question without writing anything.
    Scoring ScoreSubmission(const SubmittedFields& fields);
    // The text of the MARK the scoring chooses, as the test gives it (HTML); empty when
    // the page shows no mark (a zero maximum, no MARK reached, a MARK without its /mark).
    std::string ChosenMarkText(const Scoring& scoring) const;

    // The error block of the checkbox question at questionPos, page question k.
    bool ReportCheckboxErrors(std::ostream& out, const SubmittedFields& fields, int questionPos,
                              int k);
    // The error block of the radio question at questionPos, page question k, with the
    // question's maximum and achieved scores.
    bool ReportRadioError(std::ostream& out, const SubmittedFields& fields, int questionPos, int k,
                          int maximum, int achieved);

private:
    struct Totals {
        int achieved = 0;
        int maximum = 0;
        std::vector<QuestionOutcome>* questions = nullptr;  // filled when given
    };

    void WriteDefaultPage(std::ostream& out, const SubmittedFields& fields);
    void WriteTemplatePage(std::ostream& out, const SubmittedFields& fields, TestSource& page);
    void WriteTemplateItem(std::ostream& out, const SubmittedFields& fields, TestSource& page,
                           int insertPos);
    void WriteContinueButton(std::ostream& out) const;
    void SetMisslistColours(const TestSource& page, int insertPos);

    // Scores the question at q and returns the position of the tag that ends it (-1 when
    // the test ends inside it); the pair is added to totals only when that tag exists.
    int ScoreQuestion(std::ostream& out, const SubmittedFields& fields, int q, int k,
                      EvaluationMode mode, Totals& totals);
    // Scores the submitted questions in order; false when an ordinal was not found.
    bool ScoreQuestions(std::ostream& out, const SubmittedFields& fields, EvaluationMode mode,
                        Totals& totals);
    bool WriteMark(std::ostream& out, const Totals& totals) const;
    // The position of the MARK tag the totals reach, or -1.
    int ChosenMark(int achieved, int maximum) const;
    // The text between the MARK tag at markPos and its /mark; false without a /mark.
    bool MarkTextOf(int markPos, std::string_view& text) const;

    // The next DIVISION, /DIVISION or QUESTION tag after p, or -1.
    int QuestionEnd(int p) const;
    // The next ANSWER tag after p before the question's end, or -1.
    int NextAnswer(int p, int questionEnd) const;
    // The text from the end of the tag at p up to the next DIVISION, /DIVISION, QUESTION or
    // ANSWER tag (or stop, when that comes first).
    void WriteTextAfterTag(std::ostream& out, int p, int stop) const;
    // "<tr" and the row's MisslistColours attribute, which begins with its own blank.
    void WriteRowStart(std::ostream& out, int colour) const;
    // The "Вопрос №k" heading and the question row that open an error block.
    void WriteErrorBlockHeading(std::ostream& out, std::string_view tableStart, int k) const;

    TestSource& m_source;
    std::string m_strModulePath;
    std::optional<FocusAbsences> m_focusAbsences;
};

}  // namespace ardo
