// The real program as a pupil on an account of its own, on a desktop with a window manager
// (a private Xvfb and openbox), driven by the keyboard as the pupil would: with the
// teachers' group set in the settings, the results window is refused. The account is made
// up for the test, so the test runs only as root. Set ARDO_SCREENSHOTS to a folder to keep
// a picture of each step.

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

#include "tests/support/TempFolder.h"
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
    void cleanupTestCase();
    void theResultsWindowIsRefusedToAPupil();

private:
    QString WaitForWindow(const QString& title, const QStringList& known = {}) const;
    void Key(const QString& window, const QStringList& keys) const;
    void Screenshot(const QString& name) const;

    testing::TempFolder m_folder;
    QProcess m_program;
    QString m_startDialog;
};

void PupilAccountTest::initTestCase() {
    if (::geteuid() != 0) QSKIP("only root can act as a pupil's account made up for the test");
    if (!g_desktop) QSKIP("no desktop for this test");
    const uid_t pupil = UnusedId(62000);
    const gid_t group = static_cast<gid_t>(UnusedId(pupil + 1));
    ::chmod(m_folder.Path().c_str(), 0755);
    const QString home = QString::fromStdString(m_folder.File("home"));
    QVERIFY(QDir().mkpath(home + "/.config/ardo"));
    QVERIFY(QDir().mkpath(home + "/runtime"));
    // The computer's settings name the teachers, the group root, which the pupil's account
    // is not in; the pupil's own file would unset it, and is not heeded there.
    const std::string computer = m_folder.Write("ardo.conf", "[teachers]\ngroup = root\n");
    ::chmod(computer.c_str(), 0644);
    m_folder.Write("home/.config/ardo/ardo.conf", "[teachers]\ngroup =\n");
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
    environment.insert(QStringLiteral("XDG_SESSION_ID"), QStringLiteral("pupil-account-test"));
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    m_program.start(
        QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=%1").arg(pupil), QStringLiteral("--regid=%1").arg(group),
         QStringLiteral("--clear-groups"), QStringLiteral(ARDO_APP_DIR "/ardo")});
    QVERIFY(m_program.waitForStarted());
    m_startDialog = WaitForWindow(QStringLiteral("Тарволин v2.60"));
    QVERIFY2(!m_startDialog.isEmpty(), "the start dialog never showed");
    Screenshot(QStringLiteral("pupil-start.png"));
}

void PupilAccountTest::cleanupTestCase() {
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
}

QString PupilAccountTest::WaitForWindow(const QString& title, const QStringList& known) const {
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
        kStartTimeout);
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

// Сервис → Результаты… by its keys: a message says why, and no results window opens.
void PupilAccountTest::theResultsWindowIsRefusedToAPupil() {
    const QStringList before = g_desktop->WindowsOf(m_program.processId());
    // On a busy machine the menu may not take the first keys: they are pressed again until
    // a window comes.
    QString message;
    for (int attempt = 0; attempt < 5 && message.isEmpty(); ++attempt) {
        Key(m_startDialog, {QStringLiteral("alt+Cyrillic_es")});
        RunEventsFor(1000);
        Key(m_startDialog, {QStringLiteral("Cyrillic_ie")});
        WaitUntil(
            [&] {
                for (const QString& window : g_desktop->WindowsOf(m_program.processId())) {
                    if (!before.contains(window)) message = window;
                }
                return !message.isEmpty();
            },
            10000);
    }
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

// The desktop comes up before the application, which then shows on it, so that the test
// can take pictures of the whole screen.
int main(int argc, char** argv) {
    DesktopSession desktop;
    if (desktop.Start()) {
        g_desktop = &desktop;
        qputenv("DISPLAY", desktop.Display().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
    } else {
        qWarning("No desktop: %s", qPrintable(desktop.Why()));
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TestingApp::PrepareProcess();
    QApplication application(argc, argv);
    PupilAccountTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PupilAccountTest.moc"
