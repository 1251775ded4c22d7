// The program itself, started as its main() starts it, with a watcher that reports on
// standard output, in nanoseconds of the monotonic clock:
//   shown <ns>  when the start dialog's window is first exposed;
//   page <ns>   when the first test page has loaded, the dialog's first test having been
//               started for a made-up name from the moment the dialog was shown.
// scripts/bench starts it from a program folder of its own and compares it with
// bare_engine_window started the same way.

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "shell/TestingApp.h"

namespace {

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void Report(const char* what) {
    std::printf("%s %lld\n", what, MonotonicNanoseconds());
    std::fflush(stdout);
}

QWidget* TopLevel(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name) return widget;
    }
    return nullptr;
}

// Every view there is, now and later: the first file page that loads is the test page.
void WatchForTestPage() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        for (QWebEngineView* view : widget->findChildren<QWebEngineView*>()) {
            QObject::connect(view, &QWebEngineView::loadFinished, view, [view](bool ok) {
                if (!ok || !view->url().isLocalFile()) return;
                Report("page");
                ::_exit(0);
            });
        }
    }
}

// Starts the selected test as a user would who clicks the start button as soon as the
// dialog shows, and again while the click is not taken (the dialog ignores it while the
// browser is busy); it is taken when the name box is emptied.
void StartFirstTest() {
    QWidget* dialog = TopLevel(QStringLiteral("startDialog"));
    auto* names =
        dialog != nullptr ? dialog->findChild<QComboBox*>(QStringLiteral("nameBox")) : nullptr;
    if (names == nullptr) ::_exit(2);
    auto* clicks = new QTimer(qApp);
    QObject::connect(clicks, &QTimer::timeout, qApp, [dialog, names, clicks] {
        if (names->currentText().isEmpty()) {
            clicks->stop();
            WatchForTestPage();
            return;
        }
        QMetaObject::invokeMethod(dialog, "StartTesting");
    });
    names->setEditText(QStringLiteral("Иванов Иван"));
    QMetaObject::invokeMethod(dialog, "StartTesting");
    clicks->start(1);
}

class ShownWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_shown && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isExposed() &&
                window->objectName() == QLatin1String("startDialogWindow")) {
                m_shown = true;
                Report("shown");
                QTimer::singleShot(0, qApp, StartFirstTest);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_shown = false;
};

}  // namespace

int main(int argc, char** argv) {
    ardo::TestingApp::PrepareProcess();
    const std::string commandLine = ardo::TestingApp::CommandLineOf(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ardo"));
    ardo::TestingApp::InstallTranslations();
    ShownWatcher watcher;
    application.installEventFilter(&watcher);
    ardo::TestingApp app;
    return app.Run(commandLine);
}
