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
#include "tests/support/SixKindsTest.h"

namespace {

constexpr std::time_t kFixedTime = 1741953600;  // every run draws the same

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
    const std::string text = ardo::testing::SixKindsTest(divisions);
    for (auto _ : state) benchmark::DoNotOptimize(WritePreview(text, divisions / 2));
}

void BM_SittingPage(benchmark::State& state) {
    ardo::Clock::SetFixedTime(kFixedTime);
    const std::string text = ardo::testing::SixKindsTest(1);
    for (auto _ : state) benchmark::DoNotOptimize(WriteSittingPage(text));
}

}  // namespace

BENCHMARK(BM_PreviewDivision)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SittingPage)->Unit(benchmark::kMillisecond);
