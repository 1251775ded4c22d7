// The editor's preview in the real engine: one edit of a question's text in a test of 20
// divisions of 50 questions (1,000), and the preview of its division written and loaded
// again, from the edit (past the pause that waits for the typing to stop) to the engine's
// end of loading; the page writing alone is preview_bench's BM_PreviewDivision/20. The
// engine runs headless unless QT_QPA_PLATFORM says otherwise.
//
// Target: BM_PreviewRedraw under 200 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <string>

#include "shell/TestingApp.h"
#include "shell/authoring/EditorPreview.h"
#include "tests/support/SixKindsTest.h"
#include "tests/support/TempFolder.h"

namespace {

// Runs the event loop until done is set, at most a minute.
void RunUntil(const bool& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done) loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_PreviewRedraw(benchmark::State& state) {
    const ardo::testing::TempFolder folder;
    const std::string testPath = folder.File("test.q");
    std::string text = ardo::testing::SixKindsTest(20);
    const std::size_t edited = text.find("Столица Франции (1002)");
    ardo::EditorPreview preview;
    preview.resize(800, 600);
    preview.show();
    bool drawn = false;
    QObject::connect(&preview, &ardo::EditorPreview::Redrawn, [&] { drawn = true; });
    preview.Show(text, testPath, 10, -1);
    preview.Redraw();
    RunUntil(drawn);
    int n = 0;
    for (auto _ : state) {
        // A character typed into a question of the division shown.
        text[edited + std::string("Столица Франции (").size() + 3] =
            static_cast<char>('0' + n++ % 10);
        drawn = false;
        preview.Show(text, testPath, 10, -1);
        preview.Redraw();
        RunUntil(drawn);
    }
    if (!drawn) state.SkipWithError("the preview did not load");
}
BENCHMARK(BM_PreviewRedraw)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ardo::TestingApp::PrepareProcess();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
