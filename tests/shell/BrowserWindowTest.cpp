// The browser control and the browser window in the real web engine: the res scheme, the
// navigation hook, what the engine must not do on its own, and the window's rules.

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>

#include <algorithm>
#include <fstream>
#include <utility>

#include "shell/common/FileDialog.h"
#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "shell/testwindow/ResSchemeHandler.h"
#include "tests/support/qt/ShellTest.h"

using namespace ardo;

namespace {

constexpr int kLoadTimeout = kBusyMachineTimeout;

// How long a check that the engine does nothing gives it to do the wrong thing: a load it
// should not start, a window it should not open, a file it should not write all begin
// within a few milliseconds.
constexpr int kNothingHappensMs = 100;

// Answers HTTP requests on the loopback interface only once told to, so that a page stays
// loading for as long as the test needs.
class HeldServer : public QTcpServer {
public:
    HeldServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) m_waiting.append(socket);
            if (m_released) Answer();
        });
        listen(QHostAddress::LocalHost);
    }
    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/slow").arg(serverPort())); }
    // Answers every request so far and every one to come.
    void Release() {
        m_released = true;
        Answer();
    }

private:
    void Answer() {
        for (QTcpSocket* socket : std::exchange(m_waiting, {})) {
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                "Content-Length: 27\r\n\r\n<html><body>slow</body></html>");
            socket->disconnectFromHost();
        }
    }

    QList<QTcpSocket*> m_waiting;
    bool m_released = false;
};

// Until the control's first page (the blank page, in a browser window) has loaded.
bool WaitUntilComplete(CWebBrowser2& browser) {
    return WaitUntil(
        [&] { return browser.ReadyState() == CWebBrowser2::kComplete && !browser.Busy(); },
        kLoadTimeout);
}

enum class CloseBy { Button, Escape, EscapeInPage };

// A documents folder of the test's own with a Cyrillic name, named in the user's folder
// settings (user-dirs.dirs) while the object lives.
class DocumentsFolder : public QTemporaryDir {
public:
    DocumentsFolder() : m_previous(qgetenv("XDG_CONFIG_HOME")) {
        const QString config = QTemporaryDir::filePath(QStringLiteral("config"));
        QDir().mkpath(config);
        QDir().mkpath(path());
        WriteFile(config + QStringLiteral("/user-dirs.dirs"),
                  "XDG_DOCUMENTS_DIR=\"" + path().toUtf8() + "\"\n");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    }
    ~DocumentsFolder() {
        if (m_previous.isEmpty()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", m_previous);
        }
    }
    QString path() const { return QTemporaryDir::path() + QStringLiteral("/Документы"); }
    QString File(const QString& name) const { return path() + u'/' + name; }

private:
    QByteArray m_previous;
};

}  // namespace

Q_DECLARE_METATYPE(CloseBy)

class BrowserWindowTest : public QObject {
    Q_OBJECT

private slots:
    void resSchemeResources_data();
    void resSchemeResources();
    void startsOnTheBlankPage();
    void filePagesLoadTheButtonImages();
    void navigationsReachTheHookAndCanBeCancelled();
    void aRequestIsAnsweredAsTheWindowComesUp();
    void pagesAfterTheBlankPageStayUnderTheHook();
    void engineOpensNoWindowAndIgnoresBackAndDrops();
    void closeIsRefusedWhileATestRuns_data();
    void closeIsRefusedWhileATestRuns();
    void textSizeCycles();
    void showPageWaitsUntilTheControlIsIdle();
    void showPageNamesPathsOfAnyLetters();
    void pageWithoutCharsetReadsAsWindows1251();
    void minimisingHidesTheWindow();
    void resizeRule();
    void bannerComesFromTheLogoFile();
    void saveAsWritesThePage();
    void printGoesThroughThePrintDialog();

private:
    QTemporaryDir m_dir;
};

