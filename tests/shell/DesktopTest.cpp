// The real program on a desktop with a window manager (a private Xvfb and openbox), driven
// by the X tools as a user's mouse, keyboard and task bar would: what only happens with
// real windows (minimising, closing from the task bar, maximising) happens here. Set
// ARDO_SCREENSHOTS to a folder to keep a picture of each step.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QScreen>

#include <functional>

#include <unistd.h>

#include "shell/authoring/NewPasswordDialog.h"
#include "shell/authoring/PasswordDialog.h"
#include "tests/support/TestFiles.h"
#include "tests/support/qt/DesktopSession.h"
#include "tests/support/qt/ShellTest.h"
#include "tests/support/qt/Wait.h"

using namespace ardo;

namespace {

constexpr int kStartTimeout = 60000;
constexpr int kWindowTimeout = 20000;
// How long a page may take to be drawn, and a click to be answered, on a busy machine.
constexpr int kPageTimeout = 60000;
// After this long without an answer a click on a drawn page counts as lost and is made again.
constexpr int kClickAnswerTimeout = 10000;
// Half the side of the square around a clicked point that tells what the page shows there.
constexpr int kLookRadius = 8;
const QString kMaximised[] = {QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"),
                              QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")};
const QString kHidden = QStringLiteral("_NET_WM_STATE_HIDDEN");

QString FolderFile(const testing::TempFolder& folder, const char* name) {
    return QString::fromStdString(folder.File(name));
}

// Whether a piece of a page shows something drawn: a control, a letter or a picture has
// more than one colour, the page's background before the engine has drawn it has one.
bool ShowsSomething(const QImage& piece) {
    if (piece.isNull()) return false;
    const QRgb first = piece.pixel(0, 0);
    for (int y = 0; y < piece.height(); ++y) {
        for (int x = 0; x < piece.width(); ++x) {
            if (piece.pixel(x, y) != first) return true;
        }
    }
    return false;
}

// Whether a piece of a page shows a ticked answer: the engine fills a ticked radio button
// with its blue accent colour, an unticked one is grey on white.
bool ShowsTicked(const QImage& piece) {
    for (int y = 0; y < piece.height(); ++y) {
        for (int x = 0; x < piece.width(); ++x) {
            const QColor colour = piece.pixelColor(x, y);
            if (colour.blue() > colour.red() + 80 && colour.blue() > colour.green() + 40) {
                return true;
            }
        }
    }
    return false;
}

// Where the desktop runs, set before the application exists.
DesktopSession* g_desktop = nullptr;

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void laterStartBringsTheMinimisedWindowForward();
    void closingTheStartDialogDuringATestIsRefused();
    void everyTestOpensAsTheWindowWasLeft();
    void passwordDialogsShowTheirWholeCaption();

private:
    QProcessEnvironment Environment() const;
    // The program's window of that title other than the ones given, once it is up.
    QString WaitForWindow(const QString& title, const QStringList& known = {}) const;
    bool IsMaximised(const QString& window) const;
    std::string PageFile() const { return testing::ReadBytes(m_folder.File("algebra.q.htm")); }
    void StartATest();
    void Key(const QString& window, const QStringList& keys) const;
    // A click at that place of the window, as the mouse makes it. The X server hands the
    // program its input in order, so what follows a click comes after it.
    void Click(const QString& window, int x, int y) const;
    // What the window shows in the square around a point of it.
    QImage Look(const QString& window, QPoint point) const;
    // Waits until the engine has drawn the page in the window at that point.
    bool DrawnAt(const QString& window, QPoint point) const;
    // Clicks a point of the page in the window once the engine has drawn the page there,
    // and waits until the click has done what it is for. Should a click still come to
    // nothing on a busy machine, it is made again after a while, which is harmless here: a
    // ticked answer stays ticked, and the program takes one Ready from a test page and
    // ignores a Ready for a test that has ended. False when the page was never drawn there
    // or no click was answered in time.
    bool ClickOnPage(const QString& window, QPoint point, const std::function<bool()>& answered);
    void Screenshot(const QString& name) const;

    testing::TempFolder m_folder;
    QString m_program;
    QProcess m_first;
    QString m_startDialog;
    QString m_browser;
};

void DesktopTest::initTestCase() {
    if (!g_desktop) QSKIP("no desktop for this test");
    const QString runtime = FolderFile(m_folder, "runtime");
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_program = FolderFile(m_folder, "ardo");
    QVERIFY2(QFile::copy(QStringLiteral(ARDO_APP_DIR "/ardo"), m_program),
             "build the ardo program first");
    QVERIFY(QFile::setPermissions(m_program, QFile::permissions(m_program) | QFile::ExeOwner));
    // One question of two answers.
    m_folder.Write("algebra.q",
                   "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                   "charset=windows-1251\"><TITLE>Algebra</TITLE></head>"
                   "<body><DIVISION inquire=\"1\"><QUESTION>2+2?<ANSWER score=\"1\">4"
                   "<ANSWER score=\"0\">5</DIVISION></body></html>");

    m_first.setProcessEnvironment(Environment());
    m_first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_first.setStandardOutputFile(QProcess::nullDevice());
    m_first.start(m_program, {});
    QVERIFY(m_first.waitForStarted());
    m_startDialog = WaitForWindow(QStringLiteral("Тарволин v2.60"));
    QVERIFY(!m_startDialog.isEmpty());
    Screenshot(QStringLiteral("desktop-start.png"));
}

void DesktopTest::cleanupTestCase() {
    if (m_first.state() != QProcess::NotRunning) {
        m_first.kill();
        m_first.waitForFinished();
    }
}

QProcessEnvironment DesktopTest::Environment() const {
    QProcessEnvironment environment = g_desktop->Environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FolderFile(m_folder, "runtime"));
    environment.insert(QStringLiteral("XDG_SESSION_ID"), QStringLiteral("desktop-test"));
    if (geteuid() == 0) {
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    }
    return environment;
}

