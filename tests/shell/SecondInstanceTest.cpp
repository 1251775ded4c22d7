// Two starts of the real program: the first one runs, later ones hand their test path to
// it and end at once. The program reports what its start dialog lists and selects to the
// file named by ARDO_STATE_REPORT; each process gets its own program folder copy and a
// runtime folder of this test, so no other instance can interfere.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include "shell/start/SingleInstance.h"
#include "tests/support/qt/ShellTest.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

constexpr int kStartTimeout = 60000;
constexpr int kHandOverTimeout = kBusyMachineTimeout;
// The graphical session every start of this test runs in, unless it names another.
const QString kSession = QStringLiteral("7");

struct State {
    int selected = -1;
    QStringList titles;
    QList<QByteArray> paths;  // as the program holds them, byte for byte

    QString SelectedTitle() const {
        return selected >= 0 && selected < titles.size() ? titles[selected] : QString();
    }
};

QByteArray TestMarkup(const QString& title) {
    return QByteArray::fromStdString(Utf8ToCp1251(
        QStringLiteral("<html><head><TITLE>%1</TITLE></head><body><DIVISION inquire=\"1\">"
                       "<QUESTION>Да?<ANSWER score=\"1\">да<ANSWER score=\"0\">нет"
                       "</DIVISION></body></html>")
            .arg(title)
            .toStdString()));
}

}  // namespace

class SecondInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void uncataloguedTestIsAddedAndSelected();
    void otherFormOfACataloguedFileOnlySelectsIt();
    void sharedTitleListsTheFileNames();
    void secondStartWithoutPathChangesNothing();
    void anotherSessionRunsItsOwnInstance();
    void afterTheFirstIsKilledTheNextStartIsFirst();
    void sessionNames_data();
    void sessionNames();

private:
    QString StateFile() const { return m_runtime.filePath(QStringLiteral("state")); }
    QProcessEnvironment Environment(const QString& stateFile,
                                    const QString& session = kSession) const;
    bool StartFirst(const QStringList& arguments = {});
    // Runs a later start to its end; false when it did not end in time or failed.
    bool RunSecond(const QStringList& arguments, const QString& workingFolder = QString());
    State ReadState() const;
    bool WaitForState(const std::function<bool(const State&)>& done) const;

    QTemporaryDir m_runtime;
    QTemporaryDir m_app;
    QTemporaryDir m_outside;
    QString m_program;
    std::unique_ptr<QProcess> m_first;
};

void SecondInstanceTest::initTestCase() {
    QVERIFY(m_runtime.isValid() && m_app.isValid() && m_outside.isValid());
    // The program's folder is the one it lies in: a copy of its own with two tests.
    m_program = m_app.filePath(QStringLiteral("ardo"));
    QVERIFY2(QFile::copy(QStringLiteral(ARDO_APP_DIR "/ardo"), m_program),
             "build the ardo program first");
    QVERIFY(QFile::setPermissions(m_program, QFile::permissions(m_program) | QFile::ExeOwner));
    WriteFile(m_app.filePath("algebra.q"), TestMarkup(QStringLiteral("Алгебра")));
    WriteFile(m_app.filePath("sub/biology.q"), TestMarkup(QStringLiteral("Биология")));
    WriteFile(m_outside.filePath("Контрольная №2.q"), TestMarkup(QStringLiteral("Контрольная")));
    WriteFile(m_outside.filePath("physics.q"), TestMarkup(QStringLiteral("Физика")));
    QVERIFY(StartFirst());
    const State state = ReadState();
    QCOMPARE(state.titles, (QStringList{"Алгебра", "Биология"}));
    QCOMPARE(state.selected, 0);
}

void SecondInstanceTest::cleanupTestCase() {
    if (m_first) {
        m_first->kill();
        m_first->waitForFinished();
    }
}

QProcessEnvironment SecondInstanceTest::Environment(const QString& stateFile,
                                                    const QString& session) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    environment.insert(QStringLiteral("XDG_SESSION_ID"), session);
    environment.insert(QStringLiteral("ARDO_STATE_REPORT"), stateFile);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (geteuid() == 0) {
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    }
    return environment;
}

