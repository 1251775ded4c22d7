// The teacher's windows as a pupil's account meets them: with the settings' teachers group
// set, an account outside it is refused the results, the question list and the encryption
// tool, and told why; unset, all of them open. An exam's start dialog offers none of them
// and nothing that browses the file system. An encoded test's answer key (the questions,
// the answers ticked, the item analysis) shows in the results window only after its
// password, while its marks stay in the table.

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "documents/TestSource.h"
#include "results/ResultsFile.h"
#include "results/SealedQuestions.h"
#include "shell/authoring/EditorWindow.h"
#include "shell/authoring/EncryptionDialog.h"
#include "shell/authoring/PasswordDialog.h"
#include "shell/common/FileDialog.h"
#include "shell/common/TeacherAccess.h"
#include "shell/results/ResultDetailsDialog.h"
#include "shell/results/ResultsFilterModel.h"
#include "shell/results/ResultsTableModel.h"
#include "shell/results/ResultsWindow.h"
#include "shell/results/ServerUploader.h"
#include "shell/start/StartDialog.h"
#include "tests/support/qt/ShellTest.h"
#include "tests/support/qt/Wait.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

std::string Bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The group of this process, and one of the system's groups it is not in ("" if none).
std::string OwnGroup() {
    const group* own = ::getgrgid(::getegid());
    return own ? own->gr_name : "";
}

std::string ForeignGroup() {
    std::vector<gid_t> own(static_cast<std::size_t>(::getgroups(0, nullptr)));
    own.resize(static_cast<std::size_t>(::getgroups(static_cast<int>(own.size()), own.data())));
    own.push_back(::getegid());
    std::string found;
    ::setgrent();
    while (const group* entry = ::getgrent()) {
        if (std::find(own.begin(), own.end(), entry->gr_gid) == own.end()) {
            found = entry->gr_name;
            break;
        }
    }
    ::endgrent();
    return found;
}

ResultsWindow* OpenResultsWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<ResultsWindow*>(top); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

const char kSecretMarkup[] =
    "<html><title>Зачёт</title><body><division>"
    "<question>Столица Франции<answer score=0>Лион<answer score=1>Париж"
    "<question>Столица Италии<answer score=1>Рим<answer score=0>Милан</division></body></html>";
const char kPlainMarkup[] =
    "<html><title>Открытый</title><body><division>"
    "<question>Два и два<answer score=1>четыре<answer score=0>пять</division></body></html>";

ResultEvent Finished(const char* id, const char* title, const std::string& file,
                     std::vector<QuestionOutcome> questions) {
    ResultEvent event;
    event.id = id;
    event.time = "2026-12-01T09:10:00+03:00";
    event.kind = ResultEvent::Kind::Finished;
    event.testTitle = title;
    event.testFile = file;
    event.name = "Иванова Анна";
    event.computer = "class-1";
    event.points = event.maxPoints = static_cast<int>(questions.size());
    event.percent = 100;
    event.mark = "отлично";
    event.questions = std::move(questions);
    return event;
}

// Answers the next password dialog with the text; then, once it is gone, runs next.
void AnswerPassword(const QString& password, bool* asked,
                    std::function<void()> next = std::function<void()>()) {
    WhenIdle([password, asked, next] {
        auto* dialog = WaitForModal<PasswordDialog>();
        if (!dialog) return;
        *asked = true;
        dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(password);
        dialog->accept();
        if (next) WhenIdle(next);
    });
}

// The editor's window when one is up.
EditorWindow* ShownEditor() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<EditorWindow*>(top); editor && editor->isVisible())
            return editor;
    }
    return nullptr;
}

}  // namespace

class TeacherWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aPupilsAccountIsRefusedTheTeachersWindows();
    void aTeachersAccountAndAnUnsetGroupOpenThem();
    void theEncryptionToolIsTheTeachersToo();
    void anExamsStartDialogOffersNoneOfThem();
    void anEncodedTestsDetailsWaitForItsPassword();

private:
    std::unique_ptr<StartDialog> NewStartDialog(const std::string& group);
    void CloseResultsWindows();

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_secret;
    QString m_plain;
};

void TeacherWindowsTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_secret = m_folder->filePath(QStringLiteral("secret.q"));
    m_plain = m_folder->filePath(QStringLiteral("plain.q"));
    TestSource encoded;
    encoded.LoadMarkup(Utf8ToCp1251(kSecretMarkup));
    std::ofstream out(Bytes(m_secret), std::ios::binary);
    QCOMPARE(encoded.Save(out, true, Utf8ToCp1251("ключ")), 0);
    out.close();
    WriteFile(m_plain, QByteArray::fromStdString(Utf8ToCp1251(kPlainMarkup)));
    std::string rows = "\xEF\xBB\xBF" + ResultsFile::HeaderRow();
    // The encoded test's answers as the program writes them: hidden as the test is.
    ResultEvent secret = Finished("00000000-0000-4000-8000-000000000001", "Зачёт", Bytes(m_secret),
                                  {{1, 1, 1, "2"}, {2, 1, 1, "1"}});
    secret.testEncoded = true;
    secret.sealedQuestions =
        SealedQuestions::Encode(ResultsFile::QuestionsCell(secret.questions), Utf8ToCp1251("ключ"));
    rows += ResultsFile::Row(secret);
    rows += ResultsFile::Row(Finished("00000000-0000-4000-8000-000000000002", "Открытый",
                                      Bytes(m_plain), {{1, 1, 1, "1"}}));
    WriteFile(m_folder->filePath(QStringLiteral("class.csv")), QByteArray::fromStdString(rows));
}

void TeacherWindowsTest::cleanup() {
    CloseResultsWindows();
    FileDialog::ClearAnswers();
    m_folder.reset();
}

void TeacherWindowsTest::CloseResultsWindows() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<ResultsWindow*>(top) || qobject_cast<EditorWindow*>(top)) top->close();
    }
}

std::unique_ptr<StartDialog> TeacherWindowsTest::NewStartDialog(const std::string& group) {
    auto dialog = std::make_unique<StartDialog>(Bytes(QCoreApplication::applicationFilePath()),
                                                Bytes(m_secret));
    dialog->SetTestFolders({Bytes(m_folder->path())});
    dialog->SetTeacherAccess(TeacherAccess(group));
    dialog->Initialise();
    return dialog;
}

void TeacherWindowsTest::aPupilsAccountIsRefusedTheTeachersWindows() {
    const std::string teachers = ForeignGroup();
    if (teachers.empty()) QSKIP("this process is in every group of the system");
    RecordedMessages messages;
    const auto dialog = NewStartDialog(teachers);
    QVERIFY(!TeacherAccess(teachers).IsTeacher());

    dialog->findChild<QAction*>(QStringLiteral("actionResults"))->trigger();
    QCOMPARE(messages.Texts().size(), 1);
    const QString refusal = messages.Texts().first();
    QVERIFY2(refusal.contains(QStringLiteral("«Результаты» открывается только учителю")) &&
                 refusal.contains(QString::fromStdString(teachers)),
             qPrintable(refusal));
    QVERIFY(!OpenResultsWindow());

    // The question list of the encoded test asks no password: it is refused before that.
    messages.Clear();
    bool asked = false;
    AnswerPassword(QStringLiteral("ключ"), &asked);
    dialog->findChild<QAction*>(QStringLiteral("actionQuestionList"))->trigger();
    RunEventsFor(100);
    QVERIFY(!asked);
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY2(messages.Texts().first().contains(QStringLiteral("«Список вопросов»")),
             qPrintable(messages.Texts().first()));
    QVERIFY(!dialog->Browser().State().shown);

    // Nor does the editor open, on the selected test or without one.
    for (const char* action : {"actionEditTest", "actionEditor", "actionCreateTest"}) {
        messages.Clear();
        dialog->findChild<QAction*>(QLatin1String(action))->trigger();
        RunEventsFor(100);
        QVERIFY(!asked);
        QCOMPARE(messages.Texts().size(), 1);
        QVERIFY2(messages.Texts().first().contains(QStringLiteral("«Редактор тестов» открывается")),
                 qPrintable(messages.Texts().first()));
        QVERIFY(ShownEditor() == nullptr);
    }

    // A group the computer does not know keeps them shut too, and says what to check.
    messages.Clear();
    dialog->SetTeacherAccess(TeacherAccess("ardo-no-such-group-7f3a"));
    dialog->ShowResults();
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY2(
        messages.Texts().first().contains(QStringLiteral("такой группы на этом компьютере нет")),
        qPrintable(messages.Texts().first()));
    QVERIFY(!OpenResultsWindow());
}