QString DesktopTest::WaitForWindow(const QString& title, const QStringList& known) const {
    QString found;
    WaitUntil(
        [&] {
            for (const QString& window : g_desktop->WindowsOf(m_first.processId())) {
                if (!known.contains(window) && g_desktop->TitleOf(window) == title) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        kStartTimeout);
    return found;
}

bool DesktopTest::IsMaximised(const QString& window) const {
    const QStringList state = g_desktop->StateOf(window);
    return state.contains(kMaximised[0]) && state.contains(kMaximised[1]);
}

void DesktopTest::Key(const QString& window, const QStringList& keys) const {
    g_desktop->Run(QStringLiteral("xdotool"),
                   QStringList{QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    g_desktop->Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
}

void DesktopTest::Click(const QString& window, int x, int y) const {
    g_desktop->Run(
        QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
         QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

QImage DesktopTest::Look(const QString& window, QPoint point) const {
    return QGuiApplication::primaryScreen()
        ->grabWindow(window.toULongLong(), point.x() - kLookRadius, point.y() - kLookRadius,
                     2 * kLookRadius, 2 * kLookRadius)
        .toImage();
}

bool DesktopTest::DrawnAt(const QString& window, QPoint point) const {
    if (WaitUntil([&] { return ShowsSomething(Look(window, point)); }, kPageTimeout)) return true;
    qWarning("The page was never drawn at %d, %d", point.x(), point.y());
    return false;
}

bool DesktopTest::ClickOnPage(const QString& window, QPoint point,
                              const std::function<bool()>& answered) {
    if (!DrawnAt(window, point)) return false;
    const QDeadlineTimer deadline(kPageTimeout);
    for (;;) {
        Click(window, point.x(), point.y());
        if (WaitUntil(answered, kClickAnswerTimeout)) return true;
        if (deadline.hasExpired()) break;
        qWarning("No answer to the click at %d, %d: clicking again", point.x(), point.y());
    }
    qWarning("The click at %d, %d was never answered", point.x(), point.y());
    return false;
}

// Clicks into the name box, types a name and presses Enter, as a test-taker does.
void DesktopTest::StartATest() {
    // The name box lies 159 pixels below the menu bar, whose height is what the window has
    // above the dialog's 219 pixels.
    const QString geometry = g_desktop->Run(QStringLiteral("xdotool"),
                                            {QStringLiteral("getwindowgeometry"), m_startDialog});
    const int height = geometry.mid(geometry.lastIndexOf(u'x') + 1).toInt();
    QVERIFY2(height > 219, qPrintable(geometry));
    // The window manager may still be settling the focus after an earlier step: the dialog
    // is made active, and stays so a moment, before the mouse and keys go to it.
    QVERIFY(WaitUntil(
        [&] {
            g_desktop->Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"),
                                                       QStringLiteral("--sync"), m_startDialog});
            RunEventsFor(300);
            return g_desktop->ActiveWindow() == m_startDialog;
        },
        kWindowTimeout));
    const int nameBoxY = height - 219 + 159;
    Click(m_startDialog, 238, nameBoxY);
    g_desktop->Run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("Ivanov")});
    // The typed name, at the left of the box.
    const QPoint name(36, nameBoxY);
    QVERIFY2(WaitUntil([&] { return ShowsSomething(Look(m_startDialog, name)); }, kPageTimeout),
             "the name does not show in the name box");
    // The dialog empties the box as the test starts, and takes no Enter while the test
    // window is still loading the page it showed last (right after a test): then the name
    // stays, and Enter is pressed again.
    const QDeadlineTimer deadline(kPageTimeout);
    for (;;) {
        g_desktop->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("key"), QStringLiteral("Return")});
        const bool taken = WaitUntil(
            [&] {
                return g_desktop->StateOf(m_startDialog).contains(kHidden) ||
                       !ShowsSomething(Look(m_startDialog, name));
            },
            kClickAnswerTimeout);
        if (taken) return;
        QVERIFY2(!deadline.hasExpired(), "the start dialog never took the name");
        qWarning("The start dialog did not take the name: Enter again");
    }
}

