// A journal on a shared class folder that another computer holds locked: the pupil's
// window keeps running while the record waits for the lock, and the result page comes once
// the record is safe. The lock is a real one, held by another process.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "assessment/SpoolDelivery.h"
#include "results/ResultSpool.h"
#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/BrowserWindowFixture.h"
#include "tests/support/qt/ShellTest.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

constexpr int kPageTimeout = 40000;
// How long the journal's lock is waited for before the record goes to the spool alone.
constexpr qint64 kLockWaitMs = 10000;

const char kTestMarkup[] =
    "<html><head><TITLE>Дроби</TITLE><MARK score=\"1\">зачёт</MARK></head><body>\r\n"
    "<LOG file=\"journal.htm\">\r\n<DIVISION>\r\n"
    "<QUESTION>1/2 + 1/4?<ANSWER score=\"1\">3/4<ANSWER score=\"0\">2/6\r\n"
    "</DIVISION>\r\n</body></html>\r\n";

// Another process that holds an exclusive lock on a file until it is let go (or the test
// ends and its end of the pipe closes).
class LockHolder {
public:
    explicit LockHolder(const QString& path) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        const QByteArray file = QFile::encodeName(path);
        m_child = ::fork();
        if (m_child == 0) {
            // Only calls that are safe after a fork of a program with threads.
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(file.constData(), O_RDWR | O_CREAT, 0644);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const bool locked = fd >= 0 && ::fcntl(fd, F_SETLKW, &lock) == 0;
            const char state = locked ? 'L' : 'X';
            if (::write(ready[1], &state, 1) != 1) ::_exit(2);
            char ignored;
            while (::read(release[0], &ignored, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char state = 0;
        m_locked = m_child > 0 && ::read(ready[0], &state, 1) == 1 && state == 'L';
        ::close(ready[0]);
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Locked() const { return m_locked; }
    // Lets the lock go and waits for the process to end.
    void Release() {
        if (m_release >= 0) ::close(m_release);
        m_release = -1;
        if (m_child > 0) ::waitpid(m_child, nullptr, 0);
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_locked = false;
};

// The times at which a timer of the window's thread fired.
class Ticks {
public:
    Ticks() {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_times.push_back(m_clock.elapsed()); });
        m_timer.start(50);
    }
    qint64 Now() const { return m_clock.elapsed(); }
    // The longest time between two ticks in [from, to], the ends included.
    qint64 LongestGap(qint64 from, qint64 to) const {
        qint64 longest = 0;
        qint64 last = from;
        for (const qint64 time : m_times) {
            if (time < from || time > to) continue;
            longest = std::max(longest, time - last);
            last = time;
        }
        return std::max(longest, to - last);
    }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    std::vector<qint64> m_times;
};

}  // namespace

class JournalLockTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void resultPageComesAfterTheLockWaitWithTheSpoolsNotice();
    void aLockLetGoInTimeLetsTheRecordIntoTheJournal();

private:
    // Starts the test, submits its right answer with the journal locked by another process
    // and returns when the result page is up; false when it did not come.
    bool SubmitWhileLocked(BrowserWindowFixture& window, LockHolder& holder, qint64 releaseAfterMs,
                           const Ticks& ticks);
    QString SpoolFolder() const { return m_root.filePath(QStringLiteral("state/ardo/spool")); }

    QTemporaryDir m_root;
    QString m_testPath;
    QString m_journalPath;
    qint64 m_sent = 0;
    qint64 m_shown = 0;
};

void JournalLockTest::init() {
    QVERIFY(m_root.isValid());
    // A spool of this test's own.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("state"))));
    m_testPath = m_root.filePath(QStringLiteral("fractions.q"));
    m_journalPath = m_root.filePath(QStringLiteral("journal.htm"));
    QFile::remove(m_journalPath);
    QFile::remove(m_root.filePath(QStringLiteral("journal.csv")));
    QDir(m_root.filePath(QStringLiteral("state"))).removeRecursively();
    QFile file(m_testPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(Utf8ToCp1251(kTestMarkup)));
}

