// The results window opened on one results file, as a teacher opens it: reports on standard
// output the milliseconds from the window's making to the file's rows shown
// ("loaded <ms>", with "rows <n>"), then leaves. scripts/bench runs it under GNU time for
// its peak memory and compares both with ardo-tool results summary of the same file.
//
//     results_window_probe FILE

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "shell/results/ResultsFilterModel.h"
#include "shell/results/ResultsWindow.h"
#include "shell/results/ServerUploader.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: results_window_probe FILE\n");
        return 2;
    }
    QTemporaryDir spool;
    ardo::ServerUploader uploader("", QFile::encodeName(spool.path()).toStdString());
    QElapsedTimer clock;
    clock.start();
    // No test folders: the only read that counts is the file's.
    ardo::ResultsWindow window({}, uploader);
    window.show();
    ardo::ResultsSource source;
    source.kind = ardo::ResultsSource::Kind::File;
    source.file = argv[1];
    window.SetSource(source);
    QObject::connect(&window, &ardo::ResultsWindow::Loaded, &window, [&] {
        if (window.Source().file != source.file || window.IsLoading()) return;
        // The rows are shown once the window has drawn them.
        QApplication::processEvents();
        std::printf("loaded %.3f\nrows %d\n", clock.nsecsElapsed() / 1e6,
                    window.Shown()->rowCount());
        std::fflush(stdout);
        QApplication::exit(0);
    });
    return QApplication::exec();
}
