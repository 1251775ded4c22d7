#include "authoring/AikenFormat.h"

#include <vector>

#include "authoring/ImportText.h"
#include "text/HtmlText.h"

namespace ardo {

namespace {

// The letter of an option line ("A. text", "B) text"), or 0.
char OptionLetter(std::string_view line) {
    if (line.size() < 3 || line[0] < 'A' || line[0] > 'Z') return 0;
    if (line[1] != '.' && line[1] != ')') return 0;
    return line[2] == ' ' || line[2] == '\t' ? line[0] : 0;
}

bool IsAnswerLine(std::string_view line) {
    return line.starts_with("ANSWER:");
}

}  // namespace

QuizReading AikenFormat::Read(std::string_view bytes) {
    QuizReading reading;
    reading.quiz.categories.push_back({});
    std::vector<QuizQuestion>& questions = reading.quiz.categories.back().questions;
    const std::vector<std::string> lines = ImportLines(bytes);

    QuizQuestion question;
    std::string letters;
    const auto fail = [&reading](int line, std::string message) {
        reading.error = QuizNote{line, std::move(message)};
        return reading;
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int lineNumber = static_cast<int>(n + 1);
        const std::string line = TrimmedText(lines[n]);
        if (line.empty()) continue;  // blank lines may stand anywhere
        if (IsAnswerLine(line)) {
            if (letters.empty()) {
                return fail(lineNumber, question.line == 0 ? "строка ANSWER без вопроса"
                                                           : "строка ANSWER без вариантов ответа");
            }
            const std::string answer = TrimmedText(line.substr(7));
            const std::size_t right =
                answer.size() == 1 ? letters.find(answer[0]) : std::string::npos;
            if (right == std::string::npos) {
                return fail(lineNumber,
                            "в ANSWER должна стоять буква одного из вариантов (" + letters + ")");
            }
            question.answers[right].fraction = 100;
            questions.push_back(std::move(question));
            question = {};
            letters.clear();
            continue;
        }
        const char letter = OptionLetter(line);
        if (letter != 0 && question.line != 0) {
            if (letters.find(letter) != std::string::npos) {
                return fail(lineNumber, std::string("вариант ") + letter + " повторяется");
            }
            letters += letter;
            question.answers.push_back({HtmlEscape(TrimmedText(line.substr(2))), 0});
            continue;
        }
        if (!letters.empty()) {
            return fail(lineNumber,
                        "строка не вариант ответа («A. текст») и не «ANSWER: A»: у "
                        "вопроса в строке " +
                            std::to_string(question.line) + " нет ответа?");
        }
        if (question.line == 0) {
            if (letter != 0) return fail(lineNumber, "вариант ответа без вопроса");
            question.line = lineNumber;
            question.text = HtmlEscape(line);
        } else {
            question.text += "<br>\n" + HtmlEscape(line);
        }
    }
    if (question.line != 0) {
        return fail(question.line, "у вопроса нет строки «ANSWER: буква» после вариантов");
    }
    return reading;
}

}  // namespace ardo
