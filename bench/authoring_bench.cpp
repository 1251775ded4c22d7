// Authoring: the checker on a test of 10,000 questions against a StartTest of the same test,
// the editor's findings after a typed character against the checker's own time on the
// file, and loading a test saved in UTF-8 against loading the same test in Windows-1251. The tests
// are Russian text, so that the two encodings differ in size as real tests do, with a few
// characters that Windows-1251 lacks.
//
// Targets: BM_CheckTest within 2 times BM_StartTestOfCheckedTest; BM_LoadTest/1/10000
// (UTF-8) within 2 times the page writing that follows a load (BM_StartTestOfCheckedTest
// less BM_LoadTest/0/10000). BM_EditorFindings (the outline read again and the text
// checked, for a test of 1,000 questions) well under a second, within 2 times
// BM_CheckEditedFile. Loading a Windows-1251 test is a read at the speed of memory;
// a UTF-8 one is converted character by character besides, at the speed of a table, so it
// is held to what the user waits for after it rather than to the bare read.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assessment/ActionDispatcher.h"
#include "assessment/Clock.h"
#include "authoring/GiftFormat.h"
#include "authoring/MoodleXmlFormat.h"
#include "authoring/TestChecker.h"
#include "authoring/TestOutline.h"
#include "authoring/TextCheck.h"
#include "documents/RequestProtocol.h"
#include "documents/TestSource.h"
#include "tests/support/SilentHost.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace {

constexpr int kQuestions = 10000;
// A test of the usual size, some tens of kilobytes.
constexpr int kUsualQuestions = 40;

const ardo::testing::TempFolder& Scratch() {
    static const ardo::testing::TempFolder folder;
    return folder;
}

// Odd questions have one answer, even ones several; every answer scored as the checker
// wants, so it walks the whole test and finds nothing.
std::string Utf8Test(int questions) {
    std::string text =
        "<html><head><title>Проверка скорости: √ и ≤</title></head>\n"
        "<mark score=\"0\">Плохо</mark><mark score=\"50%\">Хорошо</mark>\n<body>\n"
        "<log file=\"журнал.htm\">\n";
    text += "<division inquire=\"" + std::to_string(questions) + "\">\n";
    for (int question = 1; question <= questions; ++question) {
        const std::string number = std::to_string(question);
        if (question % 2 == 0) {
            text += "<question type=\"checkbox\">Какие из чисел чётные в задании " + number +
                    "?\n<answer score=\"1\">два<answer score=\"-1\">три<answer "
                    "score=\"1\">четыре\n";
        } else {
            text += "<question>Чему равен квадратный корень √" + number +
                    "?\n<answer score=\"1\">примерно столько<answer score=\"0\">не знаю<answer "
                    "score=\"0\">ровно ноль\n";
        }
    }
    return text + "</division>\n</body></html>\n";
}

// The test of that many questions in the scratch folder, written on first use: as saved in
// UTF-8, or in Windows-1251 with the references a UTF-8 test becomes for "√" and "≤".
std::string TestPath(bool utf8, int questions = kQuestions) {
    const std::string path =
        Scratch().File((utf8 ? "utf8-" : "cp1251-") + std::to_string(questions) + ".q");
    if (std::filesystem::exists(path)) return path;
    ardo::TestSource converted;
    converted.LoadMarkup(Utf8Test(questions));
    const std::string_view text = converted.Text();
    ardo::testing::WriteBytes(
        path, utf8 ? Utf8Test(questions) : std::string(text.substr(0, text.size() - 2)));
    return path;
}

void BM_CheckTest(benchmark::State& state) {
    const std::string path = TestPath(false);
    for (auto _ : state) {
        const ardo::Findings findings = ardo::TestChecker().CheckFile(path);
        if (!findings.empty()) state.SkipWithError(findings.front().message.c_str());
    }
}

void BM_StartTestOfCheckedTest(benchmark::State& state) {
    ardo::Clock::SetFixedTime(1741953600);
    const std::string query = "action=StartTest&file=" + TestPath(false) + "&name=Bench";
    ardo::testing::SilentHost host;
    ardo::ActionDispatcher dispatcher(host, "/usr/bin/ardo");
    for (auto _ : state) {
        bool cancel = false;
        dispatcher.BeforeNavigate2(std::string(ardo::kSentinelUrl) + "?" + query, cancel);
    }
}

void BM_LoadTest(benchmark::State& state) {
    const bool utf8 = state.range(0) == 1;
    const int questions = static_cast<int>(state.range(1));
    state.SetLabel(utf8 ? "utf8" : "windows1251");
    const std::string path = TestPath(utf8, questions);
    std::size_t size = 0;
    for (auto _ : state) {
        ardo::TestSource source;
        if (!source.Open(path)) state.SkipWithError("the test does not load");
        size = source.Text().size();
        benchmark::DoNotOptimize(size);
    }
    // Both hold the same markup.
    ardo::TestSource other;
    other.Open(TestPath(!utf8, questions));
    if (other.Text().size() != size) state.SkipWithError("the two tests load differently");
}

