// The real program as a pupil on an account of its own, on a desktop with a window manager
// (a private Xvfb and openbox), driven by the keyboard and the mouse as the pupil would:
// the test window's Save and Print refuse the journal, the results file and the test and leave
// them as they were, and in an exam the
// test window has neither Save nor Print; with the teachers'
// group set in the computer's settings, the results window is refused; without it, an
// encoded test's result shows its details only after the test's password. The accounts are
// made up for the test, so the test runs only as root. Set ARDO_SCREENSHOTS to a folder to
// keep a picture of each step.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "documents/TestSource.h"
#include "results/EventStamp.h"
#include "results/ResultsFile.h"
#include "results/SealedQuestions.h"

#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/qt/DesktopSession.h"
#include "tests/support/qt/ShellTest.h"
#include "tests/support/qt/Wait.h"

using namespace ardo;

namespace {

constexpr int kStartTimeout = 60000;
DesktopSession* g_desktop = nullptr;

// An id that no account or group of the machine has.
uid_t UnusedId(uid_t from) {
    for (uid_t id = from;; ++id) {
        if (::getpwuid(id) == nullptr && ::getgrgid(static_cast<gid_t>(id)) == nullptr) return id;
    }
}

}  // namespace

class PupilAccountTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void theResultsWindowIsRefusedToAPupil();
    void anEncodedTestsDetailsAskItsPassword();
    void theTestWindowsSaveRefusesTheClassRecords_data();
    void theTestWindowsSaveRefusesTheClassRecords();
    void theTestWindowsPrintRefusesTheClassRecords_data();
    void theTestWindowsPrintRefusesTheClassRecords();
    void anExamsTestWindowHasNoSaveNorPrint();

private:
    // Starts the program as a new made-up account with these computer's settings, and
    // waits for its start dialog.
    void StartAsPupil(const std::string& settings, const QStringList& arguments = {});
    // Types a name into the start dialog and starts the selected test; its window.
    QString StartTheTest(bool centred = false);
    // Opens Сервис → Результаты… by its keys; the window that comes, or empty.
    QString OpenResults();
    // A class folder every account writes, under this name, with a test, its journal and its
    // results file, each writable by every account so that only the program's refusal keeps
    // them whole. The test is started as a pupil; its window once the page has loaded and,
    // where refused is the results file, the program's record of the start is in it; empty
    // when it never came.
    QString StartTheClassFolderTest(const std::string& name, const std::string& refused);
    // Clicks the test window's tool bar at x until a new window of the program comes; that
    // window, or empty.
    QString ClickToolBar(const QString& testWindow, const QString& x) const;
    QString WaitForWindow(const QString& title, const QStringList& known = {},
                          int timeout = kStartTimeout) const;
    void Key(const QString& window, const QStringList& keys) const;
    void Screenshot(const QString& name) const;

    testing::TempFolder m_folder;
    QProcess m_program;
    QString m_startDialog;
};

void PupilAccountTest::initTestCase() {
    if (::geteuid() != 0) QSKIP("only root can act as a pupil's account made up for the test");
    if (!g_desktop) QSKIP("no desktop for this test");
    ::chmod(m_folder.Path().c_str(), 0755);
}

void PupilAccountTest::cleanup() {
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
}

