// Results: reading a results file of 100,000 rows back and computing the summary and the
// item analysis of every test in it, against a raw read of the same file's bytes; and one
// row appended to results files of 10, 1,000, 10,000 and 100,000 rows.
//
// Targets: BM_ReadAndAnalyse within 3 times BM_RawRead; BM_AppendRow/100000 within 1.2
// times BM_AppendRow/10. BM_RawRead opens the file, reads it whole in one sized read(2) into
// a buffer of its size and closes it. BM_ReadAndAnalyse is the pass of the summary command:
// the file is read in pieces of a megabyte into one buffer, the rows in place, and only
// their figures kept. BM_ReadEvents and BM_ReadEventsAndAnalyse make an event of every row,
// as the results window does, for comparison.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "results/Csv.h"
#include "results/EventStamp.h"
#include "results/ResultAnalysis.h"
#include "results/ResultServer.h"
#include "results/ResultSpool.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "results/ServerUpload.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ResultSamples.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace {

using namespace ardo;

constexpr int kRows = 100000;
constexpr int kTests = 5;
constexpr int kQuestions = 10;

const testing::TempFolder& Scratch() {
    static const testing::TempFolder folder;
    return folder;
}

ResultEvent Result(int row) {
    return test::ClassResult(row, kTests, kQuestions);
}

// A results file of that many rows, made once per size.
std::string ResultsFileOf(int rows) {
    const std::string path = Scratch().File("results-" + std::to_string(rows) + ".csv");
    if (!testing::FileExists(path)) {
        std::string bytes = ResultsFile::FileHead();
        for (int row = 0; row < rows; ++row) bytes += ResultsFile::Row(Result(row));
        testing::WriteBytes(path, bytes);
    }
    return path;
}

