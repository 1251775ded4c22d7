#pragma once

#include <QApplication>
#include <QList>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <functional>

#include "shell/MessageBox.h"
#include "shell/TestingApp.h"

class QWebEnginePage;

namespace ardo {

class CWebBrowser2;

// Takes every message box while it lives, instead of showing it.
class RecordedMessages {
public:
    RecordedMessages();
    ~RecordedMessages();
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;

    const QList<MessageBox::Shown>& All() const { return m_shown; }
    QStringList Texts() const;
    void Clear() { m_shown.clear(); }

private:
    QList<MessageBox::Shown> m_shown;
};

// Runs a script in the page's main world and waits for its result; an invalid QVariant
// when no result came within the time.
QVariant RunJavaScript(QWebEnginePage* page, const QString& script, int timeoutMs = 10000);

// The modal dialog of that type once it is up, or nullptr after the time.
template <typename Dialog>
Dialog* WaitForModal(int timeoutMs = 5000) {
    Dialog* dialog = nullptr;
    const bool up = QTest::qWaitFor(
        [&] {
            dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        },
        timeoutMs);
    return up ? dialog : nullptr;
}

// Waits until the control has settled on its blank page, where it starts.
bool WaitForBlankPage(CWebBrowser2& browser, int timeoutMs = 20000);

// Runs the action once the event loop runs again: how a test answers a modal dialog that
// the code under test is about to open.
void WhenIdle(std::function<void()> action);

}  // namespace ardo

// The main of a shell test: the engine is prepared before the application exists, as the
// program does it, and the test runs headless unless a platform was asked for.
#define ARDO_SHELL_TEST_MAIN(TestObject)                      \
    int main(int argc, char** argv) {                         \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) { \
            qputenv("QT_QPA_PLATFORM", "offscreen");          \
        }                                                     \
        ardo::TestingApp::PrepareProcess();                   \
        QApplication application(argc, argv);                 \
        TestObject test;                                      \
        return QTest::qExec(&test, argc, argv);               \
    }
