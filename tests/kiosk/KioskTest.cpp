// The program inside the exam kiosk: run by run-kiosk as cage's one application on the
// Wayland platform. The start dialog, the browser window in exam mode, a message box and
// the password dialog appear on the kiosk's screen and take the pupil's keys; grim takes
// the screen at each step.

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <fstream>

#include "documents/TestSource.h"
#include "shell/authoring/PasswordDialog.h"
#include "shell/start/StartDialog.h"
#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/ShellTest.h"
#include "tests/support/qt/Wait.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

// Bounds for a busy machine that others share: a page, a window's change and the screen's
// last frame each come far sooner on a quiet one.
constexpr int kPageTimeout = 60000;
// The compositor shows a new window within a few frames; the screen is taken at this pace
// until it stays the same.
constexpr int kFrameMs = 120;
constexpr int kSettleTimeout = 30000;

const char kExamMarkup[] =
    "<html><head><TITLE>Экзамен по физике</TITLE>\r\n"
    "<MARK score=\"2\">отлично</MARK><MARK>неудовлетворительно</MARK>\r\n"
    "</head><body>\r\n<LOG file=\"exam-log.htm\">\r\n<DIVISION inquire=\"2\">\r\n"
    "<QUESTION>Единица силы<ANSWER score=\"1\">ньютон<ANSWER score=\"0\">ватт\r\n"
    "<QUESTION>Вода кипит при<ANSWER score=\"1\">100 °C<ANSWER score=\"0\">50 °C\r\n"
    "</DIVISION>\r\n</body></html>\r\n";

QByteArray Cp(const char* utf8) {
    return QByteArray::fromStdString(Utf8ToCp1251(utf8));
}

// The kiosk's whole screen as grim takes it once the compositor has shown the last frame
// (two pictures a moment apart are the same); false when grim failed, the screen did not
// settle, or the picture is one colour (nothing was drawn). On wlroots' headless backend
// cage composes the screen anew only when a window appears (a plain label's later frames
// are not shown either), so the pictures are taken as the start dialog, a message box and
// the password dialog come up; the pages between them are checked by their text.
bool TakeScreen(const QString& name) {
    const QString folder = qEnvironmentVariable("ARDO_SCREENSHOTS", QDir::tempPath());
    const QString path = QDir(folder).filePath(name);
    const QDeadlineTimer deadline(kSettleTimeout);
    QImage previous;
    for (;;) {
        RunEventsFor(kFrameMs);
        const int status = QProcess::execute(QStringLiteral("grim"), {path});
        if (status != 0) {
            qWarning("grim %s: %d", qPrintable(name), status);
            return false;
        }
        const QImage image(path);
        if (image.isNull()) return false;
        if (image == previous) break;
        if (deadline.hasExpired()) {
            qWarning("%s: the screen did not settle", qPrintable(name));
            return false;
        }
        previous = image;
    }
    const QRgb first = previous.pixel(0, 0);
    for (int y = 0; y < previous.height(); y += 7) {
        for (int x = 0; x < previous.width(); x += 7) {
            if (previous.pixel(x, y) != first) return true;
        }
    }
    return false;
}

bool WaitForText(CWebBrowser2& browser, const QString& text) {
    return WaitUntil([&] { return BodyText(browser).contains(text); }, kPageTimeout);
}

}  // namespace

class KioskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void examInsideTheKiosk();
    void anExamsStartDialogKeepsToTheMiddleOfTheKiosk();

private:
    QTemporaryDir m_folder;
};

void KioskTest::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY(m_folder.isValid());
    QFile test(m_folder.filePath(QStringLiteral("exam.q")));
    QVERIFY(test.open(QIODevice::WriteOnly));
    test.write(Cp(kExamMarkup));
    test.close();
    TestSource encoded;
    std::string secretMarkup = Utf8ToCp1251(kExamMarkup);
    const std::string title = Utf8ToCp1251("Экзамен по физике");
    secretMarkup.replace(secretMarkup.find(title), title.size(), Utf8ToCp1251("Зачёт"));
    encoded.LoadMarkup(secretMarkup);
    std::ofstream out(
        QFile::encodeName(m_folder.filePath(QStringLiteral("secret.q"))).toStdString(),
        std::ios::binary);
    QCOMPARE(encoded.Save(out, true, Utf8ToCp1251("ключ")), 0);
    out.close();
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