void DesktopTest::Screenshot(const QString& name) const {
    const QString folder = qEnvironmentVariable("ARDO_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    RunEventsFor(500);
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name)));
}

// A start without a test, while the first instance's window is minimised, brings that
// window back to the front.
void DesktopTest::laterStartBringsTheMinimisedWindowForward() {
    g_desktop->Run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), m_startDialog});
    QVERIFY(WaitUntil([&] { return g_desktop->StateOf(m_startDialog).contains(kHidden); },
                      kWindowTimeout));

    QProcess second;
    second.setProcessEnvironment(Environment());
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(m_program, {});
    QVERIFY(second.waitForFinished(kWindowTimeout));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(WaitUntil([&] { return !g_desktop->StateOf(m_startDialog).contains(kHidden); },
                      kWindowTimeout));
    QVERIFY(WaitUntil([&] { return g_desktop->ActiveWindow() == m_startDialog; }, kWindowTimeout));
    QCOMPARE(m_first.state(), QProcess::Running);
    Screenshot(QStringLiteral("desktop-brought-forward.png"));
}

// The task bar's close of the minimised start dialog, while a test is out, is refused with
// the test window's own message; the program and the test go on.
void DesktopTest::closingTheStartDialogDuringATestIsRefused() {
    StartATest();
    m_browser = WaitForWindow(QStringLiteral("Тарволин v2.60"), {m_startDialog});
    QVERIFY(!m_browser.isEmpty());
    QVERIFY(WaitUntil([&] { return g_desktop->StateOf(m_startDialog).contains(kHidden); },
                      kWindowTimeout));
    QVERIFY(WaitUntil([&] { return IsMaximised(m_browser); }, kWindowTimeout));
    QVERIFY(WaitUntil([&] { return PageFile().find("SendResault") != std::string::npos; },
                      kWindowTimeout));

    g_desktop->Run(QStringLiteral("wmctrl"),
                   {QStringLiteral("-i"), QStringLiteral("-c"), m_startDialog});
    const QString box = WaitForWindow(QStringLiteral("Внимание!!!"));
    QVERIFY2(!box.isEmpty(), "no refusal shown");
    Screenshot(QStringLiteral("desktop-close-refused.png"));
    QCOMPARE(m_first.state(), QProcess::Running);
    Key(box, {QStringLiteral("Return")});
    QVERIFY(WaitUntil([&] { return !g_desktop->WindowsOf(m_first.processId()).contains(box); },
                      kWindowTimeout));
    QCOMPARE(m_first.state(), QProcess::Running);
    QVERIFY(g_desktop->WindowsOf(m_first.processId()).contains(m_browser));
}

