// A sealed test from the start dialog in the real web engine: listed by its title without
// the password, asked for its password when it is first started in a run, taken by one
// test-taker after another without asking again, and its question list still asking.

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <fstream>
#include <memory>

#include "documents/TestKeyring.h"
#include "documents/TestSource.h"
#include "shell/authoring/PasswordDialog.h"
#include "shell/start/StartDialog.h"
#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/ShellTest.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

constexpr int kPageTimeout = 20000;

const char kTestMarkup[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=windows-1251\"><TITLE>Закрытый тест</TITLE>"
    "<MARK score=\"100%\">отлично</MARK><MARK>плохо</MARK></head><body>"
    "<DIVISION><QUESTION>Столица России?<ANSWER score=\"1\">Москва<ANSWER score=\"0\">Казань"
    "</DIVISION></body></html>";
const QString kPassword = QStringLiteral("Пароль7");

// Answers the password dialogs that come up, with the password of the moment, and counts
// them; nothing is answered while the password is empty (the dialog is cancelled).
class PasswordAnswers {
public:
    void Expect(const QString& password) {
        WhenIdle([this, password] {
            auto* dialog = WaitForModal<PasswordDialog>(1000);
            if (dialog == nullptr) return;
            ++m_asked;
            if (password.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(password);
            dialog->accept();
        });
    }
    int Asked() const { return m_asked; }

private:
    int m_asked = 0;
};

bool WaitForTestPage(CWebBrowser2& browser, const QString& path) {
    return WaitUntil(
        [&] {
            return browser.url() == QUrl::fromLocalFile(path) && !browser.Busy() &&
                   browser.ReadyState() == CWebBrowser2::kComplete;
        },
        kPageTimeout);
}

}  // namespace

class SealedTestStartTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void passwordIsAskedOncePerRun();
    void questionListAsksEvenWithTheKeyKept();
    void changedFileIsRefusedWithItsReason();

private:
    QString Path(const QString& name) const { return m_folder->filePath(name); }
    std::unique_ptr<StartDialog> MakeDialog();
    // Types the name and starts the selected test.
    void Start(StartDialog& dialog, const QString& name);
    // Answers the running test and goes on from its result page, back to the start dialog.
    void FinishTest(StartDialog& dialog);

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_startFolder;
    std::unique_ptr<RecordedMessages> m_messages;
};

void SealedTestStartTest::init() {
    TestKeyring::Process().Forget();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    {
        TestSource source;
        source.LoadMarkup(Utf8ToCp1251(kTestMarkup));
        std::ofstream out(QFile::encodeName(Path("sealed.q")).toStdString(), std::ios::binary);
        QVERIFY(source.SaveSealed(out, Utf8ToCp1251(kPassword.toStdString())));
    }
    WriteFile(Path("help/index.htm"), "<html><body>help</body></html>");
    m_startFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder->path()));
    m_messages = std::make_unique<RecordedMessages>();
}

void SealedTestStartTest::cleanup() {
    m_messages.reset();
    QDir::setCurrent(m_startFolder);
    m_folder.reset();
    TestKeyring::Process().Forget();
}

std::unique_ptr<StartDialog> SealedTestStartTest::MakeDialog() {
    auto dialog = std::make_unique<StartDialog>(
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(), std::string());
    dialog->Initialise();
    dialog->show();
    return dialog;
}

void SealedTestStartTest::Start(StartDialog& dialog, const QString& name) {
    dialog.findChild<QComboBox*>(QStringLiteral("nameBox"))->setEditText(name);
    QAction* start = dialog.findChild<QAction*>(QStringLiteral("actionStart"));
    QVERIFY(start);
    start->trigger();
}

void SealedTestStartTest::FinishTest(StartDialog& dialog) {
    BrowserDialog& window = dialog.Browser();
    CWebBrowser2& browser = window.Browser();
    QVERIFY(RunJavaScript(browser.page(),
                          QStringLiteral("document.querySelector('input[type=radio]').checked = "
                                         "true; SendResault(); true"))
                .toBool());
    QVERIFY(WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("отлично")); },
                      kPageTimeout));
    QVERIFY(RunJavaScript(browser.page(),
                          QStringLiteral("(function() { for (const img of document.images) {"
                                         "  if (img.src.indexOf('continue.gif') >= 0) {"
                                         "    img.click(); return true; } } return false; })()"))
                .toBool());
    QVERIFY(WaitUntil([&] { return window.isHidden() && !browser.Busy(); }, kPageTimeout));
}

