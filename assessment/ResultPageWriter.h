#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "assessment/ScoredResult.h"
#include "documents/TestSource.h"

namespace ardo {

// Writes the result page of a scored submission: the fixed layout, or the test's own
// result template (named by its RES tag) with its INSERT items filled. It scores nothing:
// every number comes from the ScoredResult.
class ResultPageWriter {
public:
    // The parts of the page that show the result.
    enum class Section { Errors = 0, Statistics = 1, Mark = 2 };

    // modulePath is the program file's path, which "res://" addresses of the program's
    // images are built from.
    ResultPageWriter(const TestSource& source, std::string modulePath);

    // The whole page. notice is a line that goes before anything else (the spool's
    // notice when a record had to be kept there), empty for none.
    void WriteResultPage(std::ostream& out, const ScoredResult& result,
                         std::string_view notice = {});

    // One section. False when it wrote no totals (an incomplete result, a zero maximum) or,
    // for the mark, no mark's text.
    bool WriteSection(std::ostream& out, const ScoredResult& result, Section section);

    // The error block of a multiple-choice question and of a one-choice question.
    bool ReportCheckboxErrors(std::ostream& out, const ScoredQuestion& question) const;
    bool ReportRadioError(std::ostream& out, const ScoredQuestion& question) const;
    // The error blocks of the types beyond choices: what the pupil gave, then what was
    // expected, in the rows and colours of a one-choice block.
    bool ReportTypedError(std::ostream& out, const ScoredQuestion& question) const;
    bool ReportOrderErrors(std::ostream& out, const ScoredQuestion& question) const;
    bool ReportMatchErrors(std::ostream& out, const ScoredQuestion& question) const;

private:
    void WriteDefaultPage(std::ostream& out, const ScoredResult& result);
    void WriteTemplatePage(std::ostream& out, const ScoredResult& result, const TestSource& page);
    void WriteTemplateItem(std::ostream& out, const ScoredResult& result, const TestSource& page,
                           int insertPos);
    void WriteContinueButton(std::ostream& out) const;
    void SetMisslistColours(const TestSource& page, int insertPos);
    void WriteErrors(std::ostream& out, const ScoredResult& result) const;

    // The text from the end of the tag at p up to the next ANSWER tag (or stop, when that
    // comes first).
    void WriteTextAfterTag(std::ostream& out, int p, int stop) const;
    // Opens a one-choice style block: the heading, the question's text and the message row.
    void WriteBlockUpToMessage(std::ostream& out, const ScoredQuestion& question) const;
    // "Ответ не получен" with the question's score, closing the block.
    bool WriteNoAnswer(std::ostream& out, const ScoredQuestion& question) const;
    // "message (Оценка n.)" and the answer row that follows it.
    void WriteMessageWithScore(std::ostream& out, std::string_view message, int score) const;
    // The feedback rows of an error block (the chosen answers' feedback attributes, then
    // the question's), then end, which closes the block.
    void WriteBlockEnd(std::ostream& out, const ScoredQuestion& question,
                       std::string_view end) const;
    // The question's text: from its tag to its first answer or its end.
    void WriteQuestionText(std::ostream& out, const ScoredQuestion& question) const;
    // "<tr" and the row's colour attribute, which begins with its own blank.
    void WriteRowStart(std::ostream& out, int colour) const;
    // The "Вопрос №k" heading and the question row that open an error block.
    void WriteErrorBlockHeading(std::ostream& out, std::string_view tableStart, int k) const;

    const TestSource& m_source;
    std::string m_strModulePath;
    // The errors list's row colours, as " bgcolor=..." attributes: the heading, message,
    // question and answer rows. A template's misslist item sets them.
    std::array<std::string, 4> m_misslistColours;
};

}  // namespace ardo
