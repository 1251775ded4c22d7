#include "tests/support/SixKindsTest.h"

namespace ardo::testing {

namespace {

std::string Division(int number) {
    std::string text =
        "<division inquire=\"" + std::to_string(kSixKindsQuestionsPerDivision) + "\">\n";
    for (int q = 1; q <= kSixKindsQuestionsPerDivision; ++q) {
        const std::string n = std::to_string(number * 100 + q);
        switch (q % 6) {
            case 0:
                text += "<question>Сколько будет √" + n + "²?\n<answer score=\"1\">" + n +
                        "<answer score=\"0\">0<answer score=\"0\">1\n";
                break;
            case 1:
                text += "<question type=\"checkbox\">Какие числа ≤ " + n +
                        "?\n<answer score=\"1\">1<answer score=\"1\">2<answer score=\"0\">" + n +
                        "0\n";
                break;
            case 2:
                text += "<question type=\"text\">Столица Франции (" + n +
                        ")?\n<answer score=\"1\">Париж<answer score=\"1\">Paris\n";
                break;
            case 3:
                text += "<question type=\"number\">π ≈ ? (" + n +
                        ")\n<answer score=\"1\" tolerance=\"0,01\">3,14\n";
                break;
            case 4:
                text += "<question type=\"order\">По порядку (" + n +
                        "):\n<answer score=\"1\">один<answer score=\"1\">два"
                        "<answer score=\"1\">три<answer score=\"1\">четыре\n";
                break;
            default:
                text += "<question type=\"match\">Пары (" + n +
                        "):\n<answer score=\"1\" match=\"Рим\">Италия"
                        "<answer score=\"1\" match=\"Мадрид\">Испания<answer match=\"Лиссабон\">\n";
                break;
        }
    }
    return text + "</division>\n";
}

}  // namespace

std::string SixKindsTest(int divisions) {
    std::string text =
        "<html><head><meta charset=\"utf-8\"><title>Предпросмотр</title></head>\n"
        "<mark>2</mark><mark score=\"50%\">3</mark><mark score=\"80%\">5</mark>\n<body>\n";
    for (int d = 0; d < divisions; ++d) text += Division(d);
    return text + "</body></html>\n";
}

}  // namespace ardo::testing