void BM_RawRead(benchmark::State& state) {
    const std::string path = ResultsFileOf(kRows);
    for (auto _ : state) {
        const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (file < 0 || fstat(file, &status) != 0) state.SkipWithError("no file");
        const auto size = static_cast<std::size_t>(status.st_size);
        const auto bytes = std::make_unique_for_overwrite<char[]>(size);
        if (read(file, bytes.get(), size) != static_cast<ssize_t>(size)) {
            state.SkipWithError("short read");
        }
        close(file);
        benchmark::DoNotOptimize(bytes.get());
    }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void BM_ReadAndAnalyse(benchmark::State& state) {
    const std::string path = ResultsFileOf(kRows);
    for (auto _ : state) {
        ResultAnalysis analysis;
        std::vector<std::string> problems;
        ResultsReader::ReadFileRows(path, problems, [&analysis](const ResultsReader::Row& row) {
            analysis.Add(row.testTitle, row.testFile, row.percent, row.mark, row.questions);
        });
        const auto tests = analysis.Tests();
        if (!problems.empty() || tests.size() != kTests || tests[0].summary.count != kRows / kTests)
            state.SkipWithError("bad read");
        benchmark::DoNotOptimize(tests.data());
    }
}
BENCHMARK(BM_ReadAndAnalyse)->Unit(benchmark::kMillisecond);

void BM_ReadEvents(benchmark::State& state) {
    const std::string path = ResultsFileOf(kRows);
    for (auto _ : state) {
        ResultsReader::Report report;
        ResultsReader::ReadFile(path, report);
        benchmark::DoNotOptimize(report.events.data());
    }
}
BENCHMARK(BM_ReadEvents)->Unit(benchmark::kMillisecond);

void BM_ReadEventsAndAnalyse(benchmark::State& state) {
    const std::string path = ResultsFileOf(kRows);
    for (auto _ : state) {
        ResultsReader::Report report;
        ResultsReader::ReadFile(path, report);
        const auto tests = ResultAnalysis::AnalyseTests(report.events);
        if (report.events.size() != kRows || tests.size() != kTests)
            state.SkipWithError("bad read");
        benchmark::DoNotOptimize(tests.data());
    }
}
BENCHMARK(BM_ReadEventsAndAnalyse)->Unit(benchmark::kMillisecond);

void BM_AppendRow(benchmark::State& state) {
    const std::string path = ResultsFileOf(static_cast<int>(state.range(0)));
    const std::string row = ResultsFile::Row(Result(1));
    std::string error;
    for (auto _ : state) {
        if (!ResultsFile::AppendRow(path, row, error)) state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_AppendRow)->Arg(10)->Arg(1000)->Arg(10000)->Arg(kRows)->Unit(benchmark::kMicrosecond);

// The push: spooled events handed to a private PostgreSQL server, against psql's \copy of
// the same rows into the same tables (the server's own bulk load, with the start of psql).
// Both start from empty tables; the spool is filled again before each push, untimed.
// Target: BM_PushSpool/10000 within 2 times BM_CopyRowsWithPsql/10000, and the time per
// event at 100,000 within 1.5 times that at 1,000.

test::PostgresServer& Server() {
    static test::PostgresServer server;
    static const bool ready =
        server.Error().empty() && ResultServer(server.ConnectionString()).CreateSchema();
    if (!ready) std::abort();
    return server;
}

bool EmptyTables() {
    return Server().Query("TRUNCATE result_questions, result_events; SELECT 1") == "1";
}

// Spool files are written with fsync, which a memory file system does at once: the events
// are kept there once per size and copied into the spool before each push.
const std::string& SpoolTemplate(int events) {
    static std::map<int, std::string> folders;
    static const std::unique_ptr<testing::TempFolder> memory = [] {
        if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
        auto folder = std::make_unique<testing::TempFolder>();
        unsetenv("TMPDIR");
        return folder;
    }();
    std::string& folder = folders[events];
    if (folder.empty()) {
        folder = memory->File(std::to_string(events) + "/ardo/spool");
        ResultSpool spool(folder);
        std::string error;
        for (int row = 0; row < events; ++row) {
            const ResultEvent event = Result(row);
            if (!spool.Keep(
                    {event.id, ResultsFile::Row(event), "", {{SpoolDestination::Kind::Server, ""}}},
                    error)) {
                std::abort();
            }
        }
    }
    return folder;
}

void BM_PushSpool(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    const std::string& source = SpoolTemplate(events);
    const std::string folder = Scratch().File("push/ardo/spool");
    ResultServer server(Server().ConnectionString());
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy(source, folder);
        // On the disk, as the spool's own files are once written.
        sync();
        if (!EmptyTables()) state.SkipWithError("tables not emptied");
        state.ResumeTiming();
        ResultSpool spool(folder);
        const ServerUpload::Report report = ServerUpload::Push(spool, server);
        if (report.sent != events) state.SkipWithError("not every event sent");
    }
    state.counters["per_row"] = benchmark::Counter(
        static_cast<double>(events),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PushSpool)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The events' rows and their questions' rows as CSV files in the tables' columns.
// The ticked answers of a plain list of answer numbers as an integer array, "{1,3}", as
// the push stores them; an empty cell (NULL) for any other answers.
std::string TickedCell(const std::string& answers) {
    std::string numbers;
    for (const char c : answers) {
        if (c == ' ') continue;
        if (c != ',' && (c < '0' || c > '9')) return "";
        numbers += c;
    }
    return '"' + ('{' + numbers + '}') + '"';
}

std::string CopyScript(int events) {
    const std::string eventsFile = Scratch().File("copy-events-" + std::to_string(events));
    const std::string questionsFile = Scratch().File("copy-questions-" + std::to_string(events));
    if (!testing::FileExists(eventsFile)) {
        std::string eventRows;
        std::string questionRows;
        for (int row = 0; row < events; ++row) {
            const ResultEvent event = Result(row);
            for (const std::string& field :
                 {event.id, event.time, event.time, std::string(KindText(event.kind)),
                  event.testTitle, event.testFile, event.name, event.computer,
                  std::to_string(event.points), std::to_string(event.maxPoints),
                  std::to_string(event.percent), event.mark, std::to_string(event.awayCount)}) {
                eventRows += CsvField(field, ',') + ',';
            }
            eventRows += std::to_string(event.awaySeconds) + '\n';
            for (std::size_t q = 0; q < event.questions.size(); ++q) {
                const QuestionOutcome& question = event.questions[q];
                questionRows +=
                    event.id + ',' + std::to_string(q + 1) + ',' + std::to_string(question.number) +
                    ',' + std::to_string(question.points) + ',' +
                    std::to_string(question.maxPoints) + ',' + CsvField(question.answers, ',') +
                    ',' + TickedCell(question.answers) + '\n';
            }
        }
        testing::WriteBytes(eventsFile, eventRows);
        testing::WriteBytes(questionsFile, questionRows);
    }
    return "\\copy result_events (id, event_time, local_time, kind, test_title, test_file,"
           " name, computer, points, max_points, percent, mark, away_count, away_seconds)"
           " FROM '" +
           eventsFile +
           "' CSV\n"
           "\\copy result_questions (event_id, position, number, points, max_points, answers,"
           " ticked) FROM '" +
           questionsFile + "' CSV\n";
}

void BM_CopyRowsWithPsql(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    const std::string script =
        Scratch().Write("copy-" + std::to_string(events) + ".sql", CopyScript(events));
    const std::string command =
        "psql -X -q -v ON_ERROR_STOP=1 '" + Server().ConnectionString() + "' -f '" + script + "'";
    for (auto _ : state) {
        state.PauseTiming();
        if (!EmptyTables()) state.SkipWithError("tables not emptied");
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("psql failed");
    }
    state.counters["per_row"] = benchmark::Counter(
        static_cast<double>(events),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CopyRowsWithPsql)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
