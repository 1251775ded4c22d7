// The start dialog in the real web engine: the catalogue and the names it shows, every
// refusal, the road of one test from the dialog to the result and back, the question
// list and the journal, adding a test file, the hand-over of a later start, the splash
// screen and quitting.
//
// With ARDO_SCREENSHOTS set to a folder, the start dialog, the splash screen and a result
// page are saved there as PNG files.

#include <sys/stat.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "documents/TestSource.h"
#include "results/EventStamp.h"
#include "results/ResultSpool.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "shell/authoring/PasswordDialog.h"
#include "shell/common/FileDialog.h"
#include "shell/common/HelpWindow.h"
#include "shell/start/AboutDialog.h"
#include "shell/start/CatalogueScan.h"
#include "shell/start/ReceiverWindow.h"
#include "shell/start/SplashDialog.h"
#include "shell/start/StartDialog.h"
#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/ShellTest.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

constexpr int kPageTimeout = kBusyMachineTimeout;

QByteArray Cp(const QString& text) {
    return QByteArray::fromStdString(Utf8ToCp1251(text.toStdString()));
}

// A test of two one-choice questions; the first answer of each is right.
QByteArray TestMarkup(const QString& title, const QString& log = QString()) {
    QString markup = QStringLiteral(
                         "<html><head>"
                         "<meta http-equiv=\"Content-Type\" content=\"text/html; "
                         "charset=windows-1251\">"
                         "<TITLE>%1</TITLE>"
                         "<MARK score=\"100%\">отлично</MARK><MARK>плохо</MARK></head><body>")
                         .arg(title);
    if (!log.isEmpty()) markup += QStringLiteral("<LOG file=\"%1\">").arg(log);
    markup += QStringLiteral(
        "<p>Тестируемый: <INSERT item=\"username\"></p>"
        "<DIVISION inquire=\"2\">"
        "<QUESTION>Два плюс два?<ANSWER score=\"1\">четыре<ANSWER score=\"0\">пять"
        "<QUESTION>Столица России?<ANSWER score=\"1\">Москва<ANSWER score=\"0\">Казань"
        "</DIVISION></body></html>");
    return Cp(markup);
}

std::string Bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QComboBox* TestBox(StartDialog& dialog) {
    return dialog.findChild<QComboBox*>(QStringLiteral("testBox"));
}

QComboBox* NameBox(StartDialog& dialog) {
    return dialog.findChild<QComboBox*>(QStringLiteral("nameBox"));
}

QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items.append(box->itemText(i));
    return items;
}

void Trigger(StartDialog& dialog, const char* action) {
    QAction* found = dialog.findChild<QAction*>(QLatin1String(action));
    QVERIFY2(found, action);
    found->trigger();
}

bool WaitForPage(CWebBrowser2& browser, const QString& path) {
    const QUrl url = QUrl::fromLocalFile(path);
    return WaitUntil(
        [&] {
            return browser.url() == url && !browser.Busy() &&
                   browser.ReadyState() == CWebBrowser2::kComplete;
        },
        kPageTimeout);
}

// Clicks the page image whose source names the file, as the test-taker would.
bool ClickImage(CWebBrowser2& browser, const QString& image) {
    return RunJavaScript(browser.page(),
                         QStringLiteral("(function() {"
                                        "  for (const img of document.images) {"
                                        "    if (img.src.toLowerCase().indexOf('%1') >= 0) {"
                                        "      img.click(); return true; } }"
                                        "  return false; })()")
                             .arg(image))
        .toBool();
}

// What stops a scan part way: the catalogue takes a reader's std::exception for a file that
// is no test, and lets anything else through.
struct ScanStopped {};

// A scan of the program folder that takes its time over each file, so that a scan of a few
// files lasts long enough for the splash to be drawn while it goes on; a file named
// "throws.q" stops it.
std::unique_ptr<CatalogueScan> SlowScan() {
    TestCatalogue::TitleReader reader = [](const TitleReadQueue::TitleFile& candidate,
                                           std::string& title, FileIdentity& file) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (candidate.path.ends_with("/throws.q")) throw ScanStopped();
        TestSource test;
        if (!test.Open(candidate.path) && !test.IsLocked()) return false;
        file = test.OpenedFile();
        title = test.TestTitle();
        return true;
    };
    return std::make_unique<CatalogueScan>(std::vector<std::string>{"."},
                                           TestCatalogue(std::move(reader)));
}

// Counts the events of one type that reach the objects it watches.
class EventCounter : public QObject {
public:
    EventCounter(QEvent::Type type, int& count) : m_type(type), m_count(count) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == m_type) ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

// An environment variable set for one case, and put back as it was however the case ends.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : m_name(name), m_before(qgetenv(name)), m_was(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedVariable() {
        if (m_was) {
            qputenv(m_name, m_before);
        } else {
            qunsetenv(m_name);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    QByteArray m_before;
    bool m_was;
};

}  // namespace

class StartDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initialisationListsTestsAndNames();
    void scanKeepsTheSplashAliveAndDefersHandOvers();
    void aScanThatFailsFailsTheInitialisation();
    void logoFilesReplaceTheBuiltInPictures();
    void commandLineSelectsOrAddsATest();
    void refusalsWithoutASelectedTest();
    void refusalsOfAnEmptyName();
    void typedNameIsNotCompletedFromTheList();
    void questionListOfAFileThatIsGone();
    void questionListAsksAnEncodedTestsPassword_data();
    void questionListAsksAnEncodedTestsPassword();
    void questionListOfAPlainTest();
    void roadOfOneTest();
    void journalWithAndWithoutLogTag();
    void openTestAddsOrSelects();
    void sharedTitlesShowTheirFiles();
    void handOverOfALaterStart();
    void splashProgress_data();
    void splashProgress();
    void splashDrawsTheBarNowAndThen();
    void browserWindowStartsOnceTheDialogIsDrawn();
    void aboutAndHelp();
    void quittingDeletesThePageFiles();
    void severalFoldersWithAnUnavailableOne();
    void mainLoopLeavesTheBrowserWindowUsable();
    void aFolderOthersMayReplaceFilesInIsNamed();
    void theSpoolIsDeliveredAtStart();

private:
    QString Path(const QString& relative) const { return m_folder->filePath(relative); }
    std::unique_ptr<StartDialog> MakeDialog(const std::string& commandLine = {},
                                            SplashDialog* splash = nullptr);

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_startFolder;
    std::unique_ptr<RecordedMessages> m_messages;
};

// Every case starts in a program folder of its own: three plain tests (one of them deeper
// down, one keeping a journal), an encoded one, a test in a folder left out, a file of no
// test form, the names list and the help.
void StartDialogTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    WriteFile(Path("algebra.q"),
              TestMarkup(QStringLiteral(" \r\n Алгебра"), QStringLiteral("algebra-log.htm")));
    WriteFile(Path("Тесты #1 & 100%/история 5.tst"), TestMarkup(QStringLiteral("история")));
    WriteFile(Path("biology.Q"), TestMarkup(QStringLiteral("Биология")));
    WriteFile(Path(".cache/hidden.q"), TestMarkup(QStringLiteral("Скрытый")));
    WriteFile(Path("notes.q"), "no test in here");
    {
        TestSource encoded;
        encoded.LoadMarkup(TestMarkup(QStringLiteral("Шифр")).toStdString());
        std::ofstream out(Bytes(Path("secret.q")), std::ios::binary);
        QCOMPARE(encoded.Save(out, true, Cp(QStringLiteral("Пароль7")).toStdString()), 0);
    }
    WriteFile(Path("names.lst"), Cp(QStringLiteral("Яковлев Яков\r\nАндреев Андрей\r\n\r\n"
                                                   "Борисова Вера")));
    WriteFile(Path("help/index.htm"),
              "<html><head><title>Help</title></head><body>Справка</body></html>");
    m_startFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder->path()));
    m_messages = std::make_unique<RecordedMessages>();
    FileDialog::ClearAnswers();
}

void StartDialogTest::cleanup() {
    m_messages.reset();
    QDir::setCurrent(m_startFolder);
    m_folder.reset();
}

std::unique_ptr<StartDialog> StartDialogTest::MakeDialog(const std::string& commandLine,
                                                         SplashDialog* splash) {
    auto dialog = std::make_unique<StartDialog>(Bytes(QCoreApplication::applicationFilePath()),
                                                commandLine, splash);
    dialog->Initialise();
    dialog->show();
    return dialog;
}

void StartDialogTest::initialisationListsTestsAndNames() {
    SplashDialog splash;
    splash.ShowCentred();
    auto dialog = MakeDialog({}, &splash);

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Тарволин v2.60"));
    QVERIFY(splash.isHidden());
    QCOMPARE(splash.Position(), 100);
    // Titles without their leading blanks, in alphabetical order whatever the letter case
    // and the folder; the unreadable file and the hidden folder's test are left out.
    QCOMPARE(Items(TestBox(*dialog)), (QStringList{"Алгебра", "Биология", "история", "Шифр"}));
    QCOMPARE(TestBox(*dialog)->currentIndex(), 0);
    QCOMPARE(QString::fromStdString(dialog->Catalogue().PathAt(2)),
             QDir(m_folder->path()).filePath("Тесты #1 & 100%/история 5.tst"));
    // The names list: sorted, its empty line kept, its last line without a line end too.
    QCOMPARE(Items(NameBox(*dialog)),
             (QStringList{"", "Андреев Андрей", "Борисова Вера", "Яковлев Яков"}));
    QVERIFY(NameBox(*dialog)->currentText().isEmpty());
    const QLabel* logo = dialog->findChild<QLabel*>(QStringLiteral("logo"));
    QVERIFY(logo && !logo->pixmap().isNull());
    QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("startButton"))->isDefault());
    QCOMPARE(QDir::currentPath(), m_folder->path());
    SaveScreenshot(*dialog, QStringLiteral("start-dialog.png"));
}

// The catalogue is read while the splash and the dialog are made, and the splash keeps
// being served while the dialog waits for the rest: a later start's path that comes
// meanwhile waits until the catalogue is complete and is then selected.
void StartDialogTest::scanKeepsTheSplashAliveAndDefersHandOvers() {
    QTemporaryDir outside;
    const QString extra = QDir(outside.path()).filePath("extra.q");
    WriteFile(extra, TestMarkup(QStringLiteral("Контрольная")));
    auto scan = SlowScan();
    SplashDialog splash;
    splash.ShowCentred();
    StartDialog dialog(Bytes(QCoreApplication::applicationFilePath()), {}, &splash);
    dialog.SetCatalogueScan(std::move(scan));
    int positionMidScan = -1;
    QTimer::singleShot(0, &dialog, [&] {
        positionMidScan = splash.Position();
        SaveScreenshot(splash, QStringLiteral("splash-mid-scan.png"));
        dialog.ReceiveTest(Bytes(extra));
        QCOMPARE(TestBox(dialog)->count(), 0);
    });
    dialog.Initialise();
    QVERIFY2(positionMidScan > 0 && positionMidScan < 100,
             qPrintable(QString::number(positionMidScan)));
    QVERIFY(splash.isHidden());
    QCOMPARE(splash.Position(), 100);
    QCOMPARE(TestBox(dialog)->count(), 5);
    QCOMPARE(TestBox(dialog)->currentText(), QStringLiteral("Контрольная"));
    QCOMPARE(dialog.Catalogue().Count(), 5);
}