// After the first test the test window opens as the test-taker last left it: maximised
// stays maximised.
void DesktopTest::everyTestOpensAsTheWindowWasLeft() {
    QVERIFY(!m_browser.isEmpty());
    // The right answer, then the submit button, then the result page's continue button:
    // where the page shows them in this test's short pages.
    const QPoint rightAnswer(22, 71);
    QVERIFY(ClickOnPage(m_browser, rightAnswer,
                        [&] { return ShowsTicked(Look(m_browser, rightAnswer)); }));
    QVERIFY(ClickOnPage(m_browser, QPoint(62, 139),
                        [&] { return PageFile().find("continue.gif") != std::string::npos; }));
    const QPoint continueButton(78, 347);
    QVERIFY(DrawnAt(m_browser, continueButton));
    Screenshot(QStringLiteral("desktop-result.png"));
    QVERIFY(ClickOnPage(m_browser, continueButton, [&] {
        return !g_desktop->WindowsOf(m_first.processId()).contains(m_browser);
    }));
    QVERIFY(WaitUntil([&] { return !g_desktop->StateOf(m_startDialog).contains(kHidden); },
                      kWindowTimeout));

    StartATest();
    m_browser = WaitForWindow(QStringLiteral("Тарволин v2.60"), {m_startDialog});
    QVERIFY(!m_browser.isEmpty());
    QVERIFY(WaitUntil([&] { return IsMaximised(m_browser); }, kWindowTimeout));
    Screenshot(QStringLiteral("desktop-second-test.png"));
}

// The password dialogs are wide enough for the window manager to show their captions
// whole, beside the title bar's icon and buttons.
void DesktopTest::passwordDialogsShowTheirWholeCaption() {
    PasswordDialog password;
    NewPasswordDialog newPassword;
    for (QDialog* dialog :
         {static_cast<QDialog*>(&password), static_cast<QDialog*>(&newPassword)}) {
        dialog->show();
        const QString window = QString::number(dialog->winId());
        QList<int> frame;  // left, right, top, bottom
        QVERIFY(WaitUntil(
            [&] {
                frame = g_desktop->FrameOf(window);
                return !frame.isEmpty() && frame[2] > 0;
            },
            kWindowTimeout));
        Screenshot(QStringLiteral("desktop-%1.png").arg(dialog->objectName()));
        // The title bar as openbox lays it out: the icon and three buttons, each as wide as
        // the bar is high, around the caption drawn in its bold title font.
        const int titleBar = frame[2];
        const int label = dialog->width() + frame[0] + frame[1] - 4 * titleBar - 16;
        QFont titleFont(QStringLiteral("DejaVu Sans"));
        titleFont.setPixelSize(titleBar - 6);
        titleFont.setBold(true);
        const int caption = QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle());
        QVERIFY2(label >= caption, qPrintable(QStringLiteral("%1: %2 px for a caption of %3 px")
                                                  .arg(dialog->objectName())
                                                  .arg(label)
                                                  .arg(caption)));
        dialog->hide();
    }
}

// The desktop comes up before the application, which then shows on it, so that the test
// can take pictures of the whole screen.
int main(int argc, char** argv) {
    DesktopSession desktop;
    if (desktop.StartForThisProcess()) g_desktop = &desktop;
    TestingApp::PrepareProcess();
    QApplication application(argc, argv);
    DesktopTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DesktopTest.moc"