bool SecondInstanceTest::StartFirst(const QStringList& arguments) {
    QFile::remove(StateFile());
    m_first = std::make_unique<QProcess>();
    m_first->setProcessEnvironment(Environment(StateFile()));
    m_first->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_first->start(m_program, arguments);
    if (!m_first->waitForStarted()) return false;
    // The start dialog reports once its catalogue is read.
    return WaitUntil([this] { return QFile::exists(StateFile()); }, kStartTimeout) &&
           m_first->state() == QProcess::Running;
}

bool SecondInstanceTest::RunSecond(const QStringList& arguments, const QString& workingFolder) {
    // A later start that came as far as a start dialog of its own would report here.
    const QString ownState = m_runtime.filePath(QStringLiteral("second-state"));
    QProcess second;
    second.setProcessEnvironment(Environment(ownState));
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!workingFolder.isEmpty()) second.setWorkingDirectory(workingFolder);
    second.start(m_program, arguments);
    if (!second.waitForFinished(kHandOverTimeout)) {
        second.kill();
        second.waitForFinished();
        return false;
    }
    return second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0 &&
           !QFile::exists(ownState);
}

State SecondInstanceTest::ReadState() const {
    State state;
    QFile file(StateFile());
    if (!file.open(QIODevice::ReadOnly)) return state;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0) continue;
        if (line.startsWith("selected\t")) {
            state.selected = line.mid(tab + 1).toInt();
        } else {
            state.titles.append(QString::fromUtf8(line.left(tab)));
            state.paths.append(line.mid(tab + 1));
        }
    }
    return state;
}

bool SecondInstanceTest::WaitForState(const std::function<bool(const State&)>& done) const {
    return WaitUntil([&] { return done(ReadState()); }, kHandOverTimeout);
}

void SecondInstanceTest::uncataloguedTestIsAddedAndSelected() {
    const QString path = m_outside.filePath("Контрольная №2.q");
    QVERIFY(RunSecond({path}));
    QVERIFY(WaitForState([](const State& s) { return s.titles.size() == 3; }));
    const State state = ReadState();
    QCOMPARE(state.SelectedTitle(), QStringLiteral("Контрольная"));
    // The Cyrillic path arrives byte for byte.
    QCOMPARE(state.paths[state.selected], QFile::encodeName(path));
}

void SecondInstanceTest::otherFormOfACataloguedFileOnlySelectsIt() {
    const int count = ReadState().titles.size();
    QVERIFY(RunSecond({m_app.filePath("sub/../algebra.q")}));
    QVERIFY(WaitForState([](const State& s) { return s.SelectedTitle() == "Алгебра"; }));
    // A relative path is taken from the folder the later start was made in.
    QVERIFY(RunSecond({QStringLiteral("./biology.q")}, m_app.filePath("sub")));
    QVERIFY(WaitForState([](const State& s) { return s.SelectedTitle() == "Биология"; }));
    QCOMPARE(ReadState().titles.size(), count);
}

// A copy of a listed test under another name: both entries name their files.
void SecondInstanceTest::sharedTitleListsTheFileNames() {
    const QString copy = m_outside.filePath("algebra-copy.q");
    WriteFile(copy, TestMarkup(QStringLiteral("Алгебра")));
    QVERIFY(RunSecond({copy}));
    QVERIFY(WaitForState(
        [](const State& s) { return s.SelectedTitle() == "Алгебра (algebra-copy.q)"; }));
    QVERIFY(ReadState().titles.contains(QStringLiteral("Алгебра (algebra.q)")));
}

void SecondInstanceTest::secondStartWithoutPathChangesNothing() {
    QFile report(StateFile());
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray before = report.readAll();
    report.close();
    QVERIFY(RunSecond({}));
    // A missing file is no test either: nothing is added or reported.
    QVERIFY(RunSecond({m_outside.filePath("missing.q")}));
    // Each later start ends once the first has handled its path; a report that came later
    // still would come within moments.
    RunEventsFor(100);
    QVERIFY(report.open(QIODevice::ReadOnly));
    QCOMPARE(report.readAll(), before);
    QCOMPARE(m_first->state(), QProcess::Running);
}

