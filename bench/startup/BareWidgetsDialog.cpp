// The least a start dialog can be: a widgets dialog with a list box of the titles given in
// a file (UTF-8, one a line), a name box and a button, shown. It reports as startup_probe
// does, on standard output in nanoseconds of the monotonic clock: "shown" when its window
// is first exposed, and then ends. scripts/bench gives it the titles of the tests that the
// program's start dialog lists.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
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
        if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isExposed()) {
                Report("shown");
                ::_exit(0);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ShownWatcher watcher;
    application.installEventFilter(&watcher);
    QFile file(QString::fromLocal8Bit(argc > 1 ? argv[1] : ""));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* tests = new QComboBox(&dialog);
    auto* model = new QStandardItemModel(tests);
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty()) model->appendRow(new QStandardItem(QString::fromUtf8(line)));
    }
    tests->setModel(model);
    auto* names = new QComboBox(&dialog);
    names->setEditable(true);
    layout->addWidget(tests);
    layout->addWidget(names);
    layout->addWidget(new QPushButton(QStringLiteral("Начать тестирование"), &dialog));
    dialog.show();
    return application.exec();
}