constexpr int kEditedQuestions = 1000;

// What the editor does after each typed character: the outline read again from the text,
// and the text checked as its file would be. Each round types one more letter into a
// question in the middle of the test.
void BM_EditorFindings(benchmark::State& state) {
    std::string text = Utf8Test(kEditedQuestions);
    const std::string path = TestPath(false, kEditedQuestions);
    std::size_t typedAt = text.find("задании " + std::to_string(kEditedQuestions / 2));
    for (auto _ : state) {
        text.insert(typedAt++, "ы");
        ++typedAt;  // past the letter's second byte
        const ardo::TestOutline outline = ardo::ReadOutline(text);
        const std::vector<ardo::TextFinding> findings = ardo::CheckText(text, path);
        if (outline.divisions.empty() || !findings.empty()) {
            state.SkipWithError("the edited test does not read clean");
        }
        benchmark::DoNotOptimize(outline.divisions.data());
    }
}

// The checker's own time on the same test's file.
void BM_CheckEditedFile(benchmark::State& state) {
    const std::string path = TestPath(false, kEditedQuestions);
    for (auto _ : state) {
        const ardo::Findings findings = ardo::TestChecker().CheckFile(path);
        if (!findings.empty()) state.SkipWithError(findings.front().message.c_str());
    }
}

// A bank of that many one-choice questions in GIFT, with a title, a weight and feedback.
std::string GiftBank(int questions) {
    std::string text = "$CATEGORY: Скорость\n\n";
    for (int question = 1; question <= questions; ++question) {
        const std::string number = std::to_string(question);
        text += "::Вопрос " + number + ":: Сколько будет " + number +
                " + 1? {\n=" + std::to_string(question + 1) + " # верно\n~%50%" + number +
                " # почти\n~ноль\n}\n\n";
    }
    return text;
}

// The same bank in Moodle XML.
std::string MoodleXmlBank(int questions) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
    for (int question = 1; question <= questions; ++question) {
        const std::string number = std::to_string(question);
        text += "<question type=\"multichoice\"><name><text>Вопрос " + number +
                "</text></name><questiontext format=\"html\"><text>Сколько будет " + number +
                " + 1?</text></questiontext><single>true</single>"
                "<answer fraction=\"100\"><text>" +
                std::to_string(question + 1) +
                "</text><feedback><text>верно</text></feedback></answer>"
                "<answer fraction=\"50\"><text>" +
                number + "</text></answer><answer fraction=\"0\"><text>ноль</text></answer>" +
                "</question>\n";
    }
    return text + "</quiz>\n";
}

std::size_t QuestionCount(const ardo::QuizReading& reading) {
    std::size_t count = 0;
    for (const ardo::QuizCategory& category : reading.quiz.categories) {
        count += category.questions.size();
    }
    return count;
}

// Import of banks of 1,000, 10,000 and 100,000 questions. Target: the time per question at
// 100,000 within 1.5 times that at 1,000, so that no step of the import grows faster than
// the bank.
void BM_ImportGift(benchmark::State& state) {
    const int questions = static_cast<int>(state.range(0));
    const std::string bank = GiftBank(questions);
    for (auto _ : state) {
        const ardo::QuizReading reading = ardo::GiftFormat::Read(bank);
        if (QuestionCount(reading) != static_cast<std::size_t>(questions)) {
            state.SkipWithError("questions lost");
        }
        benchmark::DoNotOptimize(reading.quiz.categories.data());
    }
    state.counters["per_question"] = benchmark::Counter(
        questions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ImportMoodleXml(benchmark::State& state) {
    const int questions = static_cast<int>(state.range(0));
    const std::string bank = MoodleXmlBank(questions);
    for (auto _ : state) {
        const ardo::QuizReading reading = ardo::MoodleXmlFormat::Read(bank);
        if (QuestionCount(reading) != static_cast<std::size_t>(questions)) {
            state.SkipWithError("questions lost");
        }
        benchmark::DoNotOptimize(reading.quiz.categories.data());
    }
    state.counters["per_question"] = benchmark::Counter(
        questions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ImportGift)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMoodleXml)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorFindings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckEditedFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartTestOfCheckedTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTest)
    ->Args({0, kUsualQuestions})
    ->Args({1, kUsualQuestions})
    ->Args({0, kQuestions})
    ->Args({1, kQuestions})
    ->Unit(benchmark::kMicrosecond);
