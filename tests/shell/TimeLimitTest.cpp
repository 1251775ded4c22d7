// A version 1.0 test with a time limit in the real web engine: the clock on the page counts
// down, and when the time is up the page's alert is the program's own message box and the
// answers are sent, so the result page follows.

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/BrowserWindowFixture.h"
#include "tests/support/qt/ShellTest.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

constexpr int kLoadTimeout = kBusyMachineTimeout;

QString ElementText(CWebBrowser2& browser, const QString& selector) {
    return RunJavaScript(browser.page(),
                         QStringLiteral("(function(){var e=document.querySelector('%1');"
                                        "return e ? e.innerText : '';})()")
                             .arg(selector))
        .toString();
}

}  // namespace

class TimeLimitTest : public QObject {
    Q_OBJECT

private slots:
    void timeRunsOutAlertsAndSendsTheAnswers();
};

void TimeLimitTest::timeRunsOutAlertsAndSendsTheAnswers() {
    RecordedMessages messages;
    QTemporaryDir folder;
    const QString testPath = folder.filePath(QStringLiteral("физика v1.q"));
    QVERIFY(QFile::copy(
        qEnvironmentVariable("ARDO_FIXTURES") + QStringLiteral("/documents/legacy-physics.q"),
        testPath));

    // A box that does not go through the program's messages would stop the test: it is
    // counted and closed, so the test fails instead of hanging.
    int foreignBoxes = 0;
    QTimer boxCloser;
    connect(&boxCloser, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++foreignBoxes;
            box->done(QMessageBox::Ok);
        }
    });
    boxCloser.start(200);

    BrowserWindowFixture window;
    BrowserDialog& dialog = window.Dialog();
    CWebBrowser2& browser = window.Browser();
    QVERIFY(window.Open());
    QVERIFY(window.StartTest(testPath, Utf8ToCp1251("Ёлкина Анна")));
    QVERIFY(dialog.State().testRunning);

    // The 45 minutes of the file count down on the page.
    const QString clock = QStringLiteral("#TimeStamp");
    QVERIFY(WaitUntil(
        [&] { return ElementText(browser, clock).startsWith(QStringLiteral("Время: 00:44:")); },
        kLoadTimeout));
    const QString before = ElementText(browser, clock);
    QVERIFY(WaitUntil([&] { return ElementText(browser, clock) != before; }, kLoadTimeout));
    QVERIFY2(ElementText(browser, clock) < before, qPrintable(ElementText(browser, clock)));

    // No time left: the page's next second ends the test.
    QVERIFY(RunJavaScript(browser.page(), QStringLiteral("Time = 0; 'set'")).isValid());
    QVERIFY(
        WaitUntil([&] { return messages.Texts().contains(QStringLiteral("Ваше время истекло")); },
                  kLoadTimeout));
    QCOMPARE(foreignBoxes, 0);
    QCOMPARE(messages.All().size(), 1);
    QCOMPARE(messages.All()[0].caption, dialog.windowTitle());
    QVERIFY(!messages.All()[0].caption.contains(QLatin1String("file:")));

    QVERIFY(WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("Статистика")); },
                      kLoadTimeout));
    QVERIFY(!dialog.State().testRunning);
    QVERIFY2(BodyText(browser).contains(QStringLiteral("Ёлкина Анна")),
             qPrintable(BodyText(browser)));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("log.htm"))));
}

ARDO_SHELL_TEST_MAIN(TimeLimitTest)
#include "TimeLimitTest.moc"
