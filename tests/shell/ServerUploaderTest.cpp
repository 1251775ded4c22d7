// The program's hand-over to the results server: a push returns at once and runs on a
// worker thread; what the server takes leaves the spool, and what it cannot take stays
// for the next push; a test taken in the browser window reaches the server.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <sstream>

#include "platform/Settings.h"
#include "results/ResultServer.h"
#include "results/ResultSpool.h"
#include "results/ResultsFile.h"
#include "shell/results/ResultsWindow.h"
#include "shell/results/ServerUploader.h"
#include "shell/start/StartDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ResultSamples.h"
#include "tests/support/TempFolder.h"
#include "tests/support/qt/BrowserWindowFixture.h"
#include "tests/support/qt/ShellTest.h"
#include "tests/support/qt/Wait.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

bool Spool(ResultSpool& spool, const ResultEvent& event) {
    std::string error;
    return spool.Keep(
        {event.id, ResultsFile::Row(event), "", {{SpoolDestination::Kind::Server, ""}}}, error);
}

std::size_t Waiting(const ResultSpool& spool) {
    std::vector<std::string> problems;
    return spool.Events(problems).size();
}

}  // namespace

class ServerUploaderTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_server.reset(); }
    void pushesOffTheGuiThreadAndKeepsWhatCannotGo();
    void aPupilsResultReachesTheServer();
    void aServerThatCannotTakeTheResultsIsShownWhereTheTeacherLooks();

private:
    // A private server with the schema, fresh for each test.
    std::unique_ptr<test::PostgresServer> m_server;
};

void ServerUploaderTest::init() {
    if (test::PostgresServer::BinaryFolder().empty()) {
        QSKIP("PostgreSQL's initdb and pg_ctl are not installed (Debian package postgresql)");
    }
    m_server = std::make_unique<test::PostgresServer>();
    QCOMPARE(QString::fromStdString(m_server->Error()), QString());
    QVERIFY(ResultServer(m_server->ConnectionString()).CreateSchema());
}

void ServerUploaderTest::pushesOffTheGuiThreadAndKeepsWhatCannotGo() {
    test::PostgresServer& server = *m_server;
    testing::TempFolder folder;
    ResultSpool spool(folder.Path() + "/state/ardo/spool");

    ServerUploader uploader(server.ConnectionString(), spool.Folder());
    QSignalSpy pushed(&uploader, &ServerUploader::Pushed);
    QVERIFY(Spool(spool, test::FinishedEvent(test::Uuid(1, 1))));
    uploader.PushSoon();
    QVERIFY(uploader.IsPushing());  // returned before the work was done
    uploader.PushSoon();            // asked again meanwhile: one more push follows
    QVERIFY(pushed.wait(10000));
    QCOMPARE(pushed.takeFirst().at(0).value<ServerUploader::Report>().server.sent, 1);
    QVERIFY(pushed.wait(10000));
    QCOMPARE(pushed.takeFirst().at(0).value<ServerUploader::Report>().server.sent, 0);
    QCOMPARE(Waiting(spool), 0u);
    QCOMPARE(server.Query("SELECT count(*) FROM result_events"), std::string("1"));

    // With the server away the result waits in the spool, and goes once it is back.
    QVERIFY(server.Stop());
    QVERIFY(Spool(spool, test::FinishedEvent(test::Uuid(1, 2))));
    uploader.PushSoon();
    QVERIFY(pushed.wait(20000));
    const auto away = pushed.takeFirst().at(0).value<ServerUploader::Report>().server;
    QVERIFY(!away.serverReached);
    QCOMPARE(away.left, 1);
    QCOMPARE(Waiting(spool), 1u);
    QVERIFY(server.Start());
    uploader.PushSoon();
    QVERIFY(pushed.wait(10000));
    QCOMPARE(Waiting(spool), 0u);
    QCOMPARE(server.Query("SELECT count(*) FROM result_events"), std::string("2"));
}

