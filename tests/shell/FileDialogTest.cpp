// Where the file dialogs open: tests and results in the test folder, everything else in
// the documents folder, each again where its kind was last chosen; never in the folder the
// program made its current one. A failed export says why in Russian.

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

#include "shell/common/FileDialog.h"
#include "shell/results/ResultsWindow.h"
#include "shell/results/ServerUploader.h"
#include "shell/start/StartDialog.h"
#include "tests/support/qt/ShellTest.h"
#include "tests/support/qt/Wait.h"

using namespace ardo;

namespace {

// What a shown dialog was: its folder and the name filled in.
struct Seen {
    QString folder;
    QString name;
};

// Once the next file dialog is up: notes it, then chooses the file (its path) or cancels.
void AnswerShownDialog(Seen* seen, const QString& choose = QString()) {
    WhenIdle([seen, choose] {
        auto* dialog = WaitForModal<QFileDialog>();
        if (!dialog) return;
        seen->folder = dialog->directory().absolutePath();
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            seen->name = name->text();
        }
        if (choose.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(choose);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

}  // namespace

class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachKindOpensInItsPlaceAndThenWhereItWasLeft();
    void theWindowsAskForTheirPlaces();
    void aFailedExportSaysWhyInRussian();

private:
    QTemporaryDir m_root;
    QString m_documents;
    QString m_tests;
    QString m_previous;
};

void FileDialogTest::init() {
    // The desktop names the documents folder in user-dirs.dirs; the current folder stands
    // for the program's data folder, where no dialog may open.
    m_documents = m_root.filePath(QStringLiteral("Документы"));
    m_tests = m_root.filePath(QStringLiteral("Тесты"));
    const QString config = m_root.filePath(QStringLiteral("config"));
    for (const QString& folder :
         {m_documents, m_tests, config, m_root.filePath(QStringLiteral("data")),
          m_root.filePath(QStringLiteral("elsewhere"))}) {
        QVERIFY(QDir().mkpath(folder));
    }
    WriteFile(config + QStringLiteral("/user-dirs.dirs"),
              "XDG_DOCUMENTS_DIR=\"" + m_documents.toUtf8() + "\"\n");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    m_previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_root.filePath(QStringLiteral("data"))));
    FileDialog::ClearAnswers();
    FileDialog::ForgetChosenFolders();
    FileDialog::SetTestFolder(m_tests);
}

void FileDialogTest::cleanup() {
    QDir::setCurrent(m_previous);
    FileDialog::ClearAnswers();
    FileDialog::ForgetChosenFolders();
    FileDialog::SetTestFolder(QString());
}

void FileDialogTest::eachKindOpensInItsPlaceAndThenWhereItWasLeft() {
    using Place = FileDialog::Place;
    Seen seen;
    AnswerShownDialog(&seen);
    FileDialog::GetOpenFileName(nullptr, FileDialog::TestFileFilter(), QStringLiteral("q"),
                                Place::Tests);
    QCOMPARE(seen.folder, m_tests);
    AnswerShownDialog(&seen);
    FileDialog::GetSaveFileName(nullptr, QStringLiteral("Таблица CSV (*.csv)"),
                                QStringLiteral("csv"), QStringLiteral("Результаты.csv"));
    QCOMPARE(seen.folder, m_documents);
    QCOMPARE(seen.name, QStringLiteral("Результаты.csv"));

    // A test chosen elsewhere: the next test dialog opens there, the others stay.
    const QString elsewhere = m_root.filePath(QStringLiteral("elsewhere"));
    WriteFile(elsewhere + QStringLiteral("/physics.q"), "<html></html>");
    AnswerShownDialog(&seen, elsewhere + QStringLiteral("/physics.q"));
    QCOMPARE(FileDialog::GetOpenFileName(nullptr, FileDialog::TestFileFilter(), QStringLiteral("q"),
                                         Place::Tests),
             elsewhere + QStringLiteral("/physics.q"));
    AnswerShownDialog(&seen);
    FileDialog::GetSaveFileName(nullptr, FileDialog::TestFileFilter(), QStringLiteral("q"), {},
                                FileDialog::Browsing::Full, Place::Tests);
    QCOMPARE(seen.folder, elsewhere);
    QCOMPARE(FileDialog::FolderOf(Place::Documents), m_documents);

    // A folder chosen and then removed is passed over; without a test folder the tests'
    // dialogs open in the documents folder; never in the current one.
    QVERIFY(QDir(elsewhere).removeRecursively());
    QCOMPARE(FileDialog::FolderOf(Place::Tests), m_tests);
    FileDialog::SetTestFolder(QString());
    QCOMPARE(FileDialog::FolderOf(Place::Tests), m_documents);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("none"))));
    QCOMPARE(FileDialog::FolderOf(Place::Documents), QDir::homePath());
}

void FileDialogTest::theWindowsAskForTheirPlaces() {
    RecordedMessages messages;
    StartDialog start(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(), {});
    start.SetTestFolders({QFile::encodeName(m_tests).toStdString()});
    start.Initialise();
    Seen seen;
    AnswerShownDialog(&seen);
    start.OpenTest();
    QCOMPARE(seen.folder, m_tests);

    ServerUploader uploader("");  // no results server in the settings
    ResultsWindow results({QFile::encodeName(m_tests).toStdString()}, uploader);
    AnswerShownDialog(&seen);
    results.findChild<QAction*>(QStringLiteral("actionOpenResults"))->trigger();
    QCOMPARE(seen.folder, m_tests);
    for (const auto& [action, name] : {std::pair{"actionExportXlsx", "Результаты.xlsx"},
                                       {"actionExportCsv", "Результаты.csv"},
                                       {"actionSummaryPdf", "Сводка.pdf"},
                                       {"actionSummaryPng", "Сводка.png"}}) {
        seen = {};
        AnswerShownDialog(&seen);
        results.findChild<QAction*>(QLatin1String(action))->trigger();
        QCOMPARE(seen.folder, m_documents);
        QCOMPARE(seen.name, QString::fromUtf8(name));
    }
    QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join('\n')));
}

void FileDialogTest::aFailedExportSaysWhyInRussian() {
    RecordedMessages messages;
    ServerUploader uploader("");  // no results server in the settings
    ResultsWindow results({QFile::encodeName(m_tests).toStdString()}, uploader);
    const QString missing = m_root.filePath(QStringLiteral("нет папки/книга.xlsx"));
    FileDialog::QueueAnswer(missing);
    results.findChild<QAction*>(QStringLiteral("actionExportXlsx"))->trigger();
    QCOMPARE(messages.Texts().size(), 1);
    QString text = messages.Texts().first();
    QVERIFY2(text.contains(QStringLiteral("нет такого файла или папки")), qPrintable(text));
    text.remove(missing);
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))), qPrintable(text));

    // Where no file may be written, the summary's picture says so as well.
    messages.Clear();
    const QString locked = m_root.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    if (::access(QFile::encodeName(locked).constData(), W_OK) == 0) {
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("this account writes even a read-only folder (root)");
    }
    FileDialog::QueueAnswer(locked + QStringLiteral("/сводка.png"));
    results.findChild<QAction*>(QStringLiteral("actionSummaryPng"))->trigger();
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY2(messages.Texts().first().contains(QStringLiteral("нет прав доступа")),
             qPrintable(messages.Texts().first()));
}

ARDO_SHELL_TEST_MAIN(FileDialogTest)
#include "FileDialogTest.moc"
