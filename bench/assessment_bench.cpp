// Assessment: the StartTest and Ready requests through the dispatcher for generated tests of
// 1,000, 10,000 and 100,000 questions, all asked and all answered, and one journal record
// appended to journals of 10, 1,000, 10,000 and 100,000 records. Below 1,000 questions the
// fixed costs of a request (opening the test, writing the page file) hide how the cost
// grows.
//
// BM_ScoreMixedTypes scores a submission of every question type in turn (one choice,
// several choices, a typed text with a wildcard answer, a number with a tolerance, an
// order, a match), all answered right, with the scoring step alone.
//
// Targets: per_question of the 100,000-question runs within 1.1 times that of the
// 1,000-question runs, for BM_ScoreMixedTypes too; BM_AppendJournalRecord/100000 within
// 1.5 times BM_AppendJournalRecord/10; the three requests on a 1 MB file made to be slow to
// scan ("<ANSWER" and a million "<") within 1.2 times those on an ordinary 1 MB test.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "assessment/ActionDispatcher.h"
#include "assessment/Clock.h"
#include "assessment/Journal.h"
#include "assessment/Scoring.h"
#include "assessment/SubmittedFields.h"
#include "assessment/TypedAnswer.h"
#include "documents/RequestProtocol.h"
#include "documents/TestSource.h"
#include "tests/support/ScoreQuery.h"
#include "tests/support/SilentHost.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace {

namespace fs = std::filesystem;
using ardo::operator""_cp1251;

// 2025-03-14 12:00:00 UTC, so that every run draws and dates the same.
constexpr std::time_t kFixedTime = 1741953600;
constexpr std::string_view kClosing = "</body></html>";

using ardo::testing::ReadBytes;
using ardo::testing::SilentHost;
using ardo::testing::WriteBytes;

// A folder of its own under the system's temporary directory for the whole run.
const ardo::testing::TempFolder& Scratch() {
    static const ardo::testing::TempFolder folder;
    return folder;
}

// Odd questions are radio questions worth 1, even ones check boxes worth 2 (answers 1 and
// 3); one division asks them all.
bool IsCheckbox(int question) {
    return question % 2 == 0;
}

int MaximumScore(int count) {
    int total = 0;
    for (int question = 1; question <= count; ++question) total += IsCheckbox(question) ? 2 : 1;
    return total;
}

std::string GeneratedTest(int count) {
    std::string text =
        "<html><head><title>Bench</title></head>\r\n"
        "<mark>Poor</mark><mark score=\"50%\">Good</mark>\r\n<body>\r\n";
    text += "<division inquire=\"" + std::to_string(count) + "\">\r\n";
    for (int question = 1; question <= count; ++question) {
        const std::string number = std::to_string(question);
        if (IsCheckbox(question)) {
            text += "<question type=\"checkbox\">Which of these are even in round " + number +
                    "?\r\n<answer score=\"1\">2<answer score=\"0\">3<answer score=\"1\">4\r\n";
        } else {
            text += "<question>What is " + number + " + 1?\r\n<answer score=\"1\">" +
                    std::to_string(question + 1) + "<answer score=\"0\">" + number +
                    "<answer score=\"0\">0\r\n";
        }
    }
    return text + "</division>\r\n</body></html>\r\n";
}

// The test of count questions in the scratch folder, written on first use.
std::string TestPath(int count) {
    const std::string path = Scratch().File("test" + std::to_string(count) + ".q");
    if (!fs::exists(path)) WriteBytes(path, GeneratedTest(count));
    return path;
}

// The answers as the test page sends them: every question asked in the test's order, each
// answered right.
std::string ReadyQuery(const std::string& testPath, int count) {
    std::string query = "file=" + testPath + "&name=Bench";
    for (int k = 1; k <= count; ++k) {
        const std::string number = std::to_string(k);
        query += "&" + number + "=" + number;
        query += IsCheckbox(k) ? "&Q" + number + "A1=1&Q" + number + "A3=1" : "&Q" + number + "=1";
    }
    return query + "&action=Ready";
}

void Request(ardo::ActionDispatcher& dispatcher, const std::string& query) {
    bool cancel = false;
    dispatcher.BeforeNavigate2(std::string(ardo::kSentinelUrl) + "?" + query, cancel);
}

