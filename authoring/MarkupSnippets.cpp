#include "authoring/MarkupSnippets.h"

#include "documents/CountDownScript.h"
#include "text/Cp1251.h"

namespace ardo {

namespace {

constexpr std::string_view kTestHead =
    "<html>\n<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\n"
    "<TITLE>Новый тест</TITLE>\n"
    "<MARK score=\"85%\">5 (отлично)</MARK>\n"
    "<MARK score=\"65%\">4 (хорошо)</MARK>\n"
    "<MARK score=\"45%\">3 (удовлетворительно)</MARK>\n"
    "<MARK>2 (неудовлетворительно)</MARK>\n"
    "</head>\n<body>\n"
    "<h2><INSERT item=\"testname\"></h2>\n"
    "<p>Тестируемый: <b><INSERT item=\"username\"></b></p>\n"
    "<DIVISION inquire=\"1\">\n";
constexpr std::string_view kTestTail = "</DIVISION>\n</body>\n</html>\n";

}  // namespace

std::string QuestionSnippet(AnswerKind kind) {
    switch (kind) {
        case AnswerKind::Choices:
            return "<QUESTION type=\"checkbox\">\nТекст вопроса\n"
                   "<ANSWER score=\"1\">Верный ответ\n"
                   "<ANSWER score=\"1\">Ещё один верный ответ\n"
                   "<ANSWER score=\"-1\">Неверный ответ\n";
        case AnswerKind::Text:
            return "<QUESTION type=\"text\">\nТекст вопроса\n<ANSWER score=\"1\">ответ\n";
        case AnswerKind::Number:
            return "<QUESTION type=\"number\">\nТекст вопроса\n"
                   "<ANSWER score=\"1\" tolerance=\"0\">1\n";
        case AnswerKind::Order:
            return "<QUESTION type=\"order\">\nРасставьте по порядку\n"
                   "<ANSWER score=\"1\">Первый\n"
                   "<ANSWER score=\"1\">Второй\n"
                   "<ANSWER score=\"1\">Третий\n";
        case AnswerKind::Match:
            return "<QUESTION type=\"match\">\nСоедините пары\n"
                   "<ANSWER score=\"1\" match=\"Один\">1\n"
                   "<ANSWER score=\"1\" match=\"Два\">2\n";
        case AnswerKind::OneChoice:
            break;
    }
    return "<QUESTION>\nТекст вопроса\n"
           "<ANSWER score=\"1\">Верный ответ\n"
           "<ANSWER score=\"0\">Неверный ответ\n";
}

std::string CountDownClockUtf8() {
    return Cp1251ToUtf8(kCountDownClock) + "\n";
}

std::string CountDownScriptUtf8(int seconds) {
    return std::string(kCountDownStart) + std::to_string(seconds) + Cp1251ToUtf8(kCountDownScript);
}

std::string NewTestText(AnswerKind kind) {
    return std::string(kTestHead) + QuestionSnippet(kind) + std::string(kTestTail);
}

}  // namespace ardo