// What stops the scan on its thread reaches the dialog's initialisation, as it would if the
// dialog read the folders itself.
void StartDialogTest::aScanThatFailsFailsTheInitialisation() {
    WriteFile(Path("throws.q"), TestMarkup(QStringLiteral("Сбой")));
    StartDialog dialog(Bytes(QCoreApplication::applicationFilePath()), {});
    dialog.SetCatalogueScan(SlowScan());
    QVERIFY_THROWS_EXCEPTION(ScanStopped, dialog.Initialise());
    QCOMPARE(dialog.Catalogue().Count(), 0);
}

// "logo/lgb" and "logo/sub" of the program folder replace the built-in pictures; they are
// image files of any format Qt reads, named without an extension.
void StartDialogTest::logoFilesReplaceTheBuiltInPictures() {
    QVERIFY(QDir().mkpath(Path("logo")));
    QImage logo(120, 30, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QVERIFY(logo.save(Path("logo/lgb"), "BMP"));
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(Path("logo/sub"), "PNG"));

    SplashDialog splash;
    const QLabel* splashPicture = splash.findChild<QLabel*>(QStringLiteral("splashPicture"));
    QVERIFY(splashPicture);
    QCOMPARE(splashPicture->pixmap().size(), QSize(200, 100));
    auto dialog = MakeDialog({}, &splash);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("logo"))->pixmap().size(), QSize(120, 30));

    QVERIFY(QFile::remove(Path("logo/sub")));
    SplashDialog fallback;
    QCOMPARE(fallback.findChild<QLabel*>(QStringLiteral("splashPicture"))->pixmap().size(),
             SplashDialog::DrawnBitmap().size());
}

void StartDialogTest::commandLineSelectsOrAddsATest() {
    QTemporaryDir outside;
    const QString extra = QDir(outside.path()).filePath("Физика 7.q");
    WriteFile(extra, TestMarkup(QStringLiteral("Физика")));
    {
        auto dialog = MakeDialog(Bytes(extra));
        QCOMPARE(TestBox(*dialog)->currentText(), QStringLiteral("Физика"));
        QCOMPARE(TestBox(*dialog)->count(), 5);
    }
    {
        // Another form of a catalogued file's path only selects it.
        auto dialog = MakeDialog(Bytes(Path("Тесты #1 & 100%/../biology.Q")));
        QCOMPARE(TestBox(*dialog)->currentText(), QStringLiteral("Биология"));
        QCOMPARE(TestBox(*dialog)->count(), 4);
    }
    {
        // A file that does not open changes nothing.
        auto dialog = MakeDialog(Bytes(Path("notes.q")));
        QCOMPARE(TestBox(*dialog)->currentIndex(), 0);
        QCOMPARE(TestBox(*dialog)->count(), 4);
    }
    QVERIFY(m_messages->All().isEmpty());
}

void StartDialogTest::refusalsWithoutASelectedTest() {
    QTemporaryDir empty;
    QVERIFY(QDir::setCurrent(empty.path()));
    auto dialog = MakeDialog();
    QCOMPARE(TestBox(*dialog)->count(), 0);
    NameBox(*dialog)->setEditText(QStringLiteral("Иванов"));
    for (const char* action : {"actionStart", "actionQuestionList", "actionJournal"}) {
        m_messages->Clear();
        Trigger(*dialog, action);
        QCOMPARE(m_messages->Texts(), QStringList{"Необходимо выбрать тему теста !!!!"});
        QCOMPARE(m_messages->All().first().caption, QStringLiteral("Ardo"));
        QCOMPARE(m_messages->All().first().icon, QMessageBox::Warning);
        QVERIFY(!dialog->Browser().State().shown);
        QVERIFY(dialog->Browser().isHidden());
        QVERIFY(!dialog->isMinimized());
    }
}

void StartDialogTest::refusalsOfAnEmptyName() {
    auto dialog = MakeDialog();
    for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral(" \t ")}) {
        m_messages->Clear();
        NameBox(*dialog)->setEditText(name);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("startButton")),
                          Qt::LeftButton);
        QCOMPARE(m_messages->Texts(), QStringList{"Необходимо ввести Фамилию Имя Отчество !!!!"});
        QVERIFY(dialog->Browser().isHidden());
        QVERIFY(!dialog->Browser().State().shown);
    }
}

// A test-taker who types a name that begins like one of the list's is taken under the
// name typed, not under the list's longer name.
void StartDialogTest::typedNameIsNotCompletedFromTheList() {
    auto dialog = MakeDialog();
    QLineEdit* nameEdit = NameBox(*dialog)->lineEdit();
    dialog->activateWindow();
    QVERIFY(WaitUntilActive(*dialog));
    nameEdit->setFocus();
    WaitUntil([&] { return nameEdit->hasFocus(); });
    QVERIFY(nameEdit->hasFocus());
    TypeText(nameEdit, QStringLiteral("Андреев"));
    QCOMPARE(NameBox(*dialog)->currentText(), QStringLiteral("Андреев"));
    QCOMPARE(nameEdit->text(), QStringLiteral("Андреев"));
}