void TeacherWindowsTest::aTeachersAccountAndAnUnsetGroupOpenThem() {
    for (const std::string& group : {OwnGroup(), std::string()}) {
        RecordedMessages messages;
        const auto dialog = NewStartDialog(group);
        dialog->findChild<QAction*>(QStringLiteral("actionResults"))->trigger();
        QVERIFY2(OpenResultsWindow(), group.c_str());
        CloseResultsWindows();

        bool asked = false;
        AnswerPassword(QStringLiteral("ключ"), &asked);
        dialog->findChild<QAction*>(QStringLiteral("actionQuestionList"))->trigger();
        QVERIFY(asked);
        QVERIFY(WaitUntil([&] { return dialog->Browser().State().shown; }));
        QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join('\n')));

        // The selected test, encoded, opens in the editor with its password.
        asked = false;
        AnswerPassword(QStringLiteral("ключ"), &asked);
        dialog->findChild<QAction*>(QStringLiteral("actionEditTest"))->trigger();
        QVERIFY(asked);
        EditorWindow* editor = ShownEditor();
        QVERIFY(editor != nullptr);
        QVERIFY(editor->Text().find("Столица Италии") != std::string::npos);
        QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join('\n')));
        CloseResultsWindows();
    }
}

void TeacherWindowsTest::theEncryptionToolIsTheTeachersToo() {
    const std::string teachers = ForeignGroup();
    if (teachers.empty()) QSKIP("this process is in every group of the system");
    const QString settings = m_folder->filePath(QStringLiteral("ardo.conf"));
    const QString previous = QDir::currentPath();
    for (const auto& [group, opens] : {std::pair{teachers, false}, std::pair{OwnGroup(), true}}) {
        WriteFile(settings,
                  QByteArray("[teachers]\ngroup = ") + QByteArray::fromStdString(group) + '\n');
        qputenv("ARDO_SYSTEM_CONFIG", QFile::encodeName(settings));
        RecordedMessages messages;
        // Closes the tool's dialog as soon as it is up, without a wait of its own.
        bool seen = false;
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, [&seen] {
            if (auto* dialog = qobject_cast<EncryptionDialog*>(QApplication::activeModalWidget())) {
                seen = true;
                dialog->reject();
            }
        });
        closer.start();
        TestingApp app;
        QCOMPARE(app.Run("/C"), 0);
        QCOMPARE(seen, opens);
        QCOMPARE(messages.Texts().size(), opens ? 0 : 1);
        if (!opens) {
            QVERIFY2(messages.Texts().first().contains(QStringLiteral("«Шифрование файлов»")),
                     qPrintable(messages.Texts().first()));
        }
    }
    qunsetenv("ARDO_SYSTEM_CONFIG");
    QDir::setCurrent(previous);
}

void TeacherWindowsTest::anExamsStartDialogOffersNoneOfThem() {
    RecordedMessages messages;
    const auto dialog = NewStartDialog("");
    const QStringList withheld = {
        QStringLiteral("actionOpen"),       QStringLiteral("actionQuestionList"),
        QStringLiteral("actionCheckTest"),  QStringLiteral("actionResults"),
        QStringLiteral("actionCreateTest"), QStringLiteral("actionEditor"),
        QStringLiteral("actionEditTest")};
    auto* browse = dialog->findChild<QPushButton*>(QStringLiteral("browseButton"));
    dialog->show();
    QVERIFY(WaitUntilExposed(*dialog));
    for (const bool exam : {true, false}) {
        dialog->SetExamMode(exam, exam);
        for (const QString& name : withheld) {
            QCOMPARE(dialog->findChild<QAction*>(name)->isVisible(), !exam);
        }
        QCOMPARE(browse->isVisible(), !exam);
        QVERIFY(dialog->findChild<QAction*>(QStringLiteral("actionStart"))->isVisible());
        QVERIFY(dialog->findChild<QAction*>(QStringLiteral("actionExit"))->isVisible());
    }
    // Called as they are, the slots do nothing in an exam either.
    dialog->SetExamMode(true, false);
    SaveScreenshot(*dialog, QStringLiteral("exam-start-dialog.png"));
    dialog->ShowResults();
    dialog->OpenTest();
    dialog->ShowQuestionList();
    dialog->CreateTest();
    dialog->ShowEditor();
    dialog->EditTest();
    RunEventsFor(100);
    QVERIFY(ShownEditor() == nullptr);
    QVERIFY(!OpenResultsWindow());
    QVERIFY(FileDialog::AskedFilters().isEmpty());
    QVERIFY(!dialog->Browser().State().shown);
    QVERIFY(messages.Texts().isEmpty());
}