// The same user logged in on another display: a start there is a first instance of its
// own, with its own catalogue, and the running one is left alone.
void SecondInstanceTest::anotherSessionRunsItsOwnInstance() {
    const QString otherState = m_runtime.filePath(QStringLiteral("other-state"));
    QProcess other;
    other.setProcessEnvironment(Environment(otherState, QStringLiteral("c2")));
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(m_program, {m_outside.filePath("physics.q")});
    QVERIFY(other.waitForStarted());
    QVERIFY(WaitUntil([&] { return QFile::exists(otherState); }, kStartTimeout));
    QCOMPARE(other.state(), QProcess::Running);
    QVERIFY(QFile::exists(m_runtime.filePath("MZLY-IWW25-c2.lock")));
    const int count = ReadState().titles.size();
    other.kill();
    other.waitForFinished();
    QCOMPARE(ReadState().titles.size(), count);
    QCOMPARE(m_first->state(), QProcess::Running);
}

// A killed instance leaves its lock and its socket behind; neither keeps the next start
// from being the first instance.
void SecondInstanceTest::afterTheFirstIsKilledTheNextStartIsFirst() {
    m_first->kill();
    QVERIFY(m_first->waitForFinished());
    QVERIFY(QFile::exists(m_runtime.filePath("MZLY-IWW25-7.lock")));
    QVERIFY(StartFirst({m_outside.filePath("physics.q")}));
    QCOMPARE(ReadState().SelectedTitle(), QStringLiteral("Физика"));

    // And it takes hand-overs again.
    QVERIFY(RunSecond({m_app.filePath("algebra.q")}));
    QVERIFY(WaitForState([](const State& s) { return s.SelectedTitle() == "Алгебра"; }));
}

void SecondInstanceTest::sessionNames_data() {
    QTest::addColumn<QByteArray>("sessionId");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QString>("name");
    QTest::newRow("login session first")
        << QByteArray("c12") << QByteArray("wayland-0") << QByteArray(":0") << "c12";
    QTest::newRow("then the Wayland display")
        << QByteArray() << QByteArray("wayland-1") << QByteArray(":0") << "wayland-1";
    QTest::newRow("then the X display")
        << QByteArray() << QByteArray() << QByteArray(":10.0") << "_10.0";
    QTest::newRow("unsafe characters")
        << QByteArray("../a b/ж") << QByteArray() << QByteArray() << ".._a_b__";
    QTest::newRow("a long one is cut")
        << QByteArray(100, 'x') << QByteArray() << QByteArray() << QString(40, u'x');
    QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << "";
}

void SecondInstanceTest::sessionNames() {
    QFETCH(QByteArray, sessionId);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(QString, name);
    const char* variables[] = {"XDG_SESSION_ID", "WAYLAND_DISPLAY", "DISPLAY"};
    const QByteArray values[] = {sessionId, wayland, display};
    QByteArray saved[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = qgetenv(variables[i]);
        if (values[i].isEmpty()) {
            qunsetenv(variables[i]);
        } else {
            qputenv(variables[i], values[i]);
        }
    }
    const QString session = SingleInstance::SessionName();
    const QString receiver = QFileInfo(SingleInstance::ReceiverName()).fileName();
    for (int i = 0; i < 3; ++i) {
        if (saved[i].isEmpty()) {
            qunsetenv(variables[i]);
        } else {
            qputenv(variables[i], saved[i]);
        }
    }
    QCOMPARE(session, name);
    QCOMPARE(receiver, name.isEmpty() ? QStringLiteral("ARDO_RECIVER")
                                      : QStringLiteral("ARDO_RECIVER-") + name);
}

ARDO_SHELL_TEST_MAIN(SecondInstanceTest)
#include "SecondInstanceTest.moc"
