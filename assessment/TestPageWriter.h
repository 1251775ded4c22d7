#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "assessment/QuestionAnswers.h"
#include "assessment/QuestionType.h"
#include "documents/FieldString.h"
#include "documents/TestSource.h"

namespace ardo {

// Writes the test page of a loaded test: the test's own HTML passes through, the body
// becomes the form "F", every division gives a random draw of its questions as tables of
// radio buttons or check boxes, and the page ends with the submit button and the script
// SendResault, which sends the answers back with the action "Ready".
//
// The page carries no answer key: each question sends its ordinal in the test and each
// answer only its number within the question; scoring reads the test again.
class TestPageWriter {
public:
    // The part of a test that a teacher's preview shows: division `division`, counted from
    // 0 over the DIVISION tags the page meets, or only its question `question`, counted
    // from 0 over the division's QUESTION tags; -1 takes every division, or every question
    // of the division.
    struct Preview {
        int division = -1;
        int question = -1;
    };

    // modulePath is the program file's path, which "res://" addresses of the program's
    // images are built from.
    TestPageWriter(TestSource& source, std::string modulePath);

    // Writes the whole page for the query of a "StartTest" request. True when the walk
    // ended at the test's /HTML tag.
    bool WriteTestPage(std::ostream& out, const std::string& query);
    // Whether the page written last can send its answers: it got the SendResault script,
    // which stands at the test's /BODY tag.
    bool CanSendAnswers() const { return m_scriptWritten; }
    // Draws and writes the questions of the DIVISION tag at p. Returns the position after
    // the division's /DIVISION tag, or -1 when it has none.
    int WriteDivision(std::ostream& out, const std::string& query, int p);
    // The preview's counterpart of WriteDivision for the division numbered index.
    int WritePreviewDivision(std::ostream& out, const std::string& query, int p, int index);
    // Writes the QUESTION tag at p with its answers, as page question k with the ordinal t.
    void WriteQuestion(std::ostream& out, const std::string& query, int p, int k, int t);
    // The questions the page written last asks, and the eligible questions its divisions
    // went through (the ordinal of the last one).
    int AskedCount() const { return m_askedCount; }
    int SeenCount() const { return m_seenCount; }

    // The script that sends a page's form "F" to the sentinel URL. Field names and values
    // are percent-encoded where they hold "%", "&", "+" or "#", so that a name with "&"
    // arrives whole; other bytes are left to the engine, which encodes them in the page's
    // code page.
    static const std::string& SendResaultScript();

    // Choice inputs written without the blur that keeps the keyboard's focus off them, so
    // that a pupil without a mouse answers with Tab and Space. Off by default: the pages
    // stay as they always were.
    void SetKeyboardAnswering(bool keyboard) { m_keyboard = keyboard; }

    // Writes the page as the teacher's preview of part of the test: the page's own text
    // outside divisions as it stands, then in place of each division in the preview every
    // question it asks, none drawn, their answers in the order written; the other
    // divisions write nothing. A division or question named by the preview is shown even
    // when it is skipped, so that the one being edited is always in view.
    void SetPreview(Preview preview) { m_preview = preview; }

private:
    // Copies the text from..to, filling the question's INSERT items.
    void WriteSpan(std::ostream& out, const FieldString& fields, int from, int to, int k);
    void WriteQuestionBeyondChoices(std::ostream& out, const FieldString& fields, int p, int k,
                                    AnswerKind kind, const std::string& answerColour);
    void WriteOrderAnswers(std::ostream& out, const FieldString& fields,
                           const std::vector<AnswerSpan>& answers, int k);
    void WriteMatchAnswers(std::ostream& out, const FieldString& fields,
                           const std::vector<AnswerSpan>& answers, int k);
    // Writes the text from p up to the next '<' and returns that '<', or -1 at the end.
    int CopyText(std::ostream& out, int p) const;
    void WriteInsert(std::ostream& out, const FieldString& fields, int p);
    void WriteQuestionInsert(std::ostream& out, const FieldString& fields, int p, int k);
    void WriteHiddenField(std::ostream& out, std::string_view name, const std::string& value) const;
    void WriteDefaultButton(std::ostream& out) const;
    // The next QUESTION tag after the one at q, or after p's own tag for q = p.
    int NextQuestion(int q) const;
    // The order in which n answers or pairs are shown: drawn for a sitting, as written in
    // a preview.
    std::vector<std::size_t> ShownOrder(std::size_t n) const;

    TestSource& m_source;
    std::string m_strModulePath;
    std::int32_t m_askedCount = 0;
    std::int32_t m_seenCount = 0;
    bool m_keyboard = false;
    std::optional<Preview> m_preview;
    bool m_buttonWritten = false;
    bool m_scriptWritten = false;
};

}  // namespace ardo