void TeacherWindowsTest::anEncodedTestsDetailsWaitForItsPassword() {
    RecordedMessages messages;
    ServerUploader uploader("");  // no results server in the settings
    ResultsWindow window({Bytes(m_folder->path())}, uploader);
    QSignalSpy loaded(&window, &ResultsWindow::Loaded);
    window.show();
    QVERIFY(loaded.wait(10000));
    QCOMPARE(window.Shown()->rowCount(), 2);

    // The marks table is open: the encoded test's row and its points are there.
    int secretRow = -1;
    for (int row = 0; row < window.Shown()->rowCount(); ++row) {
        if (window.Shown()->index(row, ResultsTableModel::kTest).data().toString() ==
            QStringLiteral("Зачёт")) {
            secretRow = row;
        }
    }
    QVERIFY(secretRow >= 0);

    // Its item analysis waits for the password; the plain test's is there.
    QTreeWidget* analysis = window.Analysis();
    QTreeWidgetItem* lockedLine = nullptr;
    int plainQuestions = 0;
    for (int i = 0; i < analysis->topLevelItemCount(); ++i) {
        QTreeWidgetItem* test = analysis->topLevelItem(i);
        if (test->text(0).startsWith(QStringLiteral("Зачёт"))) {
            QCOMPARE(test->childCount(), 1);
            lockedLine = test->child(0);
        } else {
            plainQuestions = test->childCount();
        }
    }
    QVERIFY(lockedLine);
    QVERIFY2(lockedLine->text(0).contains(QStringLiteral("после его пароля")),
             qPrintable(lockedLine->text(0)));
    QCOMPARE(plainQuestions, 1);

    // A double click on the result asks the password; a wrong one shows nothing.
    bool detailsShown = false;
    bool otherDialog = false;
    QStringList questionTexts;
    // Reads the details dialog once it is up; any other dialog is closed and noted.
    const std::function<void()> readDetails = [&] {
        QWidget* modal = nullptr;
        WaitUntil([&] { return (modal = QApplication::activeModalWidget()) != nullptr; });
        auto* details = qobject_cast<ResultDetailsDialog*>(modal);
        if (!details) {
            otherDialog = modal != nullptr;
            if (modal) modal->close();
            return;
        }
        detailsShown = true;
        questionTexts.clear();
        for (int row = 0; row < details->Questions()->rowCount(); ++row) {
            questionTexts
                << details->Questions()->item(row, ResultDetailsDialog::kQuestion)->text();
        }
        details->reject();
    };
    bool asked = false;
    AnswerPassword(QStringLiteral("не тот"), &asked);
    window.ShowDetails(window.Shown()->index(secretRow, ResultsTableModel::kName));
    QVERIFY(asked);
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Ошибочный пароль!!!")});
    RunEventsFor(100);
    QVERIFY(!detailsShown);

    // The right one shows the details, and opens the analysis as well.
    asked = false;
    AnswerPassword(QStringLiteral("ключ"), &asked, readDetails);
    window.ShowDetails(window.Shown()->index(secretRow, ResultsTableModel::kName));
    QVERIFY(asked);
    QVERIFY(WaitUntil([&] { return detailsShown; }));
    QCOMPARE(questionTexts,
             (QStringList{QStringLiteral("Столица Франции"), QStringLiteral("Столица Италии")}));
    for (int i = 0; i < analysis->topLevelItemCount(); ++i) {
        QCOMPARE(analysis->topLevelItem(i)->child(0)->data(0, Qt::UserRole).isValid(), false);
    }
    // Once given, the password is not asked again in this window.
    detailsShown = false;
    WhenIdle(readDetails);
    window.ShowDetails(window.Shown()->index(secretRow, ResultsTableModel::kName));
    QVERIFY(WaitUntil([&] { return detailsShown; }));
    QVERIFY(!otherDialog);
}

ARDO_SHELL_TEST_MAIN(TeacherWindowsTest)
#include "TeacherWindowsTest.moc"