void SealedTestStartTest::passwordIsAskedOncePerRun() {
    auto dialog = MakeDialog();
    auto* tests = dialog->findChild<QComboBox*>(QStringLiteral("testBox"));
    // Listed by the title its header shows, before any password.
    QCOMPARE(tests->count(), 1);
    QCOMPARE(tests->currentText(), QStringLiteral("Закрытый тест"));

    PasswordAnswers answers;
    answers.Expect(QString());
    Start(*dialog, QStringLiteral("Иванов"));
    QCOMPARE(answers.Asked(), 1);
    QVERIFY(m_messages->All().isEmpty());
    QVERIFY(!dialog->Browser().State().shown);

    answers.Expect(QStringLiteral("пароль7"));
    Start(*dialog, QStringLiteral("Иванов"));
    QCOMPARE(answers.Asked(), 2);
    QCOMPARE(m_messages->Texts(), QStringList{"Ошибочный пароль!!!"});
    QVERIFY(!dialog->Browser().State().shown);
    m_messages->Clear();

    answers.Expect(kPassword);
    Start(*dialog, QStringLiteral("Иванов"));
    QCOMPARE(answers.Asked(), 3);
    QVERIFY(m_messages->All().isEmpty());
    QVERIFY(WaitForTestPage(dialog->Browser().Browser(), Path("sealed.q.htm")));
    QVERIFY(dialog->Browser().State().testRunning);
    QVERIFY(BodyText(dialog->Browser().Browser()).contains(QStringLiteral("Столица России?")));
    FinishTest(*dialog);

    // The next test-taker, and a start dialog made anew in the same run, start it without
    // being asked.
    answers.Expect(QStringLiteral("never typed"));
    Start(*dialog, QStringLiteral("Петров"));
    QVERIFY(WaitForTestPage(dialog->Browser().Browser(), Path("sealed.q.htm")));
    QVERIFY(dialog->Browser().State().testRunning);
    FinishTest(*dialog);
    dialog.reset();
    auto again = MakeDialog();
    Start(*again, QStringLiteral("Сидоров"));
    QVERIFY(WaitForTestPage(again->Browser().Browser(), Path("sealed.q.htm")));
    QCOMPARE(answers.Asked(), 3);
    QVERIFY(m_messages->All().isEmpty());
    FinishTest(*again);

    // The key lives in memory only: nothing beside the test holds the password or the test.
    for (const QString& name : QDir(m_folder->path()).entryList(QDir::Files)) {
        const QByteArray bytes = ReadBytes(Path(name));
        QVERIFY2(!bytes.contains(Utf8ToCp1251(kPassword.toStdString()).c_str()), qPrintable(name));
    }
}

void SealedTestStartTest::questionListAsksEvenWithTheKeyKept() {
    auto dialog = MakeDialog();
    PasswordAnswers answers;
    answers.Expect(kPassword);
    Start(*dialog, QStringLiteral("Иванов"));
    QVERIFY(WaitForTestPage(dialog->Browser().Browser(), Path("sealed.q.htm")));
    FinishTest(*dialog);

    answers.Expect(QStringLiteral("Пароль"));
    dialog->findChild<QAction*>(QStringLiteral("actionQuestionList"))->trigger();
    QCOMPARE(answers.Asked(), 2);
    QCOMPARE(m_messages->Texts(), QStringList{"Ошибочный пароль!!!"});
    QVERIFY(!dialog->Browser().State().shown);

    answers.Expect(kPassword);
    dialog->findChild<QAction*>(QStringLiteral("actionQuestionList"))->trigger();
    QCOMPARE(answers.Asked(), 3);
    QVERIFY(WaitForTestPage(dialog->Browser().Browser(), Path("sealed.q.htm")));
}

void SealedTestStartTest::changedFileIsRefusedWithItsReason() {
    QByteArray bytes = ReadBytes(Path("sealed.q"));
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 1);
    WriteFile(Path("sealed.q"), bytes);
    auto dialog = MakeDialog();
    PasswordAnswers answers;
    answers.Expect(kPassword);
    Start(*dialog, QStringLiteral("Иванов"));
    QCOMPARE(answers.Asked(), 1);
    QCOMPARE(m_messages->Texts(),
             QStringList{"Файл теста изменён или повреждён: программа его не откроет"});
    QVERIFY(!dialog->Browser().State().shown);
}

ARDO_SHELL_TEST_MAIN(SealedTestStartTest)
#include "SealedTestStartTest.moc"