// The whole road in the real engine with a server in the settings: the test started and
// finished in the browser window, both events reach the server, and the result page is as
// ever.
void ServerUploaderTest::aPupilsResultReachesTheServer() {
    test::PostgresServer& server = *m_server;
    testing::TempFolder folder;
    folder.Write("config/ardo/ardo.conf",
                 "[results]\nserver = " + server.ConnectionString() + "\n");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder.File("config")));
    qputenv("ARDO_SYSTEM_CONFIG", QByteArray::fromStdString(folder.File("none.conf")));
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(folder.File("state")));
    // The program reads the settings once and gives the windows the server they name.
    std::ostringstream errors;
    const Settings settings = Settings::Load(errors);
    QCOMPARE(QString::fromStdString(errors.str()), QString());
    QCOMPARE(settings.resultsServer, server.ConnectionString());
    const std::string test = folder.Write(
        "tests/arithmetic.q",
        Utf8ToCp1251("<html><title>Счёт</title><body><log file=\"log.htm\"><division>"
                     "<question>Два и два?<answer score=\"1\">четыре<answer score=\"0\">пять"
                     "</division></body></html>"));

    {
        ServerUploader uploader(settings.resultsServer);
        BrowserWindowFixture window(&uploader);
        QVERIFY(window.Open());
        QVERIFY(window.StartTest(QString::fromStdString(test), "Pupil"));
        RunJavaScript(window.Browser().page(),
                      QStringLiteral("document.querySelector('input[name=Q1][value=\"1\"]')"
                                     ".checked = true; SendResault(); 'sent'"));
        QVERIFY(WaitUntil(
            [&] { return BodyText(window.Browser()).contains(QStringLiteral("Статистика")); },
            20000));
        QVERIFY(!BodyText(window.Browser()).contains(QStringLiteral("не записан")));
        QVERIFY(WaitUntil([&] { return server.Query("SELECT count(*) FROM result_events") == "2"; },
                          20000));
    }
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("ARDO_SYSTEM_CONFIG");
    qunsetenv("XDG_STATE_HOME");
    QCOMPARE(server.Query("SELECT points FROM result_events WHERE kind = 'finished'"),
             std::string("1"));
    ResultSpool spool(folder.File("state/ardo/spool"));
    QCOMPARE(Waiting(spool), 0u);
}

// A push the server cannot take is told in the start dialog's status line and in the
// results window's, and both fall silent once the results have gone.
void ServerUploaderTest::aServerThatCannotTakeTheResultsIsShownWhereTheTeacherLooks() {
    test::PostgresServer& server = *m_server;
    testing::TempFolder folder;
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(folder.File("state")));
    ResultSpool spool(ResultSpool::DefaultFolder());
    QVERIFY(Spool(spool, test::FinishedEvent(test::Uuid(2, 1))));
    QVERIFY(Spool(spool, test::FinishedEvent(test::Uuid(2, 2))));
    QVERIFY(server.Stop());

    StartDialog dialog(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
                       {});
    folder.Write("tests/readme.txt", "no tests here");
    dialog.SetTestFolders({folder.File("tests")});
    dialog.SetResultsServer(server.ConnectionString());
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("spoolStatus"));
    QVERIFY(status);
    QSignalSpy pushed(&dialog.Uploader(), &ServerUploader::Pushed);
    dialog.Initialise();  // hands on what earlier runs left
    QVERIFY(pushed.wait(20000));
    QVERIFY(status->isVisibleTo(&dialog));
    QVERIFY2(status->toolTip().startsWith(QStringLiteral("Ждут отправки на сервер результатов: 2. "
                                                         "Сервер результатов недоступен: ")),
             qPrintable(status->toolTip()));
    QVERIFY(!status->toolTip().contains('\n'));
    QVERIFY(!status->text().isEmpty());
    dialog.show();
    SaveScreenshot(dialog, QStringLiteral("start-dialog-results-waiting.png"));

    dialog.findChild<QAction*>(QStringLiteral("actionResults"))->trigger();
    ResultsWindow* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<ResultsWindow*>(top)) window = found;
    }
    QVERIFY(window);
    QSignalSpy loaded(window, &ResultsWindow::Loaded);
    QVERIFY(loaded.wait(10000));
    QVERIFY2(window->Status()->text().contains(status->toolTip()),
             qPrintable(window->Status()->text()));

    // The server is back: the next push takes the results, and the lines go.
    QVERIFY(server.Start());
    dialog.Uploader().PushSoon();
    QVERIFY(pushed.wait(20000));
    QCOMPARE(pushed.last().at(0).value<ServerUploader::Report>().server.sent, 2);
    QVERIFY(status->isHidden());
    QVERIFY2(!window->Status()->text().contains(QStringLiteral("Ждут отправки")),
             qPrintable(window->Status()->text()));
    QCOMPARE(Waiting(spool), 0u);
    window->close();
    qunsetenv("XDG_STATE_HOME");
}

ARDO_SHELL_TEST_MAIN(ServerUploaderTest)
#include "ServerUploaderTest.moc"
