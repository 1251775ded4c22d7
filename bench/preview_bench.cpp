// The editor's preview: the page of one division of 50 questions, every question shown,
// written from the editor's UTF-8 text (the load that turns it into the program's text
// included), in a test of that division alone and in a test of 20 such divisions (1,000
// questions, the preview of the eleventh), against the pupil's page of the same division
// written from the same text with all 50 questions drawn.
//
// Targets: BM_PreviewDivision/20 under 200 ms; BM_PreviewDivision/1 within 1.2 times
// BM_SittingPage.

#include <benchmark/benchmark.h>

#include <ctime>
#include <sstream>
#include <string>

#include "assessment/Clock.h"
#include "assessment/PreviewPage.h"
#include "assessment/TestPageWriter.h"
#include "documents/TestSource.h"

namespace {

constexpr std::time_t kFixedTime = 1741953600;  // every run draws the same
constexpr int kQuestionsPerDivision = 50;

// One division of 50 questions of the six kinds in turn, in the UTF-8 a teacher on Linux
// writes, with a sign Windows-1251 lacks in each question.
std::string Division(int number) {
    std::string text = "<division inquire=\"" + std::to_string(kQuestionsPerDivision) + "\">\n";
    for (int q = 1; q <= kQuestionsPerDivision; ++q) {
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

std::string Test(int divisions) {
    std::string text =
        "<html><head><meta charset=\"utf-8\"><title>Предпросмотр</title></head>\n"
        "<mark>2</mark><mark score=\"50%\">3</mark><mark score=\"80%\">5</mark>\n<body>\n";
    for (int d = 0; d < divisions; ++d) text += Division(d);
    return text + "</body></html>\n";
}

std::size_t WritePreview(const std::string& text, int division) {
    return ardo::PreviewPage(text, "/home/teacher/tests", "/usr/bin/ardo", {division, -1}).size();
}

std::size_t WriteSittingPage(const std::string& text) {
    ardo::TestSource source;
    source.LoadMarkup(text);
    ardo::TestPageWriter writer(source, "/usr/bin/ardo");
    std::ostringstream page;
    writer.WriteTestPage(page, "name=Bench&file=/t/a.q");
    return page.str().size();
}

void BM_PreviewDivision(benchmark::State& state) {
    ardo::Clock::SetFixedTime(kFixedTime);
    const int divisions = static_cast<int>(state.range(0));
    const std::string text = Test(divisions);
    for (auto _ : state) benchmark::DoNotOptimize(WritePreview(text, divisions / 2));
}

void BM_SittingPage(benchmark::State& state) {
    ardo::Clock::SetFixedTime(kFixedTime);
    const std::string text = Test(1);
    for (auto _ : state) benchmark::DoNotOptimize(WriteSittingPage(text));
}

}  // namespace

BENCHMARK(BM_PreviewDivision)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SittingPage)->Unit(benchmark::kMillisecond);