void BrowserWindowTest::resSchemeResources_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("mimeType");
    QTest::newRow("blank page") << "/opt/ardo/ardo/137" << QByteArray("text/html");
    QTest::newRow("ready") << "/opt/ardo/ardo/GIF/ready.gif" << QByteArray("image/svg+xml");
    QTest::newRow("continue, other case")
        << "/c:/Ardo/ARDO.EXE/gif/CONTINUE.GIF" << QByteArray("image/svg+xml");
    QTest::newRow("list") << "/a b/ардо/GIF/list.gif" << QByteArray("image/svg+xml");
    QTest::newRow("unknown image") << "/opt/ardo/ardo/GIF/other.gif" << QByteArray();
    QTest::newRow("another id") << "/opt/ardo/ardo/138" << QByteArray();
}

void BrowserWindowTest::resSchemeResources() {
    QFETCH(QString, path);
    QFETCH(QByteArray, mimeType);
    QByteArray content;
    QByteArray foundType;
    QCOMPARE(ResSchemeHandler::Lookup(path, &content, &foundType), !mimeType.isEmpty());
    QCOMPARE(foundType, mimeType);
    if (path.endsWith(QLatin1String("/137"))) {
        QCOMPARE(content, QByteArray("<html>\r\n<body bgcolor=silver>\r\n</body>\r\n</html>"));
        QCOMPARE(content.size(), 47);
    }
}

void BrowserWindowTest::startsOnTheBlankPage() {
    BrowserDialog dialog("/opt/ardo/ardo");
    CWebBrowser2& browser = dialog.Browser();
    QVERIFY(WaitUntilComplete(browser));
    QCOMPARE(browser.url().scheme(), QStringLiteral("res"));
    QCOMPARE(browser.url().path(), QStringLiteral("/opt/ardo/ardo/137"));
    QCOMPARE(RunJavaScript(browser.page(), QStringLiteral("document.body.bgColor")).toString(),
             QStringLiteral("silver"));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Тарволин v2.60"));
}

void BrowserWindowTest::filePagesLoadTheButtonImages() {
    // The pages name the images through the program's path, whatever letters it holds.
    const QByteArray base = "res:///opt/my ardo/\xd0\xb0\xd1\x80\xd0\xb4\xd0\xbe/ardo";
    const QString page = m_dir.filePath(QStringLiteral("images.htm"));
    WriteFile(page, "<html><body><img id=ready src=\"" + base +
                        "/GIF/ready.gif\">"
                        "<img id=continue src=\"" +
                        base +
                        "/GIF/continue.gif\">"
                        "<img id=list src=\"" +
                        base +
                        "/GIF/list.gif\">"
                        "<img id=missing src=\"" +
                        base + "/GIF/missing.gif\"></body></html>");
    CWebBrowser2 browser;
    browser.Navigate(QUrl::fromLocalFile(page));
    QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(page)));
    const QString widths = QStringLiteral(
        "Array.from(document.images).map(i => i.id + '=' + (i.complete ? i.naturalWidth : -1))"
        ".join(' ')");
    QVERIFY(
        WaitUntil([&] { return !RunJavaScript(browser.page(), widths).toString().contains("-1"); },
                  kLoadTimeout));
    const QStringList loaded = RunJavaScript(browser.page(), widths).toString().split(' ');
    QCOMPARE(loaded.size(), 4);
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(loaded[i].section('=', 1).toInt() > 0, qPrintable(loaded[i]));
    }
    QCOMPARE(loaded[3], QStringLiteral("missing=0"));
}