void CountPerQuestion(benchmark::State& state, int count) {
    state.counters["per_question"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StartTest(benchmark::State& state) {
    ardo::Clock::SetFixedTime(kFixedTime);
    const int count = static_cast<int>(state.range(0));
    const std::string testPath = TestPath(count);
    const std::string query = "action=StartTest&file=" + testPath + "&name=Bench";
    SilentHost host;
    ardo::ActionDispatcher dispatcher(host, "/usr/bin/ardo");
    for (auto _ : state) Request(dispatcher, query);

    // Every question made it onto the page, the last one under its own number.
    const std::string lastKey =
        "name=\"" + std::to_string(count) + "\" value=\"" + std::to_string(count) + "\"";
    if (ReadBytes(ardo::PageFilePath(testPath)).find(lastKey) == std::string::npos) {
        state.SkipWithError("the test page does not ask every question");
    }
    CountPerQuestion(state, count);
}

void BM_Ready(benchmark::State& state) {
    ardo::Clock::SetFixedTime(kFixedTime);
    const int count = static_cast<int>(state.range(0));
    const std::string testPath = TestPath(count);
    const std::string query = ReadyQuery(testPath, count);
    SilentHost host;
    ardo::ActionDispatcher dispatcher(host, "/usr/bin/ardo");
    const std::string pagePath = ardo::PageFilePath(testPath);
    for (auto _ : state) {
        // As StartTest leaves it: the test's page is out and its answers may come back.
        dispatcher.State().testRunning = true;
        dispatcher.State().pagePath = pagePath;
        Request(dispatcher, query);
    }

    // All answers right: the full score and no errors.
    const std::string page = ReadBytes(ardo::PageFilePath(testPath));
    const std::string maximum = std::string("Максимально возможное число баллов<TD>"_cp1251) +
                                std::to_string(MaximumScore(count));
    if (page.find(maximum) == std::string::npos ||
        page.find("Ошибок не обнаружено"_cp1251) == std::string::npos) {
        state.SkipWithError("the result page does not score every answer");
    }
    CountPerQuestion(state, count);
}

// A test of count questions of the six types in turn, and the query of a page that
// answered every one right (the order and match slots in the test's own order, which the
// scoring finds by token like any other).
std::pair<std::string, std::string> MixedTest(int count) {
    std::string text = "<html><head><title>Mixed</title></head><body><division inquire=\"" +
                       std::to_string(count) + "\">";
    std::string query = "file=mixed.q&name=Bench";
    for (int k = 1; k <= count; ++k) {
        const std::string n = std::to_string(k);
        query += "&" + n + "=" + n;
        switch (k % 6) {
            case 0:
                text += "<question>R" + n + "<answer score=\"0\">a<answer score=\"1\">b";
                query += "&Q" + n + "=2";
                break;
            case 1:
                text += "<question type=\"checkbox\">C" + n +
                        "<answer score=\"1\">a<answer score=\"0\">b<answer score=\"1\">c";
                query += "&Q" + n + "A1=1&Q" + n + "A3=1";
                break;
            case 2:
                text += "<question type=\"text\">T" + n +
                        "<answer score=\"1\">Paris<answer score=\"2\">Par*s " + n;
                query += "&Q" + n + "T=pariss+" + n;
                break;
            case 3:
                text += "<question type=\"number\">N" + n +
                        "<answer score=\"2\" tolerance=\"0,5\">" + n + ",25";
                query += "&Q" + n + "T=" + n + ".5";
                break;
            case 4:
                text += "<question type=\"order\">O" + n +
                        "<answer score=\"1\">x<answer score=\"1\">y<answer score=\"1\">z";
                for (const char* answer : {"x", "y", "z"}) {
                    const int s = answer[0] - 'x' + 1;
                    query += "&Q" + n + "I" + std::to_string(s) + "=" + ardo::AnswerToken(answer) +
                             "&Q" + n + "P" + std::to_string(s) + "=" + std::to_string(s);
                }
                break;
            default:
                text += "<question type=\"match\">M" + n +
                        "<answer score=\"1\" match=\"1\">a<answer score=\"1\" match=\"2\">b"
                        "<answer match=\"3\">";
                query += "&Q" + n + "I1=" + ardo::AnswerToken("a") + "&Q" + n +
                         "M1=" + ardo::AnswerToken("1") + "&Q" + n +
                         "I2=" + ardo::AnswerToken("b") + "&Q" + n + "M2=" + ardo::AnswerToken("2");
                break;
        }
    }
    text += "</division></body></html>";
    return {text, query};
}

void BM_ScoreMixedTypes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto [text, query] = MixedTest(count);
    ardo::TestSource source;
    source.LoadMarkup(text);
    const ardo::SubmittedFields fields(query);
    const ardo::Scoring scoring(source);
    ardo::ScoredResult result;
    for (auto _ : state) {
        result = scoring.Score(fields);
        benchmark::ClobberMemory();
    }
    if (result.achieved != result.maximum || result.maximum == 0) {
        state.SkipWithError("the submission does not score every answer right");
    }
    CountPerQuestion(state, count);
}

BENCHMARK(BM_ScoreMixedTypes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// per_question divides the CPU time, which holds the kernel's share of writing the page
// file; the real time also holds waits for the disk, which vary with the machine's load.
BENCHMARK(BM_StartTest)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ready)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A megabyte of "<ANSWER" and "<": every "<" was once a search to the end of the text.
std::string HostileTest() {
    constexpr std::size_t kSize = 1 << 20;
    return "<html><head><title>Hostile</title></head><body><ANSWER" + std::string(kSize - 54, '<');
}

// StartTest, Ready and GetList for a test of about a megabyte.
void BM_MegabyteTest(benchmark::State& state, bool hostile) {
    ardo::Clock::SetFixedTime(kFixedTime);
    constexpr int kOrdinaryQuestions = 9000;  // some 1.02 MB
    const std::string testPath =
        hostile ? Scratch().File("hostile.q") : TestPath(kOrdinaryQuestions);
    if (hostile && !fs::exists(testPath)) WriteBytes(testPath, HostileTest());
    const std::string ready = hostile ? "file=" + testPath + "&name=Bench&action=Ready"
                                      : ReadyQuery(testPath, kOrdinaryQuestions);
    SilentHost host;
    ardo::ActionDispatcher dispatcher(host, "/usr/bin/ardo");
    for (auto _ : state) {
        Request(dispatcher, "action=StartTest&file=" + testPath + "&name=Bench");
        dispatcher.State().testRunning = true;
        dispatcher.State().pagePath = ardo::PageFilePath(testPath);
        Request(dispatcher, ready);
        Request(dispatcher, "action=GetList&file=" + testPath);
    }
    state.counters["per_file"] = benchmark::Counter(
        1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_MegabyteTest, Ordinary, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MegabyteTest, Hostile, true)->Unit(benchmark::kMillisecond);

// A journal of the given number of records, as that many Ready requests would leave it.
std::string PreparedJournal(const std::string& record, int records) {
    const std::string_view skeleton = ardo::Journal::Skeleton();
    const std::string_view body(record.data(), record.size() - kClosing.size());
    std::string journal(skeleton.substr(0, skeleton.size() - kClosing.size()));
    journal.reserve(journal.size() + body.size() * static_cast<std::size_t>(records) +
                    kClosing.size());
    for (int i = 0; i < records; ++i) journal += body;
    return journal += kClosing;
}

void BM_AppendJournalRecord(benchmark::State& state) {
    ardo::Clock::SetFixedTime(kFixedTime);
    const int records = static_cast<int>(state.range(0));
    const std::string journalName = "journal" + std::to_string(records) + ".htm";
    const std::string journalPath = Scratch().File(journalName);
    ardo::TestSource source;
    source.LoadMarkup("<html><head><title>Journal</title></head><body><log file=\"" + journalName +
                      "\"><division><question>1+1?<answer score=\"1\">2<answer "
                      "score=\"0\">3</division></body></html>");
    const std::string query =
        "file=" + Scratch().File("test.q") + "&log=" + journalName + "&name=Bench&1=1&Q1=1";

    const std::string journal = PreparedJournal(
        ardo::Journal::JournalRecord(source, ardo::testing::ScoreQuery(source, query)), records);
    WriteBytes(journalPath, journal);
    const auto openSize = static_cast<std::uintmax_t>(journal.size() - kClosing.size());

    for (auto _ : state) {
        // Scored in the loop, as each Ready request scores before its record is written.
        if (ardo::Journal::AppendJournalRecord(source, ardo::testing::ScoreQuery(source, query)) !=
            ardo::Journal::Outcome::Written) {
            state.SkipWithError("the record was not written");
            break;
        }
        // Back to the prepared journal, so that every record meets the same file.
        state.PauseTiming();
        fs::resize_file(journalPath, openSize);
        std::ofstream(journalPath, std::ios::binary | std::ios::app) << kClosing;
        state.ResumeTiming();
    }
    if (fs::file_size(journalPath) != journal.size()) {
        state.SkipWithError("the journal did not return to its prepared size");
    }
    fs::remove(journalPath);
}

BENCHMARK(BM_AppendJournalRecord)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
