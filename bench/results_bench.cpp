// Results: reading a results file of 100,000 rows back and computing the summary and the
// item analysis of every test in it, against a raw read of the same file's bytes; and one
// row appended to results files of 10 and of 100,000 rows.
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

#include <memory>
#include <string>

#include "results/EventStamp.h"
#include "results/ResultAnalysis.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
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

// A class's finished result: questions of one and two points, answers ticked in turn.
ResultEvent Result(int row) {
    ResultEvent event;
    event.id = NewEventId();
    event.time = "2026-03-14T09:05:00+03:00";
    event.kind = ResultEvent::Kind::Finished;
    event.testTitle = "Контрольная работа № " + std::to_string(row % kTests + 1);
    event.testFile = "/srv/school/tests/control-" + std::to_string(row % kTests + 1) + ".q";
    event.name = "Ученик " + std::to_string(row);
    event.computer = "class-7-" + std::to_string(row % 30);
    for (int q = 1; q <= kQuestions; ++q) {
        const int maximum = q % 2 + 1;
        const int points = (row + q) % 3 == 0 ? 0 : maximum;
        event.questions.push_back({q, points, maximum, std::to_string((row + q) % 4 + 1)});
        event.points += points;
        event.maxPoints += maximum;
    }
    event.percent = event.points * 100.0 / event.maxPoints;
    event.mark = event.percent >= 80 ? "5 (отлично)" : "4 (хорошо)";
    return event;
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
BENCHMARK(BM_AppendRow)->Arg(10)->Arg(kRows)->Unit(benchmark::kMicrosecond);

}  // namespace