void StartDialogTest::questionListOfAFileThatIsGone() {
    auto dialog = MakeDialog();
    TestBox(*dialog)->setCurrentIndex(1);  // Биология
    QVERIFY(QFile::remove(Path("biology.Q")));
    Trigger(*dialog, "actionQuestionList");
    QCOMPARE(m_messages->Texts(), QStringList{"Файл не обнаружен либо не может быть открыт"});
    QVERIFY(dialog->Browser().isHidden());
}

void StartDialogTest::questionListAsksAnEncodedTestsPassword_data() {
    QTest::addColumn<QString>("password");  // empty: the dialog is cancelled
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("shown");
    QTest::newRow("right") << "Пароль7" << QStringList() << true;
    QTest::newRow("other case") << "пароль7" << QStringList{"Ошибочный пароль!!!"} << false;
    QTest::newRow("prefix") << "Пароль" << QStringList{"Ошибочный пароль!!!"} << false;
    QTest::newRow("cancelled") << QString() << QStringList() << false;
}

void StartDialogTest::questionListAsksAnEncodedTestsPassword() {
    QFETCH(QString, password);
    QFETCH(QStringList, messages);
    QFETCH(bool, shown);
    auto dialog = MakeDialog();
    TestBox(*dialog)->setCurrentIndex(3);  // Шифр
    bool asked = false;
    WhenIdle([&] {
        auto* passwordDialog = WaitForModal<PasswordDialog>();
        QVERIFY(passwordDialog);
        asked = true;
        if (password.isEmpty()) {
            passwordDialog->reject();
            return;
        }
        passwordDialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(password);
        passwordDialog->accept();
    });
    Trigger(*dialog, "actionQuestionList");
    QVERIFY(asked);
    QCOMPARE(m_messages->Texts(), messages);
    QCOMPARE(dialog->Browser().State().shown, shown);
    if (shown) {
        QVERIFY(WaitForPage(dialog->Browser().Browser(), Path("secret.q.htm")));
        QVERIFY(dialog->isMinimized());
    }
}

// A plain test's list asks for no password; its path, with blanks, "#", "&", "%" and
// Cyrillic letters, reaches the dispatcher whole.
void StartDialogTest::questionListOfAPlainTest() {
    auto dialog = MakeDialog();
    TestBox(*dialog)->setCurrentIndex(2);
    bool asked = false;
    WhenIdle([&] {
        if (auto* password = qobject_cast<PasswordDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            password->reject();
        }
    });
    Trigger(*dialog, "actionQuestionList");
    QVERIFY(!asked);
    QVERIFY(WaitForPage(dialog->Browser().Browser(), Path("Тесты #1 & 100%/история 5.tst.htm")));
}