void BrowserWindowTest::navigationsReachTheHookAndCanBeCancelled() {
    const QString page = m_dir.filePath(QStringLiteral("start.htm"));
    WriteFile(page, "<html><body>start</body></html>");
    CWebBrowser2 browser;
    QStringList seen;
    browser.SetBeforeNavigate2([&](const std::string& url, bool& cancel) {
        seen.append(QString::fromStdString(url));
        cancel = url.find("QQQQQ") != std::string::npos;
    });
    browser.Navigate(QUrl::fromLocalFile(page));
    QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(page)));
    QCOMPARE(seen, QStringList{QUrl::fromLocalFile(page).toEncoded()});

    // An 8-bit request keeps its bytes: Windows-1251 letters and a blank arrive escaped,
    // and escaped separators stay escaped.
    seen.clear();
    browser.Navigate(
        std::string("http://ardo.invalid/QQQQQ?action=StartTest&name=\xC8\xE2 "
                    "\xE0&x=%26%2B%25+b"));
    QVERIFY(WaitUntil([&] { return !seen.isEmpty(); }, kLoadTimeout));
    QCOMPARE(seen.first(),
             QStringLiteral(
                 "http://ardo.invalid/QQQQQ?action=StartTest&name=%C8%E2%20%E0&x=%26%2B%25+b"));
    RunEventsFor(kNothingHappensMs);
    QCOMPARE(browser.url(), QUrl::fromLocalFile(page));
    QVERIFY(!browser.Busy());
    QCOMPARE(browser.ReadyState(), int(CWebBrowser2::kComplete));

    // A navigation made by the page's own script reaches the hook too.
    seen.clear();
    browser.page()->runJavaScript(
        QStringLiteral("location.href = 'http://ardo.invalid/QQQQQ?action=Continue'"));
    QVERIFY(WaitUntil([&] { return !seen.isEmpty(); }, kLoadTimeout));
    QCOMPARE(seen.first(), QStringLiteral("http://ardo.invalid/QQQQQ?action=Continue"));
    RunEventsFor(kNothingHappensMs);
    QCOMPARE(browser.url(), QUrl::fromLocalFile(page));
    QVERIFY(!browser.Busy());
    QCOMPARE(BodyText(browser), QStringLiteral("start"));
}

// The start dialog navigates to its request and brings the window up: the request is
// answered by then, and the engine, which gets to it later, does not ask again. The page
// the request writes still goes to the page prepared for it, not to the blank page's.
void BrowserWindowTest::aRequestIsAnsweredAsTheWindowComesUp() {
    BrowserDialog dialog("/opt/ardo/ardo");
    CWebBrowser2& browser = dialog.Browser();
    QVERIFY(WaitUntilComplete(browser));
    QStringList seen;
    browser.SetBeforeNavigate2([&](const std::string& url, bool& cancel) {
        seen.append(QString::fromStdString(url));
        cancel = url.find("QQQQQ") != std::string::npos;
    });
    const QString request = QStringLiteral("http://ardo.invalid/QQQQQ?action=StartTest&name=%C8");
    // The page prepared for the first file page has started too, as it has by the time a
    // pupil has typed a name.
    QVERIFY(WaitUntil(
        [&] {
            const QList<QWebEnginePage*> pages = browser.findChildren<QWebEnginePage*>();
            return std::none_of(pages.begin(), pages.end(),
                                [](const QWebEnginePage* page) { return page->isLoading(); });
        },
        kLoadTimeout));

    const QWebEnginePage* blankPage = browser.page();
    browser.Navigate(request.toStdString());
    dialog.BringUp();
    QCOMPARE(seen, QStringList{request});
    RunEventsFor(kNothingHappensMs);
    QCOMPARE(seen, QStringList{request});
    QVERIFY(!browser.Busy());
    QCOMPARE(browser.url().scheme(), QStringLiteral("res"));
    const QString page = m_dir.filePath(QStringLiteral("started.q.htm"));
    WriteFile(page, "<html><body>started</body></html>");
    dialog.PostShowPage(QFile::encodeName(page).toStdString());
    QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(page)));
    QCOMPARE(BodyText(browser), QStringLiteral("started"));
    QVERIFY(browser.page() != blankPage);
    dialog.LoadBlankPage();
    QVERIFY(WaitUntil(
        [&] { return !browser.Busy() && browser.url().scheme() == QStringLiteral("res"); },
        kLoadTimeout));

    // Left to the engine, it is asked about once as well.
    seen.clear();
    browser.Navigate(request.toStdString());
    QVERIFY(WaitUntil([&] { return !seen.isEmpty(); }, kLoadTimeout));
    dialog.BringUp();
    RunEventsFor(kNothingHappensMs);
    QCOMPARE(seen, QStringList{request});
    QCOMPARE(browser.url().scheme(), QStringLiteral("res"));
}

