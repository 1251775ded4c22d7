// The test window's own Save and Print during a running test, in the real web engine: they
// never write over the test, its journal, its results file or its template, by whatever
// path (a link included), and say so; in exam mode the window has neither, by button, key
// or page script.

#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QToolButton>

#include <unistd.h>

#include "catalogue/StartRequest.h"
#include "shell/common/FileDialog.h"
#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/ShellTest.h"
#include "tests/support/qt/Wait.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

constexpr int kLoadTimeout = kBusyMachineTimeout;
// Long enough for a dialog or a written file to have come, had it been going to.
constexpr int kNothingHappensMs = 300;

const char kTestMarkup[] =
    "<html><head><TITLE>Контрольная</TITLE><MARK score=\"1\">Сдано</MARK><MARK>Не сдано</MARK>"
    "\r\n</head><body>\r\n<LOG file=\"journal.htm\"><RES file=\"template.htm\">\r\n"
    "<DIVISION inquire=\"1\">\r\n"
    "<QUESTION>Два и два<ANSWER score=\"1\">четыре<ANSWER score=\"0\">пять\r\n"
    "</DIVISION>\r\n</body></html>\r\n";

}  // namespace

class TestWindowSaveTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveRefusesTheTestsFiles_data();
    void saveRefusesTheTestsFiles();
    void printToFileRefusesTheTestsFiles();
    void saveAndPrintWriteAnywhereElse();
    void examWindowHasNoSaveAndNoPrint();

private:
    QString File(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    // Starts the test in the window and waits for its page.
    bool StartTest(BrowserDialog& dialog);
    // The bytes of every file the test owns, to show that nothing was replaced.
    QList<QByteArray> GuardedBytes() const;
    // Print: the print dialog gets the file name and is accepted.
    void PrintTo(BrowserDialog& dialog, const QString& path, bool* asked);

    QTemporaryDir m_dir;
    QString m_testPath;
    QWidget m_mainWindow;
};

void TestWindowSaveTest::init() {
    m_testPath = File("test.q");
    WriteFile(m_testPath, QByteArray::fromStdString(Utf8ToCp1251(kTestMarkup)));
    WriteFile(File("template.htm"), "<html><body>Шаблон</body></html>");
    for (const char* name : {"journal.htm", "journal.csv", "saved.htm", "printed.pdf", "link"}) {
        QFile::remove(File(name));
    }
    FileDialog::ClearAnswers();
}

void TestWindowSaveTest::cleanup() {
    FileDialog::ClearAnswers();
}

bool TestWindowSaveTest::StartTest(BrowserDialog& dialog) {
    CWebBrowser2& browser = dialog.Browser();
    if (!WaitForBlankPage(browser, kLoadTimeout)) return false;
    dialog.SetMainWindow(&m_mainWindow);
    dialog.BringUp();
    browser.Navigate(BuildStartTestRequest(QFile::encodeName(m_testPath).toStdString(), "Pupil"));
    const QUrl page = QUrl::fromLocalFile(m_testPath + QStringLiteral(".htm"));
    return WaitUntilIdleAt(browser, page, kLoadTimeout) && dialog.State().testRunning &&
           WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("Два и два")); },
                     kLoadTimeout);
}

QList<QByteArray> TestWindowSaveTest::GuardedBytes() const {
    QList<QByteArray> bytes;
    for (const char* name : {"test.q", "journal.htm", "journal.csv", "template.htm"}) {
        bytes << ReadBytes(File(name));
    }
    return bytes;
}

void TestWindowSaveTest::PrintTo(BrowserDialog& dialog, const QString& path, bool* asked) {
    WhenIdle([path, asked] {
        auto* printDialog = WaitForModal<QPrintDialog>();
        if (!printDialog) return;
        *asked = true;
        auto* fileName = printDialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (fileName) fileName->setText(path);
        printDialog->accept();
    });
    dialog.findChild<QToolButton*>(QStringLiteral("printButton"))->click();
}

void TestWindowSaveTest::saveRefusesTheTestsFiles_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("named");
    QTest::newRow("the test") << "test.q"
                              << "файл теста";
    QTest::newRow("its journal") << "journal.htm"
                                 << "журнал теста";
    QTest::newRow("its results file") << "journal.csv"
                                      << "файл результатов теста";
    QTest::newRow("its template") << "template.htm"
                                  << "шаблон страницы результата теста";
    QTest::newRow("a link to the journal") << "link"
                                           << "журнал теста";
    QTest::newRow("the journal by another path") << "sub/../journal.htm"
                                                 << "журнал теста";
}