void PupilAccountTest::StartAsPupil(const std::string& settings, const QStringList& arguments) {
    static uid_t next = 62000;
    const uid_t pupil = UnusedId(next);
    const gid_t group = static_cast<gid_t>(UnusedId(pupil + 1));
    next = group + 1;
    const std::string name = "pupil" + std::to_string(pupil);
    const QString home = QString::fromStdString(m_folder.File(name));
    QVERIFY(QDir().mkpath(home + "/.config/ardo"));
    QVERIFY(QDir().mkpath(home + "/runtime"));
    // The computer's settings, which the pupil cannot change; the pupil's own file would
    // unset the teachers' group, and is not heeded there.
    const std::string computer = m_folder.Write(name + ".conf", settings);
    ::chmod(computer.c_str(), 0644);
    m_folder.Write(name + "/.config/ardo/ardo.conf", "[teachers]\ngroup =\n");
    for (const QString& path : {home, home + "/.config", home + "/.config/ardo",
                                home + "/.config/ardo/ardo.conf", home + "/runtime"}) {
        QVERIFY(::chown(QFile::encodeName(path).constData(), pupil, group) == 0);
    }
    ::chmod(QFile::encodeName(home + "/runtime").constData(), 0700);

    QProcessEnvironment environment = g_desktop->Environment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("ARDO_SYSTEM_CONFIG"), QString::fromStdString(computer));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + "/.config");
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + "/.local/state");
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + "/runtime");
    environment.insert(QStringLiteral("XDG_SESSION_ID"), QString::fromStdString(name));
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    m_program.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(pupil),
                                                           QStringLiteral("--regid=%1").arg(group),
                                                           QStringLiteral("--clear-groups"),
                                                           QStringLiteral(ARDO_APP_DIR "/ardo")} +
                                                   arguments);
    QVERIFY(m_program.waitForStarted());
    m_startDialog = WaitForWindow(QStringLiteral("Тарволин v2.60"));
    QVERIFY2(!m_startDialog.isEmpty(), "the start dialog never showed");
}

QString PupilAccountTest::OpenResults() {
    const QStringList before = g_desktop->WindowsOf(m_program.processId());
    // On a busy machine the menu may not take the first keys: they are pressed again until
    // a window comes.
    QString window;
    for (int attempt = 0; attempt < 5 && window.isEmpty(); ++attempt) {
        Key(m_startDialog, {QStringLiteral("alt+Cyrillic_es")});
        RunEventsFor(1000);
        Key(m_startDialog, {QStringLiteral("Cyrillic_ie")});
        window = WaitForWindow(QString(), before, 10000);
    }
    return window;
}

QString PupilAccountTest::StartTheTest(bool centred) {
    // The dialog's controls are 480 by 219 pixels below its menu bar, the name box 159
    // pixels down and 238 across: at the window's top left, or in an exam in the middle of
    // the whole screen it is given.
    const QString geometry = g_desktop->Run(QStringLiteral("xdotool"),
                                            {QStringLiteral("getwindowgeometry"), m_startDialog});
    const QString size = geometry.mid(geometry.lastIndexOf(u' ') + 1);
    const int width = size.section(u'x', 0, 0).toInt();
    const int height = size.section(u'x', 1, 1).toInt();
    constexpr int kMenuBar = 18;
    const int x = centred ? width / 2 - 240 + 238 : 238;
    const int y = centred ? kMenuBar + (height - kMenuBar - 219) / 2 + 159 : height - 219 + 159;
    const QStringList before = g_desktop->WindowsOf(m_program.processId());
    // On a busy machine a click may come before the dialog takes it: tried again until the
    // test window comes.
    QString testWindow;
    for (int attempt = 0; attempt < 3 && testWindow.isEmpty(); ++attempt) {
        g_desktop->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_startDialog});
        g_desktop->Run(
            QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), m_startDialog,
             QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
        g_desktop->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("type"), QStringLiteral("Ivanov")});
        g_desktop->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("key"), QStringLiteral("Return")});
        // The test window bears the program's title; a message would bear another.
        testWindow = WaitForWindow(QStringLiteral("Тарволин v2.60"), before, kStartTimeout / 2);
    }
    return testWindow;
}