// Pick a test, type a Cyrillic name, start with Enter, answer, see the result, continue:
// the start dialog is back and the journal has the record.
void StartDialogTest::roadOfOneTest() {
    auto dialog = MakeDialog();
    BrowserDialog& browserWindow = dialog->Browser();
    CWebBrowser2& browser = browserWindow.Browser();
    TestBox(*dialog)->setCurrentIndex(0);  // Алгебра
    QLineEdit* nameEdit = NameBox(*dialog)->lineEdit();
    nameEdit->setFocus();
    TypeText(nameEdit, QStringLiteral("  Ёлкина Анна & Ко+"));
    QTest::keyClick(nameEdit, Qt::Key_Return);
    QVERIFY(m_messages->All().isEmpty());

    QVERIFY(browserWindow.State().shown);
    QVERIFY(browserWindow.isVisible());
    QVERIFY(browserWindow.isMaximized());
    QVERIFY(!browserWindow.m_bMaximizeOnShow);
    QVERIFY(dialog->isMinimized());
    // The keys go to the page now, not to the start dialog behind it.
    WaitUntil([&] { return QApplication::activeWindow() == &browserWindow; });
    QCOMPARE(QApplication::activeWindow(), &browserWindow);
    QVERIFY(dialog->m_strName.empty());
    QVERIFY(WaitForPage(browser, Path("algebra.q.htm")));
    QVERIFY(browserWindow.State().testRunning);
    QVERIFY2(BodyText(browser).contains(QStringLiteral("Ёлкина Анна & Ко+")),
             qPrintable(BodyText(browser)));

    // Restoring the start dialog while the page is out brings the browser window up.
    browserWindow.showMinimized();
    dialog->showNormal();
    WaitUntil([&] { return dialog->isMinimized(); });
    QVERIFY(dialog->isMinimized());
    WaitUntil([&] { return browserWindow.isVisible(); });
    QVERIFY(browserWindow.isVisible());
    QVERIFY(!browserWindow.isMinimized());
    QVERIFY(browserWindow.isMaximized());

    // Closing the start dialog (a task bar's close, Escape, the menu) would end the program
    // and lose the answers: refused as the test window refuses.
    const QString refusal = QStringLiteral(
        "Вы не можете прервать экзамен!!!\nНажмите кнопку \"Готово\" для завершения.");
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    QVERIFY(!dialog->close());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    Trigger(*dialog, "actionExit");
    QCOMPARE(m_messages->Texts(), QStringList(3, refusal));
    QCOMPARE(finished.count(), 0);
    QVERIFY(QFile::exists(Path("algebra.q.htm")));
    QVERIFY(browserWindow.State().testRunning);
    m_messages->Clear();

    // The right answer of each question, then the page's own "Готово" image.
    QVERIFY(
        RunJavaScript(browser.page(), QStringLiteral("(function() { const seen = {}; let n = 0;"
                                                     "  for (const r of document.querySelectorAll("
                                                     "      'input[type=radio]')) {"
                                                     "    if (!seen[r.name]) { seen[r.name] = 1; "
                                                     "      r.checked = true; ++n; } }"
                                                     "  return n; })()"))
            .toInt() == 2);
    QVERIFY(ClickImage(browser, QStringLiteral("ready.gif")));
    WaitUntil([&] { return !browserWindow.State().testRunning; }, kPageTimeout);
    QVERIFY(!browserWindow.State().testRunning);
    QVERIFY(WaitForPage(browser, Path("algebra.q.htm")));
    WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("отлично")); }, kPageTimeout);
    QVERIFY(BodyText(browser).contains(QStringLiteral("отлично")));
    const QString result = BodyText(browser);
    QVERIFY2(result.contains(QStringLiteral("Ёлкина Анна & Ко+")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Алгебра")), qPrintable(result));
    SaveScreenshot(browserWindow, QStringLiteral("result-page.png"));

    const QByteArray journal = ReadBytes(Path("algebra-log.htm"));
    QVERIFY2(journal.contains(Cp(QStringLiteral("Ёлкина Анна &amp; Ко+"))) ||
                 journal.contains(Cp(QStringLiteral("Ёлкина Анна & Ко+"))),
             journal.constData());

    QVERIFY(ClickImage(browser, QStringLiteral("continue.gif")));
    WaitUntil([&] { return browserWindow.isHidden(); }, kPageTimeout);
    QVERIFY(browserWindow.isHidden());
    WaitUntil([&] { return !dialog->isMinimized(); });
    QVERIFY(!dialog->isMinimized());
    QVERIFY(dialog->isVisible());
    QVERIFY(!browserWindow.State().shown);
    // The name box is empty for the next test-taker.
    QVERIFY(NameBox(*dialog)->currentText().isEmpty());
    NameBox(*dialog)->setEditText(QStringLiteral("Петров Пётр"));

    // The second time the window comes as the test-taker left it, maximised, once the
    // control has gone back to its blank page: while it is busy the start button does
    // nothing.
    WaitUntil([&] { return !browser.Busy(); }, kPageTimeout);
    QVERIFY(!browser.Busy());
    Trigger(*dialog, "actionStart");
    QVERIFY(browserWindow.isVisible());
    QVERIFY(browserWindow.isMaximized());

    // Made smaller, minimised and brought back, it keeps its normal state and size.
    browserWindow.showNormal();
    browserWindow.resize(700, 500);
    QVERIFY(WaitUntil([&] { return !browserWindow.isMaximized(); }));
    browserWindow.showMinimized();
    QVERIFY(WaitUntil([&] { return browserWindow.isHidden(); }));
    dialog->showNormal();
    QVERIFY(WaitUntil([&] { return browserWindow.isVisible(); }));
    QVERIFY(!browserWindow.isMaximized());
    QCOMPARE(browserWindow.size(), QSize(700, 500));
}

void StartDialogTest::journalWithAndWithoutLogTag() {
    auto dialog = MakeDialog();
    BrowserDialog& browserWindow = dialog->Browser();
    TestBox(*dialog)->setCurrentIndex(0);  // Алгебра, with a journal
    Trigger(*dialog, "actionJournal");
    QVERIFY(browserWindow.State().shown);
    QVERIFY(WaitForPage(browserWindow.Browser(), Path("algebra-log.htm")));
    QVERIFY(QFile::exists(Path("algebra-log.htm")));
    QVERIFY(m_messages->All().isEmpty());

    browserWindow.close();
    WaitUntil([&] { return !dialog->isMinimized(); });
    QVERIFY(!dialog->isMinimized());
    TestBox(*dialog)->setCurrentIndex(1);  // Биология, no LOG tag
    Trigger(*dialog, "actionJournal");
    WaitUntil(
        [&] {
            return m_messages->Texts() ==
                   QStringList{"Для выбранного теста файла журнала не существует"};
        },
        kPageTimeout);
    QCOMPARE(m_messages->Texts(), QStringList{"Для выбранного теста файла журнала не существует"});
    WaitUntil([&] { return browserWindow.isHidden(); });
    QVERIFY(browserWindow.isHidden());
    WaitUntil([&] { return !dialog->isMinimized(); });
    QVERIFY(!dialog->isMinimized());
    QVERIFY(!browserWindow.State().shown);
}

void StartDialogTest::openTestAddsOrSelects() {
    auto dialog = MakeDialog();
    QComboBox* box = TestBox(*dialog);
    const QString before = QDir::currentPath();

    FileDialog::QueueAnswer(Path("notes.q"));  // no test form
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("browseButton")),
                      Qt::LeftButton);
    QCOMPARE(box->count(), 5);
    QCOMPARE(box->currentText(), QStringLiteral("Не удалось открыть файл"));
    QCOMPARE(QDir::currentPath(), before);
    QVERIFY(FileDialog::AskedFilters().last().contains(QStringLiteral("*.tst")));

    FileDialog::QueueAnswer(Path("./Тесты #1 & 100%//история 5.tst"));  // listed under another form
    Trigger(*dialog, "actionOpen");
    QCOMPARE(box->count(), 5);
    QCOMPARE(box->currentText(), QStringLiteral("история"));

    FileDialog::QueueAnswer(QString());  // cancelled
    Trigger(*dialog, "actionOpen");
    QCOMPARE(box->count(), 5);
    QCOMPARE(box->currentText(), QStringLiteral("история"));
    QCOMPARE(QDir::currentPath(), before);
    QVERIFY(m_messages->All().isEmpty());
}

