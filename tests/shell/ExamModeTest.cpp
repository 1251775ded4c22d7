// Exam mode in the real web engine: a running test fills the screen without a frame, each
// time its window is left is counted with its length, the pupil sees one line about it, and
// the journal's record reports it; outside exam mode nothing of it shows.

#include <QFile>
#include <QScreen>
#include <QTemporaryDir>

#include "catalogue/StartRequest.h"
#include "results/ResultsReader.h"
#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/ShellTest.h"
#include "tests/support/qt/Wait.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

constexpr int kLoadTimeout = kBusyMachineTimeout;
// An absence is counted as soon as the window system has told who is active.
constexpr int kCountedMs = 50;

const char kTestMarkup[] =
    "<html><head><TITLE>Экзамен</TITLE><MARK score=\"1\">Сдано</MARK><MARK>Не сдано</MARK>\r\n"
    "</head><body>\r\n<LOG file=\"journal.htm\">\r\n<DIVISION inquire=\"1\">\r\n"
    "<QUESTION>Два и два<ANSWER score=\"1\">четыре<ANSWER score=\"0\">пять\r\n"
    "</DIVISION>\r\n</body></html>\r\n";

}  // namespace

class ExamModeTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void runningTestIsFullScreenAndLeavingItIsCounted();
    void withoutExamModeTheWindowAndJournalStayAsTheyAre();

private:
    // Starts the test in the window and waits for its page.
    bool StartTest(BrowserDialog& dialog);
    // Another window of the desktop takes the focus, then the test window gets it back.
    bool LeaveAndComeBack(BrowserDialog& dialog, QWidget& elsewhere, int awayMs);
    bool Submit(BrowserDialog& dialog);

    QTemporaryDir m_dir;
    QString m_testPath;
    QWidget m_mainWindow;
};

void ExamModeTest::init() {
    m_testPath = m_dir.filePath(QStringLiteral("exam.q"));
    QFile file(m_testPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(Utf8ToCp1251(kTestMarkup)));
    QFile::remove(m_dir.filePath(QStringLiteral("journal.htm")));
    QFile::remove(m_dir.filePath(QStringLiteral("journal.csv")));
}

bool ExamModeTest::StartTest(BrowserDialog& dialog) {
    CWebBrowser2& browser = dialog.Browser();
    if (!WaitForBlankPage(browser, kLoadTimeout)) return false;
    dialog.SetMainWindow(&m_mainWindow);
    dialog.BringUp();
    browser.Navigate(BuildStartTestRequest(QFile::encodeName(m_testPath).toStdString(), "Pupil"));
    const QUrl page = QUrl::fromLocalFile(m_testPath + QStringLiteral(".htm"));
    return WaitUntil([&] { return browser.url() == page && !browser.Busy(); }, kLoadTimeout) &&
           dialog.State().testRunning &&
           WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("Два и два")); },
                     kLoadTimeout);
}

bool ExamModeTest::LeaveAndComeBack(BrowserDialog& dialog, QWidget& elsewhere, int awayMs) {
    if (!WaitUntil([&] { return QApplication::activeWindow() == &dialog; }, 5000)) {
        dialog.activateWindow();
        if (!WaitUntil([&] { return QApplication::activeWindow() == &dialog; }, 5000)) {
            return false;
        }
    }
    elsewhere.show();
    elsewhere.activateWindow();
    if (!WaitUntil([&] { return QApplication::activeWindow() == &elsewhere; }, 5000)) {
        return false;
    }
    RunEventsFor(awayMs);
    elsewhere.hide();
    dialog.activateWindow();
    return WaitUntil([&] { return QApplication::activeWindow() == &dialog; }, 5000);
}

bool ExamModeTest::Submit(BrowserDialog& dialog) {
    CWebBrowser2& browser = dialog.Browser();
    RunJavaScript(browser.page(),
                  QStringLiteral("document.querySelector('input[name=Q1][value=\"1\"]')"
                                 ".checked = true; SendResault(); 'sent'"));
    return WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("Статистика")); },
                     kLoadTimeout);
}