// The first file page after the blank page is shown in a page made for it in advance. Every
// navigation of the page shown still reaches the hook, once, however often the window goes
// from the blank page to a test page and back.
void BrowserWindowTest::pagesAfterTheBlankPageStayUnderTheHook() {
    BrowserDialog dialog("/opt/ardo/ardo");
    CWebBrowser2& browser = dialog.Browser();
    QStringList seen;
    browser.SetBeforeNavigate2([&](const std::string& url, bool& cancel) {
        seen.append(QString::fromStdString(url));
        cancel = url.find("QQQQQ") != std::string::npos;
    });
    QVERIFY(WaitUntil([&] { return !browser.Busy(); }, kLoadTimeout));
    browser.SetTextSize(4);
    for (int round = 0; round < 2; ++round) {
        const QString page = m_dir.filePath(QStringLiteral("test %1.q.htm").arg(round));
        WriteFile(page, "<html><body>\xC2\xEE\xEF\xF0\xEE\xF1</body></html>");
        seen.clear();
        dialog.PostShowPage(QFile::encodeName(page).toStdString());
        QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(page)));
        QCOMPARE(seen, QStringList{QUrl::fromLocalFile(page).toEncoded()});
        QCOMPARE(BodyText(browser), QStringLiteral("Вопрос"));
        QCOMPARE(browser.zoomFactor(), CWebBrowser2::ZoomFactorOf(4));

        // The page's own script is refused as on any page.
        seen.clear();
        browser.page()->runJavaScript(
            QStringLiteral("location.href = 'http://ardo.invalid/QQQQQ?action=Ready'"));
        QVERIFY(WaitUntil([&] { return !seen.isEmpty(); }, kLoadTimeout));
        QCOMPARE(seen, QStringList{QStringLiteral("http://ardo.invalid/QQQQQ?action=Ready")});
        RunEventsFor(kNothingHappensMs);
        QCOMPARE(browser.url(), QUrl::fromLocalFile(page));

        dialog.LoadBlankPage();
        QVERIFY(WaitUntil(
            [&] { return !browser.Busy() && browser.url().scheme() == QStringLiteral("res"); },
            kLoadTimeout));
    }
}

void BrowserWindowTest::engineOpensNoWindowAndIgnoresBackAndDrops() {
    const QString first = m_dir.filePath(QStringLiteral("first.htm"));
    const QString second = m_dir.filePath(QStringLiteral("second.htm"));
    WriteFile(first, "<html><body>first</body></html>");
    WriteFile(second, "<html><body>second</body></html>");
    CWebBrowser2 browser;
    browser.Navigate(QUrl::fromLocalFile(first));
    QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(first)));
    browser.Navigate(QUrl::fromLocalFile(second));
    QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(second)));

    // Each would start a load, however quickly a local file comes again.
    QSignalSpy loads(browser.page(), &QWebEnginePage::loadStarted);
    for (const QWebEnginePage::WebAction action : {QWebEnginePage::Back, QWebEnginePage::Reload}) {
        browser.page()->triggerAction(action);
        RunEventsFor(kNothingHappensMs);
        QCOMPARE(loads.size(), 0);
        QCOMPARE(browser.url(), QUrl::fromLocalFile(second));
        QVERIFY(!browser.Busy());
    }
    QCOMPARE(browser.contextMenuPolicy(), Qt::NoContextMenu);

    // Neither window.open nor a link with a target opens a window or leaves the page.
    const int windows = QApplication::topLevelWidgets().size();
    browser.page()->runJavaScript(
        QStringLiteral("window.open('first.htm');"
                       "var a = document.createElement('a');"
                       "a.href = 'first.htm'; a.target = '_blank';"
                       "document.body.appendChild(a); a.click();"));
    RunEventsFor(kNothingHappensMs);
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    QCOMPARE(loads.size(), 0);
    QCOMPARE(browser.url(), QUrl::fromLocalFile(second));

    // Drops go to the engine's own child widget, which takes none.
    QWidget* surface = browser.focusProxy();
    QVERIFY(surface);
    QVERIFY(!surface->acceptDrops());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(first)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &drop);
    RunEventsFor(kNothingHappensMs);
    QCOMPARE(loads.size(), 0);
    QCOMPARE(browser.url(), QUrl::fromLocalFile(second));
}