// The receiver takes a path byte by byte, sign-extended as the bytes were sent, and cuts
// it at 260 bytes; over its local socket a later start's bytes arrive the same way.
// An encoded test and its plain copy carry one title: the list names their files, and
// hovering an entry, or the box, shows the file's path.
void StartDialogTest::sharedTitlesShowTheirFiles() {
    WriteFile(Path("sub/secret-plain.q"), TestMarkup(QStringLiteral("Шифр")));
    auto dialog = MakeDialog();
    QComboBox* box = TestBox(*dialog);
    QCOMPARE(Items(box), (QStringList{"Алгебра", "Биология", "история", "Шифр (secret.q)",
                                      "Шифр (secret-plain.q)"}));
    QCOMPARE(box->itemData(4, Qt::ToolTipRole).toString(), Path("sub/secret-plain.q"));
    box->setCurrentIndex(3);
    QCOMPARE(box->toolTip(), Path("secret.q"));

    // A third test of that title, handed over later, shows its file at once.
    QTemporaryDir outside;
    const QString third = QDir(outside.path()).filePath("шифр-2.q");
    WriteFile(third, TestMarkup(QStringLiteral("Шифр")));
    QVERIFY(dialog->SelectOrAddTest(Bytes(third), false));
    QCOMPARE(box->currentText(), QStringLiteral("Шифр (шифр-2.q)"));
    QCOMPARE(box->toolTip(), third);

    // Hovering the entry in the open list shows its path.
    dialog->show();
    box->showPopup();
    QAbstractItemView* list = box->view();
    QVERIFY(WaitUntil([&] { return list->isVisible(); }));
    const QPoint entry = list->visualRect(box->model()->index(4, 0)).center();
    QHelpEvent hover(QEvent::ToolTip, entry, list->viewport()->mapToGlobal(entry));
    QApplication::sendEvent(list->viewport(), &hover);
    QVERIFY(WaitUntil([] { return QToolTip::isVisible(); }));
    QCOMPARE(QToolTip::text(), box->itemData(4, Qt::ToolTipRole).toString());
    if (!qEnvironmentVariableIsEmpty("ARDO_SCREENSHOTS")) {
        // The dialog, its open list and the tip, each where the screen has it.
        QPixmap screen(1000, 560);
        screen.fill(Qt::darkGray);
        QPainter painter(&screen);
        for (const bool tips : {false, true}) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (!window->isVisible() || (window->windowType() == Qt::ToolTip) != tips) continue;
                painter.drawPixmap(window->geometry().topLeft(), window->grab());
            }
        }
        painter.end();
        QVERIFY(screen.save(
            QDir(qEnvironmentVariable("ARDO_SCREENSHOTS")).filePath("shared-titles.png")));
    }
    box->hidePopup();
}

void StartDialogTest::handOverOfALaterStart() {
    auto dialog = MakeDialog();
    ReceiverWindow receiver;
    receiver.m_pStartDialog = dialog.get();
    QVERIFY(receiver.isHidden());
    QCOMPARE(receiver.windowTitle(), QStringLiteral("ARDO_RECIVER"));

    auto send = [&receiver](const QByteArray& path) {
        for (int i = 0; i < path.size(); ++i) {
            QCOMPARE(receiver.OnReceiveChar(static_cast<signed char>(path[i]), i), 0);
        }
        QCOMPARE(receiver.OnReceiveChar(0, static_cast<int>(path.size())), 0);
    };
    QTemporaryDir outside;
    const QString cyrillic = QDir(outside.path()).filePath("Контрольная №2.q");
    WriteFile(cyrillic, TestMarkup(QStringLiteral("Контрольная")));
    send(QFile::encodeName(cyrillic));
    QCOMPARE(TestBox(*dialog)->currentText(), QStringLiteral("Контрольная"));
    QCOMPARE(dialog->Catalogue().PathAt(TestBox(*dialog)->currentIndex()), Bytes(cyrillic));

    // Too long a path is cut to 260 bytes and names nothing; a shorter one after it is
    // read up to its own end.
    send(QFile::encodeName(Path("biology.Q")) + QByteArray(300, 'x'));
    QCOMPARE(qstrlen(receiver.ReceivedPath()), 260u);
    QCOMPARE(TestBox(*dialog)->count(), 5);
    send(QFile::encodeName(Path("biology.Q")));
    QCOMPARE(TestBox(*dialog)->currentText(), QStringLiteral("Биология"));
    send(QFile::encodeName(Path("missing.q")));
    QCOMPARE(TestBox(*dialog)->currentText(), QStringLiteral("Биология"));

    const QString name = Path("receiver-socket");
    QVERIFY(receiver.Listen(name));
    QLocalSocket socket;
    socket.connectToServer(name);
    QVERIFY(socket.waitForConnected(5000));
    socket.write(QFile::encodeName(Path("algebra.q")));
    socket.flush();
    RunEventsFor(50);
    socket.write(QByteArray(1, '\0'));
    WaitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; });
    QCOMPARE(socket.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(TestBox(*dialog)->currentText(), QStringLiteral("Алгебра"));
    QCOMPARE(TestBox(*dialog)->count(), 5);
    QVERIFY(m_messages->All().isEmpty());
}