void KioskTest::examInsideTheKiosk() {
    const QString testPath = m_folder.filePath(QStringLiteral("exam.q"));
    StartDialog dialog(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
                       QFile::encodeName(testPath).toStdString());
    BrowserDialog& browserWindow = dialog.Browser();
    browserWindow.SetExamMode(true, true);
    dialog.Initialise();
    dialog.show();
    QVERIFY(WaitUntilExposed(dialog));
    QVERIFY(TakeScreen(QStringLiteral("kiosk-1-start-dialog.png")));

    // The pupil types a name and presses Enter. The start dialog takes Enter only once the
    // browser window has its blank page: a key before that starts nothing.
    QVERIFY(WaitForBlankPage(browserWindow.Browser(), kPageTimeout));
    auto* nameBox = dialog.findChild<QComboBox*>(QStringLiteral("nameBox"));
    QVERIFY(nameBox);
    nameBox->lineEdit()->setFocus();
    TypeText(nameBox->lineEdit(), QStringLiteral("Сидорова Мария"));
    QTest::keyClick(nameBox->lineEdit(), Qt::Key_Return);

    CWebBrowser2& browser = browserWindow.Browser();
    QVERIFY(WaitForText(browser, QStringLiteral("Единица силы")));
    QVERIFY(browserWindow.State().testRunning);
    QVERIFY(WaitUntil([&] { return browserWindow.isFullScreen(); }, kPageTimeout));

    // Closing is refused with the program's own message box, which takes a key.
    bool boxSeen = false;
    WhenIdle([&] {
        QWidget* box = nullptr;
        WaitUntil([&] { return (box = QApplication::activeModalWidget()) != nullptr; },
                  kPageTimeout);
        if (!box) return;
        boxSeen = TakeScreen(QStringLiteral("kiosk-2-message-box.png"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    browserWindow.close();
    QVERIFY(boxSeen);
    QVERIFY(browserWindow.isVisible());

    // Both right answers, then the page's own "Готово" image.
    RunJavaScript(browser.page(),
                  QStringLiteral("for (const r of document.querySelectorAll('input[type=radio]'))"
                                 "  if (r.value === '1') r.checked = true;"
                                 "document.querySelector('a[href=\"javascript:SendResault()\"] "
                                 "img').click(); 'sent'"));
    QVERIFY(WaitForText(browser, QStringLiteral("Статистика")));
    QVERIFY(BodyText(browser).contains(QStringLiteral("Сидорова Мария")));
    QVERIFY(WaitUntil([&] { return !browserWindow.isFullScreen(); }, kPageTimeout));

    QFile journal(m_folder.filePath(QStringLiteral("exam-log.htm")));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QByteArray record = journal.readAll();
    QVERIFY(record.contains(Cp("Сидорова Мария")));
    QVERIFY(record.contains(Cp("отлично")));
    QVERIFY(record.contains(Cp("Окно теста не покидали")));

    // Back in the start dialog, the encoded test's question list asks its password.
    RunJavaScript(browser.page(),
                  QStringLiteral("document.querySelector('img[src$=\"/GIF/continue.gif\"]')"
                                 ".click(); 'sent'"));
    QVERIFY(WaitUntil([&] { return browserWindow.isHidden() && !browser.Busy(); }, kPageTimeout));
    auto* testBox = dialog.findChild<QComboBox*>(QStringLiteral("testBox"));
    QVERIFY(testBox);
    const int secret = testBox->findText(QStringLiteral("Зачёт"), Qt::MatchStartsWith);
    QVERIFY(secret >= 0);
    bool passwordTaken = false;
    WhenIdle([&] {
        PasswordDialog* passwordDialog = WaitForModal<PasswordDialog>(kPageTimeout);
        if (!passwordDialog) return;
        auto* edit = passwordDialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
        edit->setFocus();
        TypeText(edit, QStringLiteral("ключ"));
        passwordTaken = TakeScreen(QStringLiteral("kiosk-3-password-dialog.png"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    testBox->setCurrentIndex(secret);
    QAction* list = dialog.findChild<QAction*>(QStringLiteral("actionQuestionList"));
    QVERIFY(list);
    list->trigger();
    QVERIFY(passwordTaken);
    // The right password: the list's parameter page comes up.
    const QUrl listPage = QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("secret.q.htm")));
    QVERIFY(WaitUntil([&] { return browser.url() == listPage && !browser.Busy(); }, kPageTimeout));
    QVERIFY(browserWindow.State().shown);
}

void KioskTest::anExamsStartDialogKeepsToTheMiddleOfTheKiosk() {
    // As "ardo --exam" starts it in the kiosk session: the kiosk gives the dialog the
    // whole screen, and its controls keep to the middle rather than the top left corner.
    StartDialog dialog(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
                       {});
    dialog.SetExamMode(true, true);
    dialog.Initialise();
    dialog.ShowMainWindow();
    QVERIFY(WaitUntilExposed(dialog));
    QWidget* client = dialog.findChild<QWidget*>(QStringLiteral("client"));
    QVERIFY(client);
    const QSize screen = dialog.screen()->size();
    QVERIFY(WaitUntil([&] { return dialog.size() == screen; }, kSettleTimeout));
    const QPoint middle = client->mapTo(&dialog, client->rect().center());
    QVERIFY2((middle - QPoint(screen.width() / 2, screen.height() / 2)).manhattanLength() < 40,
             qPrintable(QStringLiteral("%1,%2 of %3x%4")
                            .arg(middle.x())
                            .arg(middle.y())
                            .arg(screen.width())
                            .arg(screen.height())));
    // The headless compositor shows no frame of a window after its first one (see
    // TakeScreen): the picture is the window's own.
    SaveScreenshot(dialog, QStringLiteral("kiosk-4-exam-start-dialog.png"));
}

ARDO_SHELL_TEST_MAIN(KioskTest)
#include "KioskTest.moc"
