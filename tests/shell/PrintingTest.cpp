// Printing to a printer, through a private CUPS whose printer keeps each job in a file:
// the print button sends the engine's PDF of the page, text and all, and says so when the
// printing system refuses it.

#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/PrintServer.h"
#include "tests/support/qt/ShellTest.h"
#include "tests/support/qt/Wait.h"

using namespace ardo;

namespace {

constexpr int kPrintTimeout = 30000;
const QString kPrinter = QStringLiteral("classroom");

QString PdfText(const QString& path) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}

}  // namespace

class PrintingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void printerGetsThePagesPdf();

private:
    PrintServer m_server;
    QTemporaryDir m_dir;
};

void PrintingTest::initTestCase() {
    // Before anything asks for printers, so that only this server's are seen.
    if (!m_server.Start(kPrinter)) QSKIP(qPrintable(m_server.Why()));
    QCOMPARE(QPrinterInfo::availablePrinterNames(), QStringList{kPrinter});
}

void PrintingTest::printerGetsThePagesPdf() {
    BrowserDialog dialog("/opt/ardo/ardo");
    CWebBrowser2& browser = dialog.Browser();
    const QString page = m_dir.filePath(QStringLiteral("list.q.htm"));
    WriteFile(page,
              "<html><head><meta charset=\"windows-1251\"></head><body><h1>Questions</h1>"
              "<p>\xC2\xEE\xEF\xF0\xEE\xF1 1</p></body></html>");
    browser.Navigate(QUrl::fromLocalFile(page));
    QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(page)));

    bool asked = false;
    WhenIdle([&] {
        auto* printDialog = WaitForModal<QPrintDialog>();
        QVERIFY(printDialog);
        asked = true;
        QCOMPARE(printDialog->printer()->printerName(), kPrinter);
        printDialog->accept();
    });
    QSignalSpy finished(&browser, &CWebBrowser2::PrintFinished);
    dialog.findChild<QToolButton*>(QStringLiteral("printButton"))->click();
    QVERIFY(asked);
    QVERIFY(WaitUntil([&] { return !finished.isEmpty(); }, kPrintTimeout));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(WaitUntil([&] { return QFileInfo(m_server.JobFile()).size() > 0; }, kPrintTimeout));
    QCOMPARE(ReadBytes(m_server.JobFile()).left(5), QByteArray("%PDF-"));
    const QString text = PdfText(m_server.JobFile());
    QVERIFY2(
        text.contains(QStringLiteral("Questions")) && text.contains(QStringLiteral("Вопрос 1")),
        qPrintable(text));
}

ARDO_SHELL_TEST_MAIN(PrintingTest)
#include "PrintingTest.moc"