void StartDialogTest::splashProgress_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("positions");  // at 1, 2, ... files done
    QTest::newRow("three") << 3 << QList<int>{33, 66, 100};
    QTest::newRow("none") << 0 << QList<int>{100, 100};
    QTest::newRow("beyond") << 2 << QList<int>{50, 100, 100, 100};
    QTest::newRow("seven") << 7 << QList<int>{14, 28, 42, 57, 71, 85, 100};
}

void StartDialogTest::splashProgress() {
    QFETCH(int, total);
    QFETCH(QList<int>, positions);
    SplashDialog splash;
    splash.ShowCentred();
    QCOMPARE(splash.Position(), 0);
    QList<int> seen;
    for (int i = 0; i < positions.size(); ++i) {
        splash.ShowProgress(i + 1, total);
        seen.append(splash.Position());
        if (total == 3 && i == 1) SaveScreenshot(splash, QStringLiteral("splash.png"));
    }
    QCOMPARE(seen, positions);
    splash.Finish();
    QVERIFY(splash.isHidden());
    QCOMPARE(splash.Position(), 100);
}

// A scan that outlasts the making of the dialog: the bar moves while the dialog waits for
// it, drawn now and then, not for every file, and never ahead of the files read.
void StartDialogTest::splashDrawsTheBarNowAndThen() {
    for (int i = 0; i < 6; ++i) {
        WriteFile(Path(QStringLiteral("more/%1.q").arg(i)), TestMarkup(QStringLiteral("Ещё")));
    }
    auto scan = SlowScan();  // eleven candidates, 30 ms each
    SplashDialog splash;
    splash.ShowCentred();
    auto* bar = splash.findChild<QWidget*>(QStringLiteral("splashProgress"));
    QVERIFY(bar);
    int paints = 0;
    EventCounter counter(QEvent::Paint, paints);
    bar->installEventFilter(&counter);
    StartDialog dialog(Bytes(QCoreApplication::applicationFilePath()), {}, &splash);
    dialog.SetCatalogueScan(std::move(scan));
    QList<int> positions;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, [&] { positions.append(splash.Position()); });
    sampler.start(1);
    QElapsedTimer waited;
    waited.start();
    dialog.Initialise();
    const qint64 elapsed = waited.elapsed();
    sampler.stop();
    QCOMPARE(dialog.Catalogue().Count(), 10);
    // 330 ms of reading, and one drawing every 40 ms at most.
    QVERIFY2(paints >= 2 && paints <= elapsed / 40 + 2,
             qPrintable(QStringLiteral("%1 in %2 ms").arg(paints).arg(elapsed)));
    QVERIFY(!positions.isEmpty());
    QVERIFY(std::is_sorted(positions.begin(), positions.end()));
    QVERIFY2(positions.front() > 0 && positions.front() < 100,
             qPrintable(QString::number(positions.front())));
    QCOMPARE(splash.Position(), 100);
}

// The browser window and its engine wait until the start dialog has been drawn, and are
// then made while the user picks a test.
void StartDialogTest::browserWindowStartsOnceTheDialogIsDrawn() {
    const auto browserWindows = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            count += widget->objectName() == QLatin1String("browserDialog");
        }
        return count;
    };
    StartDialog dialog(Bytes(QCoreApplication::applicationFilePath()), {});
    dialog.Initialise();
    QCOMPARE(browserWindows(), 0);
    dialog.show();
    QVERIFY(WaitUntil([&] { return browserWindows() == 1; }, kPageTimeout));
    QVERIFY(dialog.Browser().isHidden());
    QCOMPARE(browserWindows(), 1);
}

void StartDialogTest::aboutAndHelp() {
    auto dialog = MakeDialog();
    for (const char* action : {"actionAbout", "actionAboutArdo"}) {
        bool shown = false;
        WhenIdle([&] {
            auto* about = WaitForModal<AboutDialog>();
            QVERIFY(about);
            shown = about->findChild<QLabel*>(QStringLiteral("aboutText"))
                        ->text()
                        .contains(QStringLiteral("Тарволин v2.60"));
            about->accept();
        });
        Trigger(*dialog, action);
        QVERIFY2(shown, action);
    }

    Trigger(*dialog, "actionHelp");
    HelpWindow* help = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<HelpWindow*>(widget)) help = window;
    }
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(help->isMaximized());
    WaitUntil([&] { return help->View()->url() == QUrl::fromLocalFile(Path("help/index.htm")); },
              kPageTimeout);
    QCOMPARE(help->View()->url(), QUrl::fromLocalFile(Path("help/index.htm")));
    QVERIFY(m_messages->All().isEmpty());

    // Without its pages the help says so.
    QVERIFY(QDir(Path("help")).removeRecursively());
    help->hide();
    Trigger(*dialog, "actionHelp");
    QCOMPARE(m_messages->All().size(), 1);
}

void StartDialogTest::quittingDeletesThePageFiles() {
    auto dialog = MakeDialog();
    QStringList pages;
    for (const std::string& path : dialog->Catalogue().Paths()) {
        pages.append(QFile::decodeName(QByteArray::fromStdString(path + ".htm")));
        WriteFile(pages.last(), "<html></html>");
    }
    QCOMPARE(pages.size(), 4);
    WriteFile(Path("notes.q.htm"), "not catalogued");

    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QVERIFY(dialog->isHidden());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    for (const QString& page : pages) QVERIFY2(!QFile::exists(page), qPrintable(page));
    QVERIFY(QFile::exists(Path("notes.q.htm")));
    QVERIFY(QFile::exists(Path("algebra.q")));
}

