#include "tests/shell/support/ShellTest.h"

#include <QTimer>
#include <QWebEnginePage>

#include <memory>

#include "shell/CWebBrowser2.h"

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
    if (!QTest::qWaitFor([&] { return *done; }, timeoutMs)) return {};
    return *result;
}

void WhenIdle(std::function<void()> action) {
    QTimer::singleShot(0, std::move(action));
}

bool WaitForBlankPage(CWebBrowser2& browser, int timeoutMs) {
    return QTest::qWaitFor(
        [&] { return browser.url().path().endsWith(QLatin1String("/137")) && !browser.Busy(); },
        timeoutMs);
}

}  // namespace ardo
