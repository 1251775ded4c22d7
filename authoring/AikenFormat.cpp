#include "authoring/AikenFormat.h"

#include <vector>

#include "authoring/ImportText.h"
#include "text/HtmlText.h"

namespace ardo {

namespace {

// The letter of an option line ("A. text", "B) text", "C)text"), or 0. A point needs a
// blank after it, so a line such as "A.S. Пушкин…" stays text.
char OptionLetter(std::string_view line) {
    if (line.size() < 3 || line[0] < 'A' || line[0] > 'Z') return 0;
    if (line[1] == ')') return line[0];
    if (line[1] != '.') return 0;
    return line[2] == ' ' || line[2] == '\t' ? line[0] : 0;
}

bool IsAnswerLine(std::string_view line) {
    return line.starts_with("ANSWER:");
}

// Reads the questions one by one; a malformed one is named and left out, and reading goes
// on with the next.
class AikenReader {
public:
    explicit AikenReader(QuizReading& reading) : m_reading(reading) {
        m_reading.quiz.categories.push_back({});
    }

    void Line(int number, const std::string& line) {
        if (line.empty()) return;  // blank lines may stand anywhere
        if (IsAnswerLine(line)) {
            Answer(number, TrimmedText(line.substr(7)));
            return;
        }
        if (m_skipping) return;
        const char letter = OptionLetter(line);
        if (letter != 0 && m_question.line != 0) {
            Option(number, letter, line);
            return;
        }
        if (!m_letters.empty()) {
            Fault(m_question.line,
                  "у вопроса нет строки «ANSWER: буква» после вариантов (следующая строка " +
                      std::to_string(number) + " не вариант ответа «A. текст»)");
        }
        if (m_question.line == 0) {
            if (letter != 0) {
                Fault(number, "вариант ответа без вопроса");
                m_skipping = true;
                return;
            }
            m_question.line = number;
            m_question.text = HtmlEscape(line);
        } else {
            m_question.text += "<br>\n" + HtmlEscape(line);
        }
    }

    void End() {
        if (m_question.line != 0 && !m_skipping) {
            Fault(m_question.line, "у вопроса нет строки «ANSWER: буква» после вариантов");
        }
    }

private:
    void Answer(int number, const std::string& answer) {
        if (m_skipping) {
            m_skipping = false;  // the broken question ends here
            return;
        }
        if (m_letters.empty()) {
            Fault(number, m_question.line == 0 ? "строка ANSWER без вопроса"
                                               : "строка ANSWER без вариантов ответа");
            return;
        }
        const std::size_t right =
            answer.size() == 1 ? m_letters.find(answer[0]) : std::string::npos;
        if (right == std::string::npos) {
            Fault(number, "в ANSWER должна стоять буква одного из вариантов (" + m_letters + ")");
            return;
        }
        m_question.answers[right].fraction = 100;
        m_reading.quiz.categories.back().questions.push_back(std::move(m_question));
        Reset();
    }

    void Option(int number, char letter, const std::string& line) {
        if (m_letters.find(letter) != std::string::npos) {
            Fault(number, std::string("вариант ") + letter + " повторяется");
            m_skipping = true;
            return;
        }
        m_letters += letter;
        m_question.answers.push_back({HtmlEscape(TrimmedText(line.substr(2))), 0, {}});
    }

    // Names the question and drops what was read of it.
    void Fault(int line, std::string message) {
        m_reading.faults.push_back({line, std::move(message)});
        Reset();
    }

    void Reset() {
        m_question = {};
        m_letters.clear();
    }

    QuizReading& m_reading;
    QuizQuestion m_question;
    std::string m_letters;
    bool m_skipping = false;  // passing over a broken question up to its ANSWER line
};

}  // namespace

QuizReading AikenFormat::Read(std::string_view bytes) {
    QuizReading reading;
    AikenReader reader(reading);
    const std::vector<std::string> lines = ImportLines(bytes);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        reader.Line(static_cast<int>(n + 1), TrimmedText(lines[n]));
    }
    reader.End();
    return reading;
}

}  // namespace ardo