void BrowserWindowTest::closeIsRefusedWhileATestRuns_data() {
    QTest::addColumn<CloseBy>("by");
    QTest::newRow("close button") << CloseBy::Button;
    QTest::newRow("escape key") << CloseBy::Escape;
    QTest::newRow("escape key in the page") << CloseBy::EscapeInPage;
}

void BrowserWindowTest::closeIsRefusedWhileATestRuns() {
    QFETCH(CloseBy, by);
    RecordedMessages messages;
    QWidget mainWindow;
    mainWindow.showMinimized();
    BrowserDialog dialog("/opt/ardo/ardo");
    dialog.SetMainWindow(&mainWindow);
    const QString page = m_dir.filePath(QStringLiteral("test page.htm"));
    WriteFile(page, "<html><body>questions</body></html>");
    dialog.Browser().Navigate(QUrl::fromLocalFile(page));
    QVERIFY(WaitUntilIdleAt(dialog.Browser(), QUrl::fromLocalFile(page)));
    dialog.show();
    dialog.State().shown = true;
    dialog.State().testRunning = true;
    if (by == CloseBy::EscapeInPage) {
        // The test-taker has clicked into the page: the key goes to the engine first.
        QVERIFY(WaitUntilActive(dialog));
        QWidget* surface = dialog.Browser().focusProxy();
        QVERIFY(surface);
        surface->setFocus();
        WaitUntil([&] { return surface->hasFocus(); });
        QVERIFY(surface->hasFocus());
    }
    const auto closeWindow = [&] {
        switch (by) {
            case CloseBy::Button:
                dialog.close();
                break;
            case CloseBy::Escape:
                QTest::keyClick(&dialog, Qt::Key_Escape);
                break;
            case CloseBy::EscapeInPage:
                QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
                break;
        }
    };

    closeWindow();
    WaitUntil([&] { return messages.All().size() == 1; });
    QCOMPARE(messages.All().size(), 1);
    QCOMPARE(messages.All()[0].caption, QStringLiteral("Внимание!!!"));
    QCOMPARE(messages.All()[0].text, QStringLiteral("Вы не можете прервать экзамен!!!\n"
                                                    "Нажмите кнопку \"Готово\" для завершения."));
    QCOMPARE(messages.All()[0].icon, QMessageBox::NoIcon);
    RunEventsFor(kNothingHappensMs);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.State().shown);
    QVERIFY(dialog.State().testRunning);
    QCOMPARE(dialog.Browser().url(), QUrl::fromLocalFile(page));

    // Once the answers are in, a close puts the window away and brings the main window back.
    dialog.State().testRunning = false;
    closeWindow();
    WaitUntil([&] { return !dialog.isVisible(); });
    QVERIFY(!dialog.isVisible());
    QCOMPARE(messages.All().size(), 1);
    QVERIFY(!dialog.State().shown);
    QVERIFY(!mainWindow.isMinimized());
    QVERIFY(WaitUntil([&] { return dialog.Browser().url().path().endsWith(QLatin1String("/137")); },
                      kLoadTimeout));
}