void ExamModeTest::runningTestIsFullScreenAndLeavingItIsCounted() {
    RecordedMessages messages;
    BrowserDialog dialog(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    dialog.SetExamMode(true, true);
    QVERIFY(StartTest(dialog));

    QVERIFY(WaitUntil([&] { return dialog.isFullScreen(); }, kLoadTimeout));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(
        WaitUntil([&] { return dialog.geometry() == dialog.screen()->geometry(); }, kLoadTimeout));
    SaveScreenshot(dialog, QStringLiteral("exam-test-page.png"));

    // Where the answers are before the notice: it must not move them.
    CWebBrowser2& browser = dialog.Browser();
    const QString answerPlace = QStringLiteral(
        "JSON.stringify(Array.from(document.querySelectorAll('input')).map("
        "  i => [i.getBoundingClientRect().left, i.getBoundingClientRect().top]))");
    const QString placesBefore = RunJavaScript(browser.page(), answerPlace).toString();
    QVERIFY(!placesBefore.isEmpty());

    // The pupil goes to another window for over a second and comes back.
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("Другая программа"));
    QVERIFY(LeaveAndComeBack(dialog, elsewhere, 1200));
    QVERIFY(WaitUntil([&] { return dialog.State().focusAbsences.count == 1; }, kLoadTimeout));
    QVERIFY2(dialog.State().focusAbsences.seconds >= 1 && dialog.State().focusAbsences.seconds < 30,
             qPrintable(QString::number(dialog.State().focusAbsences.seconds)));

    // One line over the top of the page says so; no message box.
    const QString notice =
        QStringLiteral("(document.getElementById('ardo-absence') || {}).textContent || ''");
    QVERIFY(WaitUntil(
        [&] {
            return RunJavaScript(browser.page(), notice)
                .toString()
                .startsWith(
                    QStringLiteral("Уход из окна теста отмечен. Окно теста покидали: 1 раз"));
        },
        kLoadTimeout));
    QCOMPARE(
        RunJavaScript(browser.page(), QStringLiteral("document.body.firstChild.id")).toString(),
        QStringLiteral("ardo-absence"));
    QVERIFY(messages.All().isEmpty());
    SaveScreenshot(dialog, QStringLiteral("exam-absence-noted.png"));
    // The page has not moved, and a click where the line is goes to the page under it.
    QCOMPARE(RunJavaScript(browser.page(), answerPlace).toString(), placesBefore);
    QCOMPARE(RunJavaScript(browser.page(),
                           QStringLiteral("(function () {"
                                          "  var r = document.getElementById('ardo-absence')"
                                          "    .getBoundingClientRect();"
                                          "  var under = document.elementFromPoint("
                                          "    r.left + r.width / 2, r.top + r.height / 2);"
                                          "  return r.height > 0 && under !== null &&"
                                          "    under.id !== 'ardo-absence';"
                                          "})()"))
                 .toBool(),
             true);

    // A message box of the window's own is no absence.
    dialog.close();
    QCOMPARE(messages.All().size(), 1);
    QVERIFY(LeaveAndComeBack(dialog, elsewhere, 50));
    QVERIFY(WaitUntil([&] { return dialog.State().focusAbsences.count == 2; }, kLoadTimeout));

    QVERIFY(Submit(dialog));
    // The result page is shown as it is outside exam mode.
    QVERIFY(WaitUntil([&] { return !dialog.isFullScreen(); }, kLoadTimeout));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!BodyText(browser).contains(QStringLiteral("покидали")));

    const QByteArray journal = ReadBytes(m_dir.filePath(QStringLiteral("journal.htm")));
    QVERIFY2(journal.contains(
                 QByteArray::fromStdString(Utf8ToCp1251("Окно теста покидали: 2 раза, всего "))),
             journal.constData());

    // The results file beside the journal has the same figures.
    ResultsReader::Report results;
    QVERIFY(ResultsReader::ReadFile(
        QFile::encodeName(m_dir.filePath(QStringLiteral("journal.csv"))).toStdString(), results));
    QCOMPARE(results.events.size(), std::size_t(2));
    const ResultEvent& finished = results.events.back();
    QVERIFY(finished.kind == ResultEvent::Kind::Finished);
    QCOMPARE(finished.awayCount, 2);
    QCOMPARE(finished.awaySeconds, dialog.State().focusAbsences.seconds);

    // Once the test is over, leaving the window is not counted.
    QVERIFY(LeaveAndComeBack(dialog, elsewhere, 50));
    RunEventsFor(kCountedMs);
    QCOMPARE(dialog.State().focusAbsences.count, 2);
}

void ExamModeTest::withoutExamModeTheWindowAndJournalStayAsTheyAre() {
    RecordedMessages messages;
    BrowserDialog dialog(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    QVERIFY(StartTest(dialog));
    QVERIFY(!dialog.isFullScreen());
    QVERIFY(!dialog.windowFlags().testFlag(Qt::FramelessWindowHint));

    QWidget elsewhere;
    QVERIFY(LeaveAndComeBack(dialog, elsewhere, 50));
    RunEventsFor(kCountedMs);
    QCOMPARE(dialog.State().focusAbsences.count, 0);
    QCOMPARE(RunJavaScript(dialog.Browser().page(),
                           QStringLiteral("document.getElementById('ardo-absence') === null"))
                 .toBool(),
             true);

    QVERIFY(Submit(dialog));
    const QByteArray journal = ReadBytes(m_dir.filePath(QStringLiteral("journal.htm")));
    QVERIFY(journal.contains(QByteArray::fromStdString(Utf8ToCp1251("Сдано"))));
    QVERIFY(!journal.contains(QByteArray::fromStdString(Utf8ToCp1251("Окно теста"))));
}

ARDO_SHELL_TEST_MAIN(ExamModeTest)
#include "ExamModeTest.moc"
