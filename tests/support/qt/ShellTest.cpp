#include "tests/support/qt/ShellTest.h"
#include <QKeyEvent>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWebEnginePage>
#include <QWindow>

#include <memory>

#include "shell/testwindow/CWebBrowser2.h"

namespace ardo {

RecordedMessages::RecordedMessages() {
    MessageBox::SetHandler([this](const MessageBox::Shown& shown) { m_shown.append(shown); });
}

RecordedMessages::~RecordedMessages() {
    MessageBox::SetHandler({});
}

QStringList RecordedMessages::Texts() const {
    QStringList texts;
    for (const MessageBox::Shown& shown : m_shown) texts.append(shown.text);
    return texts;
}

QVariant RunJavaScript(QWebEnginePage* page, const QString& script, int timeoutMs) {
    auto result = std::make_shared<QVariant>();
    auto done = std::make_shared<bool>(false);
    page->runJavaScript(script, [result, done](const QVariant& value) {
        *result = value;
        *done = true;
    });
    if (!WaitUntil([&] { return *done; }, timeoutMs)) return {};
    return *result;
}

void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

void WhenIdle(std::function<void()> action) {
    QTimer::singleShot(0, std::move(action));
}

bool WaitForBlankPage(CWebBrowser2& browser, int timeoutMs) {
    return WaitUntil(
        [&] { return browser.url().path().endsWith(QLatin1String("/137")) && !browser.Busy(); },
        timeoutMs);
}

bool WaitUntilExposed(QWidget& window, int timeoutMs) {
    return WaitUntil(
        [&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); },
        timeoutMs);
}

bool WaitUntilActive(QWidget& window, int timeoutMs) {
    return WaitUntil([&] { return window.isActiveWindow(); }, timeoutMs);
}

bool WaitUntilIdleAt(CWebBrowser2& browser, const QUrl& url, int timeoutMs) {
    return WaitUntil([&] { return browser.url() == url && !browser.Busy(); }, timeoutMs);
}

QString BodyText(CWebBrowser2& browser) {
    return RunJavaScript(browser.page(),
                         QStringLiteral("document.body ? document.body.innerText : ''"))
        .toString();
}

void SaveScreenshot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("ARDO_SCREENSHOTS");
    if (folder.isEmpty()) return;
    RunEventsFor(500);
    QDir().mkpath(folder);
    QVERIFY(window.grab().save(QDir(folder).filePath(name)));
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace ardo