QString PupilAccountTest::WaitForWindow(const QString& title, const QStringList& known,
                                        int timeout) const {
    QString found;
    WaitUntil(
        [&] {
            for (const QString& window : g_desktop->WindowsOf(m_program.processId())) {
                if (!known.contains(window) &&
                    (title.isEmpty() || g_desktop->TitleOf(window) == title)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

void PupilAccountTest::Key(const QString& window, const QStringList& keys) const {
    g_desktop->Run(QStringLiteral("xdotool"),
                   QStringList{QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    g_desktop->Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
}

void PupilAccountTest::Screenshot(const QString& name) const {
    const QString folder = qEnvironmentVariable("ARDO_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    RunEventsFor(500);
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name)));
}

// With the computer's settings naming the teachers' group: Сервис → Результаты… shows why
// it is refused, and no results window opens.
void PupilAccountTest::theResultsWindowIsRefusedToAPupil() {
    StartAsPupil("[teachers]\ngroup = root\n");  // the made-up account is not in it
    const QString message = OpenResults();
    QVERIFY2(!message.isEmpty(), "no message came");
    Screenshot(QStringLiteral("pupil-results-refused.png"));
    QVERIFY(g_desktop->TitleOf(message) != QStringLiteral("Результаты"));
    Key(message, {QStringLiteral("Return")});
    QVERIFY(
        WaitUntil([&] { return !g_desktop->WindowsOf(m_program.processId()).contains(message); },
                  kStartTimeout));
    for (const QString& window : g_desktop->WindowsOf(m_program.processId())) {
        QVERIFY(g_desktop->TitleOf(window) != QStringLiteral("Результаты"));
    }
}

// Without the group, the results window opens; a double click on an encoded test's result
// asks for its password, and without it no details are shown.
void PupilAccountTest::anEncodedTestsDetailsAskItsPassword() {
    const std::string folder = m_folder.File("class");
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    TestSource encoded;
    encoded.LoadMarkup(
        "<html><head><title>Secret</title></head><body><log file=\"log.htm\">"
        "<division inquire=\"1\"><question>2+2?<answer score=\"1\">4"
        "<answer score=\"0\">5</division></body></html>");
    {
        std::ofstream out(folder + "/secret.q", std::ios::binary);
        QCOMPARE(encoded.Save(out, true, "secret"), 0);
    }
    ResultEvent event;
    event.id = NewEventId();
    event.time = "2026-12-24T10:00:00+03:00";
    event.kind = ResultEvent::Kind::Finished;
    event.testTitle = "Secret";
    event.testFile = folder + "/secret.q";
    event.name = "Anna";
    event.points = event.maxPoints = 1;
    event.percent = 100;
    event.testEncoded = true;
    event.sealedQuestions = SealedQuestions::Encode("1: 1/1 [1]", "secret");
    m_folder.Write("class/log.csv", ResultsFile::FileHead() + ResultsFile::Row(event));
    for (const char* file : {"/secret.q", "/log.csv"}) ::chmod((folder + file).c_str(), 0644);

    StartAsPupil("[tests]\nfolder = " + folder + "\n");
    const QString results = OpenResults();
    QVERIFY2(!results.isEmpty(), "the results window never came");
    QCOMPARE(g_desktop->TitleOf(results), QStringLiteral("Результаты"));
    RunEventsFor(2000);  // its first read
    const QStringList before = g_desktop->WindowsOf(m_program.processId());
    QString password;
    for (int attempt = 0; attempt < 5 && password.isEmpty(); ++attempt) {
        g_desktop->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("windowactivate"), QStringLiteral("--sync"), results});
        g_desktop->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QStringLiteral("--window"), results,
                        QStringLiteral("140"), QStringLiteral("116"), QStringLiteral("click"),
                        QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
        password = WaitForWindow(QString(), before, 10000);
    }
    Screenshot(QStringLiteral("pupil-details-password.png"));
    QVERIFY2(!password.isEmpty(), "no dialog came");
    QCOMPARE(g_desktop->TitleOf(password), QStringLiteral("Введите пароль"));
    Key(password, {QStringLiteral("Escape")});
    QVERIFY(
        WaitUntil([&] { return !g_desktop->WindowsOf(m_program.processId()).contains(password); },
                  kStartTimeout));
    RunEventsFor(1000);
    for (const QString& window : g_desktop->WindowsOf(m_program.processId())) {
        QVERIFY(!g_desktop->TitleOf(window).startsWith(QStringLiteral("Результат: ")));
    }
}

// The test window's Save, given the journal of the running test, its results file or the
// test itself as the pupil would type it: refused with a message, and the file keeps
// every byte.
void PupilAccountTest::theTestWindowsSaveRefusesTheClassRecords_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("the journal") << QStringLiteral("log.htm");
    QTest::newRow("the results file") << QStringLiteral("log.csv");
    QTest::newRow("the test") << QStringLiteral("algebra.q");
}

void PupilAccountTest::theTestWindowsSaveRefusesTheClassRecords() {
    QFETCH(QString, target);
    const std::string refused = m_folder.File("shared") + "/" + target.toStdString();
    const QString testWindow = StartTheClassFolderTest("shared", refused);
    QVERIFY2(!testWindow.isEmpty(), "the test window never came");
    Screenshot(QStringLiteral("pupil-test-window.png"));
    const std::string before = testing::ReadBytes(refused);

    const QString saveDialog = ClickToolBar(testWindow, QStringLiteral("38"));
    QVERIFY2(!saveDialog.isEmpty(), "no save dialog came");
    Screenshot(QStringLiteral("pupil-save-dialog.png"));
    const QStringList withSave = g_desktop->WindowsOf(m_program.processId());
    g_desktop->Run(QStringLiteral("xdotool"),
                   {QStringLiteral("type"), QString::fromStdString(refused)});
    g_desktop->Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    // The file dialog asks whether to replace the file there: the pupil says yes.
    const QString replace = WaitForWindow(QString(), withSave, 20000);
    QVERIFY2(!replace.isEmpty(), "the file dialog did not ask");
    g_desktop->Run(QStringLiteral("xdotool"),
                   {QStringLiteral("windowactivate"), QStringLiteral("--sync"), replace});
    g_desktop->Run(QStringLiteral("xdotool"),
                   {QStringLiteral("key"), QStringLiteral("shift+Tab"), QStringLiteral("space")});
    const QString message = WaitForWindow(QString(), withSave + QStringList{replace}, 20000);
    Screenshot(QStringLiteral("pupil-save-refused-%1.png").arg(QString(target).replace('.', '-')));
    QVERIFY2(!message.isEmpty(), "no message came");
    QCOMPARE(testing::ReadBytes(refused), before);
}

// Print to a file, given the same files as the pupil would type them into the print
// dialog: refused with a message, each file kept byte for byte.
void PupilAccountTest::theTestWindowsPrintRefusesTheClassRecords_data() {
    theTestWindowsSaveRefusesTheClassRecords_data();
}

void PupilAccountTest::theTestWindowsPrintRefusesTheClassRecords() {
    QFETCH(QString, target);
    const std::string refused = m_folder.File("print") + "/" + target.toStdString();
    const QString testWindow = StartTheClassFolderTest("print", refused);
    QVERIFY2(!testWindow.isEmpty(), "the test window never came");
    const std::string before = testing::ReadBytes(refused);
    const QString printDialog = ClickToolBar(testWindow, QStringLiteral("13"));
    QVERIFY2(!printDialog.isEmpty(), "no print dialog came");
    Screenshot(QStringLiteral("pupil-print-dialog.png"));
    const QStringList withPrint = g_desktop->WindowsOf(m_program.processId());
    // The output file's box, then the path typed over what it holds.
    g_desktop->Run(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--window"), printDialog,
                    QStringLiteral("229"), QStringLiteral("118"), QStringLiteral("click"),
                    QStringLiteral("1")});
    g_desktop->Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
    g_desktop->Run(QStringLiteral("xdotool"),
                   {QStringLiteral("type"), QString::fromStdString(refused)});
    RunEventsFor(500);
    Screenshot(QStringLiteral("pupil-print-typed.png"));
    // The first Return takes the box's completion, the second the dialog's Печать.
    g_desktop->Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    RunEventsFor(500);
    g_desktop->Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    // The print dialog asks whether to replace the file there: the pupil says yes.
    const QString replace = WaitForWindow(QString(), withPrint, 20000);
    QVERIFY2(!replace.isEmpty(), "the print dialog did not ask");
    g_desktop->Run(QStringLiteral("xdotool"),
                   {QStringLiteral("windowactivate"), QStringLiteral("--sync"), replace});
    g_desktop->Run(QStringLiteral("xdotool"),
                   {QStringLiteral("key"), QStringLiteral("shift+Tab"), QStringLiteral("space")});
    const QString message = WaitForWindow(QString(), withPrint + QStringList{replace}, 20000);
    Screenshot(QStringLiteral("pupil-print-refused-%1.png").arg(QString(target).replace('.', '-')));
    QVERIFY2(!message.isEmpty(), "no message came");
    QCOMPARE(testing::ReadBytes(refused), before);
}

QString PupilAccountTest::StartTheClassFolderTest(const std::string& name,
                                                  const std::string& refused) {
    const std::string folder = m_folder.File(name);
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 01777);  // a class folder every account writes
    m_folder.Write(name + "/algebra.q",
                   "<html><head><TITLE>Algebra</TITLE></head><body><LOG file=\"log.htm\">"
                   "<DIVISION inquire=\"1\"><QUESTION>2+2?<ANSWER score=\"1\">4"
                   "<ANSWER score=\"0\">5</DIVISION></body></html>");
    m_folder.Write(name + "/log.htm", "<html><body><hr></body></html>");
    m_folder.Write(name + "/log.csv", "id;время\r\n");
    for (const char* file : {"/algebra.q", "/log.htm", "/log.csv"}) {
        ::chmod((folder + file).c_str(), 0666);
    }
    StartAsPupil("[tests]\nfolder = " + folder + "\nown = no\n");
    const QString testWindow = StartTheTest();
    if (testWindow.isEmpty()) return testWindow;
    RunEventsFor(3000);  // the page loads
    // The program's own record of the start goes to the results file first: what must be
    // left alone is the file as it stands once that is in.
    if (refused.ends_with(".csv") &&
        !QTest::qWaitFor(
            [&] { return testing::ReadBytes(refused).find("начат") != std::string::npos; },
            20000)) {
        return QString();
    }
    return testWindow;
}