bool JournalLockTest::SubmitWhileLocked(BrowserWindowFixture& window, LockHolder& holder,
                                        qint64 releaseAfterMs, const Ticks& ticks) {
    CWebBrowser2& browser = window.Browser();
    if (!window.Open() || !window.StartTest(m_testPath, "Pupil")) return false;
    if (!holder.Locked()) return false;
    if (releaseAfterMs > 0) QTimer::singleShot(releaseAfterMs, [&holder] { holder.Release(); });

    m_sent = ticks.Now();
    RunJavaScript(browser.page(),
                  QStringLiteral("document.querySelector('input[name=Q1][value=\"1\"]').checked "
                                 "= true; SendResault(); 'sent'"));
    // A second press of the submit button while the record waits is no second result.
    QTimer::singleShot(1000, &browser, [&browser] {
        browser.page()->runJavaScript(QStringLiteral("SendResault()"));
    });
    const bool shown = WaitUntil(
        [&] { return BodyText(browser).contains(QStringLiteral("Статистика")); }, kPageTimeout);
    m_shown = ticks.Now();
    return shown;
}

void JournalLockTest::resultPageComesAfterTheLockWaitWithTheSpoolsNotice() {
    BrowserWindowFixture window;
    LockHolder holder(m_journalPath);
    const Ticks ticks;
    QVERIFY(SubmitWhileLocked(window, holder, 0, ticks));

    // The record waited the whole lock time, and the window's own timer kept firing all the
    // while: the wait was not on the window's thread.
    QVERIFY2(m_shown - m_sent >= kLockWaitMs - 500, qPrintable(QString::number(m_shown - m_sent)));
    const qint64 gap = ticks.LongestGap(m_sent, m_shown);
    QVERIFY2(gap < 1000, qPrintable(QString::number(gap)));
    QVERIFY(!window.Dialog().State().testRunning);

    // The page says where the record is kept, and it is there, synced, for the next push.
    const QString page = BodyText(window.Browser());
    QVERIFY2(page.startsWith(QStringLiteral("Результат сохранён на этом компьютере и попадёт в "
                                            "журнал позже; ничего делать не нужно.")),
             qPrintable(page));
    QVERIFY2(!page.contains(SpoolFolder()), qPrintable(page));  // no path for a pupil
    ResultSpool spool(QFile::encodeName(SpoolFolder()).toStdString());
    std::vector<std::string> problems;
    const std::vector<SpooledEvent> spooled = spool.Events(problems);
    QCOMPARE(spooled.size(), std::size_t{1});
    QCOMPARE(spooled[0].destinations.size(), std::size_t{1});
    QVERIFY(spooled[0].destinations[0].kind == SpoolDestination::Kind::Journal);
    QVERIFY(!ReadBytes(m_journalPath).contains("Pupil"));

    // Once the other computer lets go, the push hands the one record on.
    holder.Release();
    const SpoolDelivery::Report report = SpoolDelivery::Deliver(spool);
    QCOMPARE(report.delivered, 1);
    QCOMPARE(ReadBytes(m_journalPath).count("Pupil"), 1);
}

void JournalLockTest::aLockLetGoInTimeLetsTheRecordIntoTheJournal() {
    BrowserWindowFixture window;
    LockHolder holder(m_journalPath);
    const Ticks ticks;
    QVERIFY(SubmitWhileLocked(window, holder, 2000, ticks));

    // The page came once the lock was let go, the window running meanwhile; the journal
    // took the record, and nothing is left in the spool.
    QVERIFY2(m_shown - m_sent >= 1500 && m_shown - m_sent < kLockWaitMs,
             qPrintable(QString::number(m_shown - m_sent)));
    const qint64 gap = ticks.LongestGap(m_sent, m_shown);
    QVERIFY2(gap < 1000, qPrintable(QString::number(gap)));
    QVERIFY2(!BodyText(window.Browser()).contains(QStringLiteral("не записан")),
             qPrintable(BodyText(window.Browser())));
    QCOMPARE(ReadBytes(m_journalPath).count("Pupil"), 1);
    QCOMPARE(ReadBytes(m_root.filePath(QStringLiteral("journal.csv"))).count("Pupil"), 2);
    std::vector<std::string> problems;
    QVERIFY(ResultSpool(QFile::encodeName(SpoolFolder()).toStdString()).Events(problems).empty());
}

ARDO_SHELL_TEST_MAIN(JournalLockTest)
#include "JournalLockTest.moc"
