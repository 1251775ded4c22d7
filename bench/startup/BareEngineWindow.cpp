// The least a program with a web engine window can do: one view, shown, loading one local
// page. It reports as startup_probe does, on standard output in nanoseconds of the
// monotonic clock: "shown" when its window is first exposed, "page" when the page given
// as the first argument has loaded.

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <QWindow>

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

void Report(const char* what) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%s %lld\n", what,
                static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
    std::fflush(stdout);
}

class ShownWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_shown && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isExposed()) {
                m_shown = true;
                Report("shown");
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_shown = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    ShownWatcher watcher;
    application.installEventFilter(&watcher);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [](bool ok) {
        if (!ok) ::_exit(1);
        Report("page");
        ::_exit(0);
    });
    view.resize(600, 406);
    view.show();
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argc > 1 ? argv[1] : "")));
    return application.exec();
}