void TestWindowSaveTest::saveRefusesTheTestsFiles() {
    QFETCH(QString, target);
    QFETCH(QString, named);
    RecordedMessages messages;
    BrowserDialog dialog(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    QVERIFY(StartTest(dialog));
    // The test start wrote the journal's first row: there are records to lose.
    QVERIFY(WaitUntil([&] { return !ReadBytes(File("journal.csv")).isEmpty(); }, kLoadTimeout));
    QVERIFY(QFile::link(File("journal.htm"), File("link")));
    QVERIFY(QDir().mkpath(File("sub")));
    const QList<QByteArray> before = GuardedBytes();

    const QString path = m_dir.filePath(target);
    FileDialog::QueueAnswer(path);
    dialog.findChild<QToolButton*>(QStringLiteral("saveAsButton"))->click();
    QCOMPARE(FileDialog::QueuedAnswerCount(), 0);
    RunEventsFor(kNothingHappensMs);

    QCOMPARE(messages.Texts().size(), 1);
    const QString text = messages.Texts().first();
    QVERIFY2(text.contains(path) && text.contains(named) &&
                 text.contains(QStringLiteral("Сохранить в него страницу нельзя")),
             qPrintable(text));
    QCOMPARE(GuardedBytes(), before);
    QVERIFY(QFileInfo(File("link")).isSymLink());
    QVERIFY(dialog.State().testRunning);
}

void TestWindowSaveTest::printToFileRefusesTheTestsFiles() {
    RecordedMessages messages;
    BrowserDialog dialog(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    QVERIFY(StartTest(dialog));
    QVERIFY(WaitUntil([&] { return !ReadBytes(File("journal.csv")).isEmpty(); }, kLoadTimeout));
    QVERIFY(QFile::link(File("journal.csv"), File("link")));
    const QList<QByteArray> before = GuardedBytes();

    for (const char* name : {"journal.csv", "journal.htm", "test.q", "link"}) {
        messages.Clear();
        bool asked = false;
        PrintTo(dialog, File(name), &asked);
        QVERIFY(asked);
        RunEventsFor(kNothingHappensMs);
        QCOMPARE(messages.Texts().size(), 1);
        QVERIFY2(messages.Texts().first().contains(QStringLiteral("Напечатать в него страницу")),
                 qPrintable(messages.Texts().first()));
        QCOMPARE(GuardedBytes(), before);
    }
    QVERIFY(!ReadBytes(File("journal.csv")).startsWith("%PDF"));
}

void TestWindowSaveTest::saveAndPrintWriteAnywhereElse() {
    RecordedMessages messages;
    BrowserDialog dialog(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    QVERIFY(StartTest(dialog));

    FileDialog::QueueAnswer(File("saved.htm"));
    dialog.SaveAs();
    const QByteArray question = QByteArray::fromStdString(Utf8ToCp1251("Два и два"));
    QVERIFY(
        WaitUntil([&] { return ReadBytes(File("saved.htm")).contains(question); }, kLoadTimeout));
    bool asked = false;
    PrintTo(dialog, File("printed.pdf"), &asked);
    QVERIFY(asked);
    QVERIFY(WaitUntil([&] { return ReadBytes(File("printed.pdf")).startsWith("%PDF-"); },
                      kLoadTimeout));
    QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join('\n')));
}

void TestWindowSaveTest::examWindowHasNoSaveAndNoPrint() {
    RecordedMessages messages;
    BrowserDialog dialog(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    dialog.SetExamMode(true, true);
    QVERIFY(StartTest(dialog));
    auto* print = dialog.findChild<QToolButton*>(QStringLiteral("printButton"));
    auto* save = dialog.findChild<QToolButton*>(QStringLiteral("saveAsButton"));
    QVERIFY(print && save);
    QVERIFY(!print->isVisible() && !save->isVisible());
    QVERIFY(dialog.findChild<QToolButton*>(QStringLiteral("zoomButton"))->isVisible());
    SaveScreenshot(dialog, QStringLiteral("exam-no-save-print.png"));

    // Neither the commands, nor the keys a browser has for them, nor the page's own script
    // bring up a dialog.
    bool dialogSeen = false;
    const auto watchForDialogs = [&] {
        WhenIdle([&] {
            if (WaitUntil([] { return QApplication::activeModalWidget() != nullptr; },
                          kNothingHappensMs)) {
                dialogSeen = true;
                QApplication::activeModalWidget()->close();
            }
        });
    };
    watchForDialogs();
    dialog.SaveAs();
    dialog.Print();
    RunEventsFor(kNothingHappensMs);
    QWidget* page = dialog.Browser().focusProxy() ? dialog.Browser().focusProxy() : &dialog;
    for (const QKeySequence keys :
         {QKeySequence::Save, QKeySequence::Print, QKeySequence::SaveAs}) {
        watchForDialogs();
        if (!keys.isEmpty()) QTest::keySequence(page, keys);
        RunEventsFor(kNothingHappensMs);
    }
    watchForDialogs();
    RunJavaScript(dialog.Browser().page(), QStringLiteral("window.print(); 'asked'"));
    RunEventsFor(kNothingHappensMs);
    QVERIFY(!dialogSeen);
    QVERIFY(FileDialog::AskedFilters().isEmpty());
    QVERIFY(messages.Texts().isEmpty());
    QVERIFY(dialog.State().testRunning);
}

ARDO_SHELL_TEST_MAIN(TestWindowSaveTest)
#include "TestWindowSaveTest.moc"