void BrowserWindowTest::textSizeCycles() {
    BrowserDialog dialog("/opt/ardo/ardo");
    CWebBrowser2& browser = dialog.Browser();
    const QString page = m_dir.filePath(QStringLiteral("text.htm"));
    WriteFile(page, "<html><body>text</body></html>");
    browser.Navigate(QUrl::fromLocalFile(page));
    QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(page)));
    auto* button = dialog.findChild<QToolButton*>(QStringLiteral("zoomButton"));
    QVERIFY(button);

    QCOMPARE(dialog.TextSizeLevel(), 2);
    QList<int> levels;
    QList<double> factors;
    for (int press = 0; press < 6; ++press) {
        button->click();
        levels.append(dialog.TextSizeLevel());
        factors.append(browser.zoomFactor());
    }
    QCOMPARE(levels, (QList<int>{3, 4, 0, 1, 2, 3}));
    for (int i = 0; i < levels.size(); ++i) {
        QCOMPARE(factors[i], CWebBrowser2::ZoomFactorOf(levels[i]));
    }
    QVERIFY(CWebBrowser2::ZoomFactorOf(0) < CWebBrowser2::ZoomFactorOf(1));
    QCOMPARE(CWebBrowser2::ZoomFactorOf(2), 1.0);
    QVERIFY(CWebBrowser2::ZoomFactorOf(3) < CWebBrowser2::ZoomFactorOf(4));

    // The size stays for the next page, and the button does nothing while a page loads.
    browser.Navigate(QUrl::fromLocalFile(page + QStringLiteral("?again")));
    QVERIFY(WaitUntil([&] { return browser.Busy(); }, kLoadTimeout));
    button->click();
    QCOMPARE(dialog.TextSizeLevel(), 3);
    QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(page + QStringLiteral("?again"))));
    QCOMPARE(browser.zoomFactor(), CWebBrowser2::ZoomFactorOf(3));
}

void BrowserWindowTest::showPageWaitsUntilTheControlIsIdle() {
    HeldServer server;
    QVERIFY(server.isListening());
    BrowserDialog dialog("/opt/ardo/ardo");
    CWebBrowser2& browser = dialog.Browser();
    QVERIFY(WaitUntil([&] { return !browser.Busy(); }, kLoadTimeout));
    const QString first = m_dir.filePath(QStringLiteral("first page.htm"));
    const QString second = m_dir.filePath(QStringLiteral("second page.htm"));
    WriteFile(first, "<html><body>first</body></html>");
    WriteFile(second, "<html><body>second</body></html>");

    browser.Navigate(server.Url());
    QVERIFY(WaitUntil([&] { return browser.Busy(); }, kLoadTimeout));
    dialog.PostShowPage(QFile::encodeName(first).toStdString());
    RunEventsFor(kNothingHappensMs);
    QVERIFY(browser.Busy());
    // What is shown once the control is idle is the page asked for last.
    dialog.PostShowPage(QFile::encodeName(second).toStdString());
    server.Release();
    QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(second)));
    QCOMPARE(BodyText(browser), QStringLiteral("second"));
}

void BrowserWindowTest::showPageNamesPathsOfAnyLetters() {
    BrowserDialog dialog("/opt/ardo/ardo");
    CWebBrowser2& browser = dialog.Browser();
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Мои тесты #1 & 100%")));
    const QString page = m_dir.filePath(QStringLiteral("Мои тесты #1 & 100%/физика 7.q.htm"));
    WriteFile(page, "<html><body>page</body></html>");
    dialog.PostShowPage(QFile::encodeName(page).toStdString());
    QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(page)));
    QCOMPARE(browser.url().toLocalFile(), page);
    QCOMPARE(BodyText(browser), QStringLiteral("page"));

    // A name that is no UTF-8 ("журнал" in Windows-1251) is shown all the same.
    const std::string raw =
        QFile::encodeName(m_dir.path()).toStdString() + "/\xE6\xF3\xF0\xED\xE0\xEB.htm";
    {
        std::ofstream out(raw, std::ios::binary);
        out << "<html><body>journal</body></html>";
    }
    dialog.PostShowPage(raw);
    QVERIFY(
        WaitUntil([&] { return !browser.Busy() && BodyText(browser) == QStringLiteral("journal"); },
                  kLoadTimeout));
}