QString PupilAccountTest::ClickToolBar(const QString& testWindow, const QString& x) const {
    const QStringList withTest = g_desktop->WindowsOf(m_program.processId());
    QString dialog;
    for (int attempt = 0; attempt < 5 && dialog.isEmpty(); ++attempt) {
        g_desktop->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("windowactivate"), QStringLiteral("--sync"), testWindow});
        g_desktop->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QStringLiteral("--window"), testWindow, x,
                        QStringLiteral("13"), QStringLiteral("click"), QStringLiteral("1")});
        dialog = WaitForWindow(QString(), withTest, 10000);
    }
    return dialog;
}

// In exam mode the test window has no Save and no Print: neither their buttons' place nor
// their keys bring up a dialog.
void PupilAccountTest::anExamsTestWindowHasNoSaveNorPrint() {
    const std::string folder = m_folder.File("exam");
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 01777);
    m_folder.Write("exam/algebra.q",
                   "<html><head><TITLE>Algebra</TITLE></head><body>"
                   "<DIVISION inquire=\"1\"><QUESTION>2+2?<ANSWER score=\"1\">4"
                   "<ANSWER score=\"0\">5</DIVISION></body></html>");
    ::chmod((folder + "/algebra.q").c_str(), 0644);
    StartAsPupil("[tests]\nfolder = " + folder + "\nown = no\n", {QStringLiteral("--exam")});
    const QString testWindow = StartTheTest(true);
    QVERIFY2(!testWindow.isEmpty(), "the test window never came");
    RunEventsFor(3000);  // the page loads
    const QStringList withTest = g_desktop->WindowsOf(m_program.processId());
    g_desktop->Run(QStringLiteral("xdotool"),
                   {QStringLiteral("windowactivate"), QStringLiteral("--sync"), testWindow});
    for (const QString& x : {QStringLiteral("13"), QStringLiteral("38")}) {
        g_desktop->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QStringLiteral("--window"), testWindow, x,
                        QStringLiteral("13"), QStringLiteral("click"), QStringLiteral("1")});
    }
    g_desktop->Run(QStringLiteral("xdotool"),
                   {QStringLiteral("key"), QStringLiteral("ctrl+s"), QStringLiteral("ctrl+p")});
    QVERIFY(WaitForWindow(QString(), withTest, 5000).isEmpty());
    Screenshot(QStringLiteral("pupil-exam-test-window.png"));
}

// The desktop comes up before the application, which then shows on it, so that the test
// can take pictures of the whole screen.
int main(int argc, char** argv) {
    DesktopSession desktop;
    if (desktop.StartForThisProcess()) g_desktop = &desktop;
    TestingApp::PrepareProcess();
    QApplication application(argc, argv);
    PupilAccountTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PupilAccountTest.moc"
