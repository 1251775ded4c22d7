// A test saved in UTF-8, the way editors on Linux save it, taken from the start request to
// the journal in the real web engine: its Cyrillic text and the characters Windows-1251
// lacks show as written on the test page, the result page and the journal.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/BrowserWindowFixture.h"
#include "tests/support/qt/ShellTest.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

constexpr int kLoadTimeout = kBusyMachineTimeout;

// With a byte order mark and a UTF-8 charset of its own; "√", "≤", "−" and "✓" are not in
// Windows-1251.
const char kUtf8Test[] =
    "\xEF\xBB\xBF<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=utf-8\"><title>Физика: √ и ≤</title>\n"
    "<mark score=\"1\">Отлично ✓</mark><mark score=\"0\">Плохо</mark></head><body>\n"
    "<log file=\"журнал класса.htm\">\n"
    "<division inquire=\"1\">\n"
    "<question>Чему равен √4?<answer score=\"1\">двум<answer score=\"0\">−2\n"
    "</division>\n</body></html>\n";

}  // namespace

class Utf8TestRoadTest : public QObject {
    Q_OBJECT

private slots:
    void utf8TestFromStartToJournal();
};

void Utf8TestRoadTest::utf8TestFromStartToJournal() {
    RecordedMessages messages;
    QTemporaryDir folder;
    const QString testPath = folder.filePath(QStringLiteral("физика.q"));
    WriteFile(testPath, kUtf8Test);

    BrowserWindowFixture window;
    CWebBrowser2& browser = window.Browser();
    QVERIFY(window.Open());
    QVERIFY(window.StartTest(testPath, Utf8ToCp1251("Иванова Анна")));
    const QString page = BodyText(browser);
    QVERIFY2(page.contains(QStringLiteral("Чему равен √4?")), qPrintable(page));
    QVERIFY2(page.contains(QStringLiteral("−2")), qPrintable(page));
    QCOMPARE(RunJavaScript(browser.page(), QStringLiteral("document.characterSet")).toString(),
             QStringLiteral("windows-1251"));
    QCOMPARE(RunJavaScript(browser.page(), QStringLiteral("document.title")).toString(),
             QStringLiteral("Физика: √ и ≤"));

    RunJavaScript(browser.page(),
                  QStringLiteral("document.querySelector('input[name=Q1][value=\"1\"]')"
                                 ".checked = true; SendResault(); 'sent'"));
    QVERIFY(WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("Статистика")); },
                      kLoadTimeout));
    const QString result = BodyText(browser).simplified();
    QVERIFY2(result.contains(QStringLiteral("Физика: √ и ≤")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Иванова Анна")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Отлично ✓")), qPrintable(result));

    // The journal's name came from a UTF-8 test: on disk it is the UTF-8 name as written.
    const QString journalPath = folder.filePath(QStringLiteral("журнал класса.htm"));
    QVERIFY(QFile::exists(journalPath));
    const QUrl journal = QUrl::fromLocalFile(journalPath);
    browser.load(journal);
    QVERIFY(WaitUntilIdleAt(browser, journal, kLoadTimeout));
    const QString record = BodyText(browser).simplified();
    QVERIFY2(record.contains(QStringLiteral("Физика: √ и ≤")), qPrintable(record));
    QVERIFY2(record.contains(QStringLiteral("Иванова Анна")), qPrintable(record));
    QVERIFY2(record.contains(QStringLiteral("Отлично ✓")), qPrintable(record));
    QVERIFY(messages.All().isEmpty());

    // The test file itself is left as the teacher saved it.
    QFile file(testPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(kUtf8Test));
}

ARDO_SHELL_TEST_MAIN(Utf8TestRoadTest)
#include "Utf8TestRoadTest.moc"
