#pragma once

#include <QApplication>
#include <QList>
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

#include "shell/TestingApp.h"
#include "shell/common/MessageBox.h"
#include "tests/support/qt/Wait.h"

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
    const bool up = WaitUntil(
        [&] {
            dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        },
        timeoutMs);
    return up ? dialog : nullptr;
}

// Waits until the window is on the screen (exposed), or until it is the active window.
bool WaitUntilExposed(QWidget& window, int timeoutMs = kBusyMachineTimeout);
bool WaitUntilActive(QWidget& window, int timeoutMs = kBusyMachineTimeout);

// Waits until the control has settled on its blank page, where it starts.
bool WaitForBlankPage(CWebBrowser2& browser, int timeoutMs = kBusyMachineTimeout);
// Waits until the control shows the URL and is idle.
bool WaitUntilIdleAt(CWebBrowser2& browser, const QUrl& url, int timeoutMs = kBusyMachineTimeout);
// The text of the page's body, empty while it has none.
QString BodyText(CWebBrowser2& browser);

// With ARDO_SCREENSHOTS set to a folder, the window as it looks now goes there under the
// name, once the engine has had a moment to paint.
void SaveScreenshot(QWidget& window, const QString& name);

// Writes the bytes, replacing the file and making its folders on the way; a file that
// cannot be written fails the test.
void WriteFile(const QString& path, const QByteArray& bytes);
// The whole file as bytes; empty when it does not open.
QByteArray ReadBytes(const QString& path);

// Types the text into the widget key by key, as a keyboard would; QTest's own typing
// knows Latin-1 only.
void TypeText(QWidget* widget, const QString& text);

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