// A short test without a charset declaration gives the engine too little to guess from:
// its Windows-1251 bytes are read as Windows-1251, not as mojibake.
void BrowserWindowTest::pageWithoutCharsetReadsAsWindows1251() {
    BrowserDialog dialog("/opt/ardo/ardo");
    CWebBrowser2& browser = dialog.Browser();
    const QString page = m_dir.filePath(QStringLiteral("short.q.htm"));
    WriteFile(page, "<html><body>2+2=? \xC4\xE0</body></html>");
    browser.Navigate(QUrl::fromLocalFile(page));
    QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(page)));
    QCOMPARE(BodyText(browser), QStringLiteral("2+2=? Да"));
}

void BrowserWindowTest::minimisingHidesTheWindow() {
    BrowserDialog dialog("/opt/ardo/ardo");
    dialog.show();
    QVERIFY(WaitUntilExposed(dialog));
    dialog.showMinimized();
    QVERIFY(WaitUntil([&] { return !dialog.isVisible(); }, kLoadTimeout));
}

void BrowserWindowTest::resizeRule() {
    BrowserDialog dialog("/opt/ardo/ardo");
    dialog.resize(500, 300);
    dialog.show();
    QVERIFY(WaitUntilExposed(dialog));
    WaitUntil([&] { return dialog.Browser().geometry() == QRect(0, 26, 500, 274); });
    QCOMPARE(dialog.Browser().geometry(), QRect(0, 26, 500, 274));
    // A client area too low for the strip leaves the control where it was.
    dialog.setMinimumSize(0, 0);
    dialog.resize(400, 20);
    WaitUntil([&] { return dialog.height() == 20; });
    QCOMPARE(dialog.height(), 20);
    QCOMPARE(dialog.Browser().geometry(), QRect(0, 26, 500, 274));
    dialog.resize(400, 26);
    WaitUntil([&] { return dialog.Browser().geometry() == QRect(0, 26, 400, 0); });
    QCOMPARE(dialog.Browser().geometry(), QRect(0, 26, 400, 0));
}

void BrowserWindowTest::bannerComesFromTheLogoFile() {
    const QString previous = QDir::currentPath();
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("logo")));
    QVERIFY(QDir::setCurrent(folder.path()));
    {
        BrowserDialog dialog("/opt/ardo/ardo");
        auto* banner = dialog.findChild<QLineEdit*>(QStringLiteral("bannerEdit"));
        QVERIFY(banner);
        QCOMPARE(banner->text(), QString());
    }
    // Windows-1251: "Школа №5".
    WriteFile(folder.filePath(QStringLiteral("logo/lgt")), "\xD8\xEA\xEE\xEB\xE0 \xB9\x35");
    {
        BrowserDialog dialog("/opt/ardo/ardo");
        auto* banner = dialog.findChild<QLineEdit*>(QStringLiteral("bannerEdit"));
        QCOMPARE(banner->text(), QStringLiteral("Школа №5"));
        QVERIFY(banner->isReadOnly());
    }
    QVERIFY(QDir::setCurrent(previous));
}

void BrowserWindowTest::saveAsWritesThePage() {
    BrowserDialog dialog("/opt/ardo/ardo");
    CWebBrowser2& browser = dialog.Browser();
    const QString page = m_dir.filePath(QStringLiteral("result.htm"));
    WriteFile(page, "<html><body><p>Оценка: 5</p></body></html>");
    browser.Navigate(QUrl::fromLocalFile(page));
    QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(page)));

    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("сохранено.htm"));
    FileDialog::ClearAnswers();
    FileDialog::QueueAnswer(saved);
    dialog.findChild<QToolButton*>(QStringLiteral("saveAsButton"))->click();
    QCOMPARE(FileDialog::QueuedAnswerCount(), 0);
    QVERIFY(WaitUntil(
        [&] { return QString::fromUtf8(ReadBytes(saved)).contains(QStringLiteral("Оценка: 5")); },
        kLoadTimeout));

    // Cancelling the dialog saves nothing.
    FileDialog::QueueAnswer(QString());
    dialog.SaveAs();
    RunEventsFor(kNothingHappensMs);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             QStringList{QStringLiteral("сохранено.htm")});

    // Shown, the dialog opens in the documents folder with the page's name filled in.
    const DocumentsFolder documents;
    bool shown = false;
    WhenIdle([&] {
        auto* fileDialog = WaitForModal<QFileDialog>();
        QVERIFY(fileDialog);
        shown = true;
        QCOMPARE(fileDialog->directory().absolutePath(), documents.path());
        auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("result.htm"));
        fileDialog->reject();
    });
    dialog.SaveAs();
    QVERIFY(shown);
}

