// The road of one test in the real web engine, from the start request to Continue: the
// dispatcher behind the browser window, the pages' own script and images, the journal.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/BrowserWindowFixture.h"
#include "tests/support/qt/ShellTest.h"
#include "text/Cp1251.h"
#include "text/HtmlText.h"

using namespace ardo;

namespace {

constexpr int kLoadTimeout = kBusyMachineTimeout;

// Three one-choice questions in one division, all asked; answer 1 is always the right one,
// so the answers ticked do not depend on the order of the draw.
const char kTestMarkup[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=windows-1251\"><TITLE>Физика и химия</TITLE>\r\n"
    "<MARK score=\"3\">Отлично</MARK><MARK score=\"2\">Хорошо</MARK><MARK>Плохо</MARK>\r\n"
    "</head><body>\r\n<LOG file=\"class journal.htm\">\r\n"
    "<DIVISION inquire=\"3\">\r\n"
    "<QUESTION>Вода кипит при<ANSWER score=\"1\">100 °C<ANSWER score=\"0\">50 °C\r\n"
    "<QUESTION>Формула воды<ANSWER score=\"1\">H2O<ANSWER score=\"0\">CO2\r\n"
    "<QUESTION>Единица силы<ANSWER score=\"1\">ньютон<ANSWER score=\"0\">ватт\r\n"
    "</DIVISION>\r\n</body></html>\r\n";

}  // namespace

class TestRoadTest : public QObject {
    Q_OBJECT

private slots:
    void oneTestFromStartToContinue();
    void resultPageOpensAtItsTop();
};

void TestRoadTest::oneTestFromStartToContinue() {
    RecordedMessages messages;
    QTemporaryDir root;
    // "И" is 0xD0 0x98 in UTF-8, and 0x98 is the one byte Windows-1251 leaves unassigned.
    const QString folder = root.filePath(QStringLiteral("Тесты Ивановой #2 100%"));
    QVERIFY(QDir().mkpath(folder));
    const QString testPath = folder + QStringLiteral("/физика и химия.q");
    {
        QFile file(testPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Utf8ToCp1251(kTestMarkup)));
    }
    const QString pagePath = testPath + QStringLiteral(".htm");
    const QString journalPath = folder + QStringLiteral("/class journal.htm");
    const std::string name = Utf8ToCp1251("Щукина-Иванова Ёлка & Ко+");

    BrowserWindowFixture window;
    BrowserDialog& dialog = window.Dialog();
    CWebBrowser2& browser = window.Browser();
    QVERIFY(window.Open());

    // The start dialog's request.
    QVERIFY(window.StartTest(testPath, name));
    QVERIFY(dialog.State().testRunning);
    QVERIFY(BodyText(browser).contains(QStringLiteral("Формула воды")));

    // The submit image comes from the program through the res scheme.
    const QString readyImage =
        QStringLiteral("document.querySelector('a[href=\"javascript:SendResault()\"] img')");
    QVERIFY(RunJavaScript(browser.page(), readyImage + QStringLiteral(".src"))
                .toString()
                .endsWith(QLatin1String("/GIF/ready.gif")));
    QVERIFY(WaitUntil(
        [&] {
            return RunJavaScript(browser.page(), readyImage + QStringLiteral(".naturalWidth"))
                       .toInt() > 0;
        },
        kLoadTimeout));

    SaveScreenshot(dialog, QStringLiteral("test-page.png"));

    // While the test runs the window stays.
    dialog.close();
    QCOMPARE(messages.All().size(), 1);
    QCOMPARE(messages.All()[0].caption, QStringLiteral("Внимание!!!"));
    QVERIFY(dialog.isVisible());

    // Two right answers, one wrong, sent by the page's own script.
    QCOMPARE(RunJavaScript(browser.page(),
                           QStringLiteral("document.querySelector('input[name=Q1][value=\"1\"]')"
                                          ".checked = true;"
                                          "document.querySelector('input[name=Q2][value=\"1\"]')"
                                          ".checked = true;"
                                          "document.querySelector('input[name=Q3][value=\"2\"]')"
                                          ".checked = true;") +
                               readyImage + QStringLiteral(".click(); 'sent'"))
                 .toString(),
             QStringLiteral("sent"));
    QVERIFY(WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("Статистика")); },
                      kLoadTimeout));
    QVERIFY(!dialog.State().testRunning);
    QCOMPARE(browser.url(), QUrl::fromLocalFile(pagePath));

    const QString result = BodyText(browser).simplified();
    QVERIFY2(result.contains(QStringLiteral("Щукина-Иванова Ёлка & Ко+")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Максимально возможное число баллов 3")),
             qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Набрано баллов 2")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("66.7 %")), qPrintable(result));
    QVERIFY2(QRegularExpression(QStringLiteral("Оценка: Хорошо")).match(result).hasMatch(),
             qPrintable(result));

    // The journal beside the test has the record, with the name's own bytes (escaped for
    // HTML, as every value from outside the test is).
    const QByteArray journal = ReadBytes(journalPath);
    QVERIFY2(journal.contains(QByteArray::fromStdString(HtmlEscape(name))), journal.constData());
    QVERIFY(journal.contains(QByteArray::fromStdString(Utf8ToCp1251("Физика и химия"))));
    QVERIFY(journal.contains(QByteArray::fromStdString(Utf8ToCp1251("Хорошо"))));

    SaveScreenshot(dialog, QStringLiteral("result-page.png"));

    // The continue image puts the window away and brings the main window back.
    QVERIFY(RunJavaScript(browser.page(),
                          QStringLiteral("document.querySelector('img[src$=\"/GIF/continue.gif\"]')"
                                         ".click(); 'sent'"))
                .isValid());
    QVERIFY(WaitUntil([&] { return !dialog.isVisible(); }, kLoadTimeout));
    QVERIFY(!dialog.State().shown);
    QVERIFY(!window.MainWindow().isMinimized());
    QVERIFY(WaitForBlankPage(browser, kLoadTimeout));
    QCOMPARE(messages.All().size(), 1);
}

// The result page replaces the test page under the same file name; the engine would keep the
// place the test-taker had scrolled to, at the end of the test, and so hide the score.
void TestRoadTest::resultPageOpensAtItsTop() {
    RecordedMessages messages;
    QTemporaryDir folder;
    const QString testPath = folder.filePath(QStringLiteral("test.q"));
    {
        QFile file(testPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Utf8ToCp1251(kTestMarkup)));
    }

    BrowserWindowFixture window;
    CWebBrowser2& browser = window.Browser();
    QVERIFY(window.Open(QSize(400, 250)));
    QVERIFY(window.StartTest(testPath, "Pupil"));

    // The test-taker scrolls to the submit button at the end and presses it.
    const QString scrollY = QStringLiteral("window.scrollY");
    RunJavaScript(browser.page(), QStringLiteral("window.scrollTo(0, document.body.scrollHeight)"));
    QVERIFY(WaitUntil([&] { return RunJavaScript(browser.page(), scrollY).toInt() > 0; },
                      kLoadTimeout));
    RunJavaScript(browser.page(), QStringLiteral("SendResault(); 'sent'"));
    QVERIFY(WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("Статистика")); },
                      kLoadTimeout));
    // The engine takes a restored place as the page comes; a moment more for one it took later.
    RunEventsFor(100);
    QCOMPARE(RunJavaScript(browser.page(), scrollY).toInt(), 0);
}

ARDO_SHELL_TEST_MAIN(TestRoadTest)
#include "TestRoadTest.moc"
