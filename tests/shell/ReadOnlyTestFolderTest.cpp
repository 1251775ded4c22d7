// A test in a folder the test-taker cannot write: its pages go to a private file elsewhere
// and must still show the pictures and buttons that lie beside the test.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include "catalogue/StartRequest.h"
#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/BrowserWindowFixture.h"
#include "tests/support/qt/ShellTest.h"
#include "tests/support/qt/Wait.h"

using namespace ardo;

namespace {

constexpr int kLoadTimeout = kBusyMachineTimeout;

// Every image of the page as "file name=natural width", once all have finished loading
// (a broken one counts as finished with width 0); empty when they did not within the time.
QStringList ImageWidths(CWebBrowser2& browser) {
    const QString script = QStringLiteral(
        "Array.from(document.images).every(i => i.complete) ? Array.from(document.images)"
        ".map(i => i.src.split('/').pop() + '=' + i.naturalWidth).join(' ') : ''");
    QString widths;
    WaitUntil(
        [&] {
            widths = RunJavaScript(browser.page(), script).toString();
            return !widths.isEmpty();
        },
        kLoadTimeout);
    return widths.split(u' ', Qt::SkipEmptyParts);
}

// Checks that every image of the page loaded, these among them.
void VerifyImagesLoaded(CWebBrowser2& browser, const QStringList& expected) {
    const QStringList widths = ImageWidths(browser);
    QVERIFY2(!widths.isEmpty(), "the page's images did not finish loading");
    QStringList names;
    for (const QString& entry : widths) {
        names.append(entry.section(u'=', 0, 0));
        QVERIFY2(entry.section(u'=', 1).toInt() > 0, qPrintable(widths.join(u' ')));
    }
    for (const QString& name : expected) {
        QVERIFY2(names.contains(name), qPrintable(widths.join(u' ')));
    }
}

// A sample test with the files it names, copied into a folder that cannot take a page
// file, and the browser window to take the test in.
class ReadOnlyFolder {
public:
    ReadOnlyFolder(const QString& test, const QStringList& files)
        : m_folder(m_root.filePath(QStringLiteral("Тесты 6 #1"))),
          m_testPath(m_folder + u'/' + test) {
        const QString samples = QStringLiteral(ARDO_FIXTURES "/../../samples/");
        QDir().mkpath(m_folder + QStringLiteral("/images"));
        QStringList copies = files;
        copies.append(test);
        for (const QString& file : copies) QFile::copy(samples + file, m_folder + u'/' + file);
        // Root writes into a read-only folder all the same: there a folder takes the page
        // file's place, which leaves the page file just as impossible to create.
        if (geteuid() == 0) QDir().mkdir(PagePath());
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    ~ReadOnlyFolder() {
        m_window.Dialog().State().testRunning = false;
        m_window.Dialog().close();
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString PagePath() const { return m_testPath + QStringLiteral(".htm"); }
    BrowserDialog& Dialog() { return m_window.Dialog(); }
    CWebBrowser2& Browser() { return m_window.Browser(); }

    // Starts the test as the start dialog does; true once its page shows, from elsewhere
    // than beside the test.
    bool StartTest() {
        if (!m_window.Open()) return false;
        Browser().Navigate(
            BuildStartTestRequest(QFile::encodeName(m_testPath).toStdString(), "Ann"));
        return WaitUntil(
            [&] {
                const QUrl url = Browser().url();
                return url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".htm")) &&
                       url != QUrl::fromLocalFile(PagePath()) && !Browser().Busy() &&
                       Dialog().State().testRunning;
            },
            kLoadTimeout);
    }

private:
    QTemporaryDir m_root;
    QString m_folder;
    QString m_testPath;
    BrowserWindowFixture m_window;
};

}  // namespace

class ReadOnlyTestFolderTest : public QObject {
    Q_OBJECT

private slots:
    void picturesAndButtonsLoadFromTheTestsFolder();
    void theResultTemplatesButtonLoadsFromTheTestsFolder();
};

void ReadOnlyTestFolderTest::picturesAndButtonsLoadFromTheTestsFolder() {
    RecordedMessages messages;
    ReadOnlyFolder folder(
        QStringLiteral("geometry-8.q"),
        {QStringLiteral("images/right-triangle.png"), QStringLiteral("images/finish-button.png")});
    QVERIFY(folder.StartTest());
    QVERIFY(!QFileInfo(folder.PagePath()).isFile());
    VerifyImagesLoaded(folder.Browser(),
                       {QStringLiteral("right-triangle.png"), QStringLiteral("finish-button.png")});
    SaveScreenshot(folder.Dialog(), QStringLiteral("read-only-folder.png"));
}

void ReadOnlyTestFolderTest::theResultTemplatesButtonLoadsFromTheTestsFolder() {
    RecordedMessages messages;
    ReadOnlyFolder folder(
        QStringLiteral("geography-6.tst"),
        {QStringLiteral("geography-6-result.htm"), QStringLiteral("images/continue-button.png")});
    QVERIFY(folder.StartTest());
    QCOMPARE(
        RunJavaScript(folder.Browser().page(), QStringLiteral("SendResault(); 'sent'")).toString(),
        QStringLiteral("sent"));
    QVERIFY(WaitUntil(
        [&] {
            return !folder.Dialog().State().testRunning && !folder.Browser().Busy() &&
                   RunJavaScript(folder.Browser().page(),
                                 QStringLiteral("document.body ? document.body.innerHTML : ''"))
                       .toString()
                       .contains(QLatin1String("continue-button.png"));
        },
        kLoadTimeout));
    VerifyImagesLoaded(folder.Browser(), {QStringLiteral("continue-button.png")});
}

ARDO_SHELL_TEST_MAIN(ReadOnlyTestFolderTest)

#include "ReadOnlyTestFolderTest.moc"
