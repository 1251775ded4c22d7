// The start dialog lists a test saved into a test folder while the program runs, without a
// restart: in the folder, in a subfolder made afterwards, the selection kept; what is no
// test, a hidden folder's file and a test saved anew under its own name add nothing.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shell/start/StartDialog.h"
#include "shell/start/TestFolderWatch.h"
#include "tests/support/qt/ShellTest.h"
#include "tests/support/qt/Wait.h"

using namespace ardo;

namespace {

// Long enough for the watch to have told a change, had it been going to.
constexpr int kSettledMs = 1500;

QByteArray Test(const char* title) {
    return QByteArray("<html><head><title>") + title +
           "</title></head><body><question>2+2?<answer score=1>4</body></html>";
}

QStringList Titles(const StartDialog& dialog) {
    auto* box = dialog.findChild<QComboBox*>(QStringLiteral("testBox"));
    QStringList titles;
    for (int i = 0; i < box->count(); ++i) titles << box->itemText(i);
    return titles;
}

}  // namespace

class TestFolderWatchTest : public QObject {
    Q_OBJECT

private slots:
    void aTestSavedWhileTheProgramRunsIsListed();
    void theWatchTakesTheFolderTrees();
};

void TestFolderWatchTest::aTestSavedWhileTheProgramRunsIsListed() {
    QTemporaryDir folder;
    WriteFile(folder.filePath(QStringLiteral("b.q")), Test("Bravo"));
    WriteFile(folder.filePath(QStringLiteral(".hidden/h.q")), Test("Hidden"));
    StartDialog dialog(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
                       {});
    dialog.SetTestFolders({QFile::encodeName(folder.path()).toStdString()});
    dialog.Initialise();
    QCOMPARE(Titles(dialog), QStringList{QStringLiteral("Bravo")});
    auto* watch = dialog.findChild<TestFolderWatch*>();
    QVERIFY(watch);
    QVERIFY(!watch->WatchedFolders().contains(folder.filePath(QStringLiteral(".hidden"))));

    // A teacher saves a test into the folder: it is listed in its place, and the test
    // selected stays selected.
    WriteFile(folder.filePath(QStringLiteral("a.q")), Test("Alpha"));
    QVERIFY(WaitUntil([&] { return Titles(dialog).size() == 2; }, 10000));
    QCOMPARE(Titles(dialog), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
    QCOMPARE(dialog.Catalogue().PathAt(dialog.SelectedTest()),
             QFile::encodeName(folder.filePath(QStringLiteral("b.q"))).toStdString());

    // A subfolder made now, and a test in it.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("class 7")));
    RunEventsFor(kSettledMs);
    WriteFile(folder.filePath(QStringLiteral("class 7/c.tst")), Test("Charlie"));
    QVERIFY(WaitUntil([&] { return Titles(dialog).size() == 3; }, 10000));
    QCOMPARE(Titles(dialog).last(), QStringLiteral("Charlie"));

    // No test, a hidden folder's test and a listed test saved anew (a new file renamed
    // over it, as editors save) add nothing.
    WriteFile(folder.filePath(QStringLiteral("notes.txt")), "notes");
    WriteFile(folder.filePath(QStringLiteral("broken.q")), "");
    WriteFile(folder.filePath(QStringLiteral(".hidden/i.q")), Test("Hidden too"));
    WriteFile(folder.filePath(QStringLiteral("b.q.new")), Test("Bravo"));
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("b.q"))));
    QVERIFY(QFile::rename(folder.filePath(QStringLiteral("b.q.new")),
                          folder.filePath(QStringLiteral("b.q"))));
    RunEventsFor(kSettledMs);
    QCOMPARE(Titles(dialog), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                          QStringLiteral("Charlie")}));
}

// Every folder under the test folders is watched but the hidden ones and what lies behind
// a link to a folder (the link itself is watched); a missing folder adds nothing, and a
// second Watch takes the place of the first.
void TestFolderWatchTest::theWatchTakesTheFolderTrees() {
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QDir top(folder.path());
    for (const char* sub : {"class 5/a", "class 5/b/deep", "class 6", ".hidden/inside"})
        QVERIFY(top.mkpath(QLatin1String(sub)));
    WriteFile(folder.filePath(QStringLiteral("class 5/t.q")), Test("T"));
    QVERIFY(QDir(elsewhere.path()).mkpath(QStringLiteral("behind")));
    QVERIFY(QFile::link(elsewhere.path(), folder.filePath(QStringLiteral("linked"))));
    const std::string missing =
        QFile::encodeName(folder.filePath(QStringLiteral("gone"))).toStdString();

    TestFolderWatch watch;
    watch.ListFolders({QFile::encodeName(folder.path()).toStdString(), missing});
    watch.Watch();
    QStringList watched = watch.WatchedFolders();
    watched.sort();
    QStringList expected;
    for (const char* sub :
         {"", "/class 5", "/class 5/a", "/class 5/b", "/class 5/b/deep", "/class 6", "/linked"})
        expected << folder.path() + QLatin1String(sub);
    expected.sort();
    QCOMPARE(watched, expected);

    watch.ListFolders(
        {QFile::encodeName(folder.filePath(QStringLiteral("class 6"))).toStdString()});
    watch.Watch();
    QCOMPARE(watch.WatchedFolders(), QStringList{folder.filePath(QStringLiteral("class 6"))});
}

ARDO_SHELL_TEST_MAIN(TestFolderWatchTest)
#include "TestFolderWatchTest.moc"