void BrowserWindowTest::printGoesThroughThePrintDialog() {
    BrowserDialog dialog("/opt/ardo/ardo");
    CWebBrowser2& browser = dialog.Browser();
    const QString page = m_dir.filePath(QStringLiteral("print.htm"));
    WriteFile(page,
              "<html><head><meta charset=\"windows-1251\"></head><body><h1>Questions"
              "</h1><p>\xC2\xEE\xEF\xF0\xEE\xF1 1</p></body></html>");
    browser.Navigate(QUrl::fromLocalFile(page));
    QVERIFY(WaitUntilIdleAt(browser, QUrl::fromLocalFile(page)));

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    const DocumentsFolder documents;
    bool asked = false;
    WhenIdle([&] {
        auto* printDialog = WaitForModal<QPrintDialog>();
        QVERIFY(printDialog);
        asked = true;
        // Without a printer on the machine the dialog offers a PDF file, named after the
        // page, in the documents folder: the test takes another name.
        auto* fileName = printDialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(fileName);
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            QCOMPARE(fileName->text(), documents.File(QStringLiteral("print.pdf")));
        }
        fileName->setText(pdf);
        printDialog->accept();
    });
    QSignalSpy finished(&browser, &CWebBrowser2::PrintFinished);
    dialog.findChild<QToolButton*>(QStringLiteral("printButton"))->click();
    QVERIFY(asked);
    QVERIFY(WaitUntil([&] { return QFileInfo(pdf).size() > 0; }, kLoadTimeout));
    // The control takes no second print job until the first has finished.
    QVERIFY(WaitUntil([&] { return !finished.isEmpty(); }, kLoadTimeout));
    QCOMPARE(finished.first().first().toBool(), true);
    QFile printed(pdf);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.read(5) == "%PDF-");
    // The engine's own PDF: the page's text is text in it, not a picture of it.
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QVERIFY2(text.waitForFinished(), "pdftotext (poppler-utils) is needed");
    const QString extracted = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(extracted.contains(QStringLiteral("Questions")) &&
                 extracted.contains(QStringLiteral("Вопрос 1")),
             qPrintable(extracted));
    QVERIFY2(QFileInfo(pdf).size() < 100 * 1024,
             qPrintable(QString::number(QFileInfo(pdf).size())));

    // A file that cannot be written is named in a message.
    RecordedMessages messages;
    const QString unwritable = folder.filePath(QStringLiteral("нет такой папки/printed.pdf"));
    WhenIdle([&] {
        if (auto* printDialog = WaitForModal<QPrintDialog>()) {
            printDialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(unwritable);
            printDialog->accept();
        }
    });
    browser.ExecWB(CWebBrowser2::kPrint);
    QVERIFY(WaitUntil([&] { return finished.size() == 2; }, kLoadTimeout));
    QCOMPARE(finished.last().first().toBool(), false);
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY2(messages.Texts().first().contains(unwritable), qPrintable(messages.Texts().first()));

    // Cancelling the dialog prints nothing.
    QFile::remove(pdf);
    bool cancelled = false;
    WhenIdle([&] {
        if (auto* printDialog = WaitForModal<QPrintDialog>()) {
            cancelled = true;
            printDialog->reject();
        }
    });
    browser.ExecWB(CWebBrowser2::kPrint);
    QVERIFY(cancelled);
    RunEventsFor(kNothingHappensMs);
    QVERIFY(!QFileInfo::exists(pdf));
}

ARDO_SHELL_TEST_MAIN(BrowserWindowTest)
#include "BrowserWindowTest.moc"