// While the start dialog runs as the main window, a page is out in the browser window: the
// mouse must reach that window. Clicks go through the window system, as a user's do, so a
// window shut off by a modal dialog would not take them.
// The folders of the settings are listed together; one that is not there is named once the
// dialog is up, and the others are still listed.
void StartDialogTest::severalFoldersWithAnUnavailableOne() {
    QTemporaryDir classFolder;
    WriteFile(QDir(classFolder.path()).filePath("физика.q"), TestMarkup(QStringLiteral("Физика")));
    StartDialog dialog(Bytes(QCoreApplication::applicationFilePath()), {});
    const std::string unmounted = Bytes(Path("не подключена/tests"));
    dialog.SetTestFolders({Bytes(classFolder.path()), unmounted, Bytes(Path("Тесты #1 & 100%"))});
    dialog.Initialise();
    dialog.show();
    QCOMPARE(Items(TestBox(dialog)), (QStringList{"история", "Физика"}));
    QVERIFY(WaitUntil([&] { return !m_messages->All().isEmpty(); }));
    QCOMPARE(m_messages->Texts(),
             QStringList{
                 QStringLiteral("Папка с тестами %1 недоступна").arg(Path("не подключена/tests"))});
}

void StartDialogTest::mainLoopLeavesTheBrowserWindowUsable() {
    StartDialog dialog(Bytes(QCoreApplication::applicationFilePath()), {});
    BrowserDialog& browserWindow = dialog.Browser();
    auto* zoom = browserWindow.findChild<QToolButton*>(QStringLiteral("zoomButton"));
    QVERIFY(zoom);
    int levelAfterClick = -1;
    bool startDialogUp = false;
    WhenIdle([&] {
        startDialogUp = dialog.isVisible();
        browserWindow.show();
        if (WaitUntilExposed(browserWindow) &&
            WaitUntil([&] { return !browserWindow.Browser().Busy(); }, kPageTimeout)) {
            const QPoint centre = zoom->mapTo(&browserWindow, zoom->rect().center());
            QTest::mouseClick(browserWindow.windowHandle(), Qt::LeftButton, {}, centre);
            RunEventsFor(50);
            levelAfterClick = browserWindow.TextSizeLevel();
        }
        dialog.ExitProgram();
    });
    QCOMPARE(dialog.Run(), int(QDialog::Rejected));
    QVERIFY(startDialogUp);
    QCOMPARE(levelAfterClick, 3);
}

void StartDialogTest::aFolderOthersMayReplaceFilesInIsNamed() {
    // A class folder every account may write: without the sticky bit a pupil could rename
    // the journal away and put a file of their own in its place.
    const QString classFolder = Path(QStringLiteral("класс"));
    QVERIFY(QDir().mkpath(classFolder));
    QVERIFY(::chmod(Bytes(classFolder).c_str(), 0777) == 0);
    const auto warningOf = [&] {
        auto dialog = std::make_unique<StartDialog>(Bytes(QCoreApplication::applicationFilePath()),
                                                    std::string(), nullptr);
        dialog->SetTestFolders({Bytes(classFolder)});
        dialog->Initialise();
        dialog->show();
        auto* warning = dialog->findChild<QLabel*>(QStringLiteral("folderWarning"));
        return warning != nullptr && warning->isVisible() ? warning->text() : QString();
    };
    const QString open = warningOf();
    QVERIFY2(open.contains(classFolder), qPrintable(open));
    QVERIFY2(open.contains(QStringLiteral("sticky")), qPrintable(open));

    QVERIFY(::chmod(Bytes(classFolder).c_str(), 01777) == 0);
    QCOMPARE(warningOf(), QString());
    QVERIFY(::chmod(Bytes(classFolder).c_str(), 0755) == 0);
    QCOMPARE(warningOf(), QString());
}

// What a run killed between its spool and the journal left behind reaches the journal and
// the results file at the next start, without the teacher asking, and leaves the spool.
void StartDialogTest::theSpoolIsDeliveredAtStart() {
    const ScopedVariable state("XDG_STATE_HOME", QFile::encodeName(Path(QStringLiteral("state"))));
    ResultSpool spool(ResultSpool::DefaultFolder());
    ResultEvent event;
    event.id = NewEventId();
    event.kind = ResultEvent::Kind::Started;
    event.name = "Аня";
    SpooledEvent spooled;
    spooled.id = event.id;
    spooled.row = ResultsFile::Row(event);
    const std::string results = Bytes(Path(QStringLiteral("algebra-log.csv")));
    spooled.destinations.push_back({SpoolDestination::Kind::ResultsFile, results});
    std::string error;
    QVERIFY2(spool.Keep(spooled, error), error.c_str());

    auto dialog = MakeDialog();
    std::vector<std::string> problems;
    QVERIFY(WaitUntil([&] { return spool.Events(problems).empty(); }, kPageTimeout));
    QVERIFY(QFile::exists(QFile::decodeName(QByteArray::fromStdString(results))));
    ResultsReader::Report report;
    QVERIFY(ResultsReader::ReadFile(results, report));
    QCOMPARE(report.events.size(), std::size_t{1});
    QCOMPARE(report.events[0].id, event.id);
    QCOMPARE(report.events[0].name, std::string("Аня"));
}

ARDO_SHELL_TEST_MAIN(StartDialogTest)
#include "StartDialogTest.moc"
