// Start-up and the command-line options: the option letters, the file type registration
// under a private data folder, the usage message and the encryption tool.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/FileTypeRegistration.h"
#include "shell/TestingApp.h"
#include "shell/authoring/EditorWindow.h"
#include "shell/authoring/EncryptionDialog.h"
#include "tests/support/qt/ShellTest.h"

using namespace ardo;

namespace {

using Option = TestingApp::Option;

const QString kUsage = QStringLiteral(
    "Неверный параметр!!! Должно быть:\n"
    "/C\t-Зашифровать/Расшифровать файл\n"
    "/R\t-Зарегистрировать тип файлов\n"
    "/U\t-Отменить регистрацию тарволина");

// Every file under the folder with a digest of its content.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path),
                     QCryptographicHash::hash(ReadBytes(path), QCryptographicHash::Sha1));
    }
    return files;
}

// Sets XDG_DATA_HOME for the lifetime of the object.
class DataHome {
public:
    explicit DataHome(const QString& path) : m_previous(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(path));
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", m_previous); }

private:
    QByteArray m_previous;
};

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void optionLetters_data();
    void optionLetters();
    void commandLineKeepsTheArgumentsBytes();
    void registerThenUnregister();
    void usageMessage_data();
    void usageMessage();
    void encryptOptionRunsTheEncryptionDialog();
    void editOption_data();
    void editOption();
    void editOptionOpensTheTestInTheEditor();
    void startUpMakesTheProgramFolderCurrent();
    void execArgumentQuoting_data();
    void execArgumentQuoting();
    void qtDialogsSpeakRussian();
};

void CommandLineTest::optionLetters_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("option");
    QTest::newRow("empty") << "" << int(Option::None);
    QTest::newRow("an absolute path") << "/home/учитель/тесты/физика.q" << int(Option::None);
    QTest::newRow("an absolute path from r") << "/run/media/usb/Register.q" << int(Option::None);
    QTest::newRow("a relative path") << "тесты/физика.q" << int(Option::None);
    QTest::newRow("/C") << "/C" << int(Option::Encrypt);
    QTest::newRow("-c and a path") << "-c /home/a.q" << int(Option::Encrypt);
    QTest::newRow("/c and a path") << "/c /home/a.q" << int(Option::Encrypt);
    QTest::newRow("/r") << "/r" << int(Option::Register);
    QTest::newRow("/R") << "/R" << int(Option::Register);
    QTest::newRow("-R") << "-R" << int(Option::Register);
    QTest::newRow("/Register") << "/Register" << int(Option::Register);
    QTest::newRow("/U") << "/U" << int(Option::Unregister);
    QTest::newRow("-unregister") << "-unregister" << int(Option::Unregister);
    QTest::newRow("lone /") << "/" << int(Option::Invalid);
    QTest::newRow("lone -") << "-" << int(Option::Invalid);
    QTest::newRow("/X") << "/X" << int(Option::Invalid);
    QTest::newRow("blank before the letter") << "/ R" << int(Option::Invalid);
}

void CommandLineTest::optionLetters() {
    QFETCH(QString, commandLine);
    QFETCH(int, option);
    QCOMPARE(int(TestingApp::ParseOption(commandLine.toStdString())), option);
}

void CommandLineTest::commandLineKeepsTheArgumentsBytes() {
    char program[] = "ardo";
    char first[] = "/home/\xD0\xB8 x/\xE9.q";  // UTF-8 and a stray Windows-1251 byte
    char second[] = "more";
    char* argv[] = {program, first, second, nullptr};
    QCOMPARE(TestingApp::CommandLineOf(3, argv), std::string("/home/\xD0\xB8 x/\xE9.q more"));
    QCOMPARE(TestingApp::CommandLineOf(1, argv), std::string());
}

void CommandLineTest::registerThenUnregister() {
    QTemporaryDir home;
    DataHome dataHome(home.path());
    RecordedMessages messages;
    TestingApp app;
    QCOMPARE(app.Run("/R"), 0);
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Тип файлов зарегистрирован")});
    QCOMPARE(messages.All()[0].caption, QStringLiteral("Ardo"));
    QCOMPARE(messages.All()[0].icon, QMessageBox::Warning);

    const FileTypeRegistration files(QFile::encodeName(home.path()).toStdString());
    const QString mime = QString::fromStdString(files.MimePackagePath());
    const QString desktop = QString::fromStdString(files.DesktopEntryPath());
    const QString icon = QString::fromStdString(files.IconPath());
    QVERIFY(mime.startsWith(home.path()));
    const QString mimeText = QString::fromUtf8(ReadBytes(mime));
    QVERIFY(mimeText.contains(QStringLiteral("<comment>Файл теста</comment>")));
    QVERIFY(mimeText.contains(QStringLiteral("<glob pattern=\"*.q\"/>")));
    QVERIFY(mimeText.contains(QStringLiteral("<glob pattern=\"*.tst\"/>")));
    const QString desktopText = QString::fromUtf8(ReadBytes(desktop));
    // The program's path goes in bare unless it holds a blank.
    const QString program = QCoreApplication::applicationFilePath();
    const QString exec = program.contains(u' ') ? u'"' + program + u'"' : program;
    QVERIFY2(desktopText.contains(QStringLiteral("\nExec=%1 %f\n").arg(exec)),
             qPrintable(desktopText));
    QVERIFY(desktopText.contains(QStringLiteral("\nMimeType=application/x-ardo-test;\n")));
    QVERIFY2(desktopText.contains(QStringLiteral("\n[Desktop Action edit]\nName=Изменить в "
                                                 "Ardo\nExec=%1 --edit %f\n")
                                      .arg(exec)),
             qPrintable(desktopText));
    QFile qrcIcon(QStringLiteral(":/images/test-file.svg"));
    QVERIFY(qrcIcon.open(QIODevice::ReadOnly));
    QCOMPARE(ReadBytes(icon), qrcIcon.readAll());

    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (!validator.isEmpty()) {
        QProcess validate;
        validate.start(validator, {desktop});
        QVERIFY(validate.waitForFinished());
        QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
    }
    // Where the desktop's tools are installed, the mime database has learned the type.
    const bool mimeTools = !QStandardPaths::findExecutable("update-mime-database").isEmpty();
    const QString learned = home.filePath(QStringLiteral("mime/application/x-ardo-test.xml"));
    if (mimeTools) QVERIFY(QFileInfo::exists(learned));

    // Registering again leaves every file as it was.
    const QMap<QString, QByteArray> once = Snapshot(home.path());
    messages.Clear();
    QCOMPARE(app.Run("-r"), 0);
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Тип файлов зарегистрирован")});
    QCOMPARE(Snapshot(home.path()), once);

    messages.Clear();
    QCOMPARE(app.Run("/U"), 0);
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Регистрация анулированна")});
    QVERIFY(!QFileInfo::exists(mime));
    QVERIFY(!QFileInfo::exists(desktop));
    QVERIFY(!QFileInfo::exists(icon));
    if (mimeTools) QVERIFY(!QFileInfo::exists(learned));

    // Nothing left to remove: the message all the same.
    messages.Clear();
    QCOMPARE(app.Run("/u"), 0);
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Регистрация анулированна")});
}

void CommandLineTest::usageMessage_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("/") << "/";
    QTest::newRow("/X") << "/X";
    QTest::newRow("-") << "-";
}

void CommandLineTest::usageMessage() {
    QFETCH(QString, commandLine);
    RecordedMessages messages;
    TestingApp app;
    QCOMPARE(app.Run(commandLine.toStdString()), 0);
    QCOMPARE(messages.Texts(), QStringList{kUsage});
    QCOMPARE(messages.All()[0].caption, QStringLiteral("Ardo"));
}

void CommandLineTest::encryptOptionRunsTheEncryptionDialog() {
    RecordedMessages messages;
    bool seen = false;
    WhenIdle([&] {
        auto* dialog = WaitForModal<EncryptionDialog>();
        QVERIFY(dialog);
        seen = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Шифрование файлов"));
        // The path after the option is not used.
        QVERIFY(dialog->SourcePath().empty());
        dialog->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    });
    TestingApp app;
    QCOMPARE(app.Run("/C /home/tests/a.q"), 0);
    QVERIFY(seen);
    QVERIFY(messages.All().isEmpty());
}

void CommandLineTest::editOption_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("rest");
    QTest::newRow("a test") << "--edit тесты/урок 1.q" << true << "тесты/урок 1.q";
    QTest::newRow("alone") << "--edit" << true << "";
    QTest::newRow("a longer word") << "--editor a.q" << false << "--editor a.q";
    QTest::newRow("not first") << "a.q --edit" << false << "a.q --edit";
}

void CommandLineTest::editOption() {
    QFETCH(QString, commandLine);
    std::string line = commandLine.toStdString();
    QFETCH(bool, taken);
    QCOMPARE(TestingApp::TakeEditOption(line), taken);
    QFETCH(QString, rest);
    QCOMPARE(QString::fromStdString(line), rest);
}

void CommandLineTest::editOptionOpensTheTestInTheEditor() {
    RecordedMessages messages;
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    WriteFile(folder.filePath(QStringLiteral("урок 1.q")),
              "<html><title>Урок</title><body><division><question>Два и два"
              "<answer score=1>четыре<answer score=0>пять</division></body></html>");
    const auto editor = [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<EditorWindow*>(top); window && window->isVisible())
                return window;
        }
        return static_cast<EditorWindow*>(nullptr);
    };

    // A test that is there, named relative to the folder the program was started in, with
    // a blank in its name.
    std::string text;
    WhenIdle([&] {
        QVERIFY(WaitUntil([&] { return editor() != nullptr && !editor()->Text().empty(); }));
        text = editor()->Text();
        editor()->close();
    });
    TestingApp app;
    QCOMPARE(app.Run("--edit урок 1.q"), 0);
    QVERIFY2(text.find("Два и два") != std::string::npos, text.c_str());

    // A test that is not there yet: the kind of its first question, and it is made.
    QVERIFY(QDir::setCurrent(folder.path()));
    QString asked;
    WhenIdle([&] {
        auto* kinds = WaitForModal<QInputDialog>();
        QVERIFY(kinds);
        asked = kinds->labelText();
        kinds->setTextValue(kinds->comboBoxItems().last());
        kinds->accept();
        // The test is made once the dialog's own loop has ended.
        WhenIdle([&] {
            QVERIFY(WaitUntil([&] { return editor() != nullptr && !editor()->Text().empty(); }));
            text = editor()->Text();
            editor()->close();
        });
    });
    TestingApp another;
    QCOMPARE(another.Run("--edit новый.q"), 0);
    QCOMPARE(asked, QStringLiteral("Тип первого вопроса:"));
    QVERIFY2(text.find("type=\"match\"") != std::string::npos, text.c_str());
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("новый.q"))));
    QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join('\n')));

    // Never in an exam.
    TestingApp exam;
    QCOMPARE(exam.Run("--exam --edit урок 1.q"), 1);
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY(messages.Texts().first().contains(QStringLiteral("экзамена")));
    QDir::setCurrent(previous);
}

void CommandLineTest::startUpMakesTheProgramFolderCurrent() {
    RecordedMessages messages;
    QTemporaryDir elsewhere;
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    TestingApp app;
    app.Run("/X");
    QCOMPARE(QDir::currentPath(), QCoreApplication::applicationDirPath());
    QCOMPARE(app.m_strModulePath,
             QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
}

void CommandLineTest::execArgumentQuoting_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("quoted");
    // Quotation marks only where a reserved character needs them: an opener that splits
    // the key by blanks takes them literally.
    QTest::newRow("plain") << "/opt/ardo/ardo"
                           << "/opt/ardo/ardo";
    QTest::newRow("letters, dots, dashes") << "/opt/ардо-2.6/ardo.bin"
                                           << "/opt/ардо-2.6/ardo.bin";
    QTest::newRow("blanks and letters") << "/opt/мой ардо/ardo"
                                        << "\"/opt/мой ардо/ardo\"";
    QTest::newRow("reserved, no blank") << "/opt/a#b;c~d/ardo"
                                        << "\"/opt/a#b;c~d/ardo\"";
    QTest::newRow("quote, dollar, backquote") << "/opt/a\"b$c`d/ardo"
                                              << "\"/opt/a\\\\\"b\\\\$c\\\\`d/ardo\"";
    QTest::newRow("backslash") << "/opt/a\\b/ardo"
                               << "\"/opt/a\\\\\\\\b/ardo\"";
    QTest::newRow("percent") << "/opt/100%/ardo"
                             << "/opt/100%%/ardo";
    QTest::newRow("percent and a blank") << "/opt/100 %/ardo"
                                         << "\"/opt/100 %%/ardo\"";
}

void CommandLineTest::execArgumentQuoting() {
    QFETCH(QString, path);
    QFETCH(QString, quoted);
    QCOMPARE(QString::fromStdString(FileTypeRegistration::QuoteExecArgument(path.toStdString())),
             quoted);
    // The desktop's own validator accepts the entry.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) return;
    QTemporaryDir folder;
    const QString entry = folder.filePath(QStringLiteral("ardo.desktop"));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(FileTypeRegistration::DesktopEntry(path.toStdString())));
    file.close();
    QProcess validate;
    validate.start(validator, {entry});
    QVERIFY(validate.waitForFinished());
    QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
}

// Last, as it changes the language of every Qt dialog shown afterwards.
void CommandLineTest::qtDialogsSpeakRussian() {
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(translations + QStringLiteral("/qtbase_ru.qm"))) {
        QSKIP("Qt's Russian translations are not installed");
    }
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    QVERIFY(TestingApp::InstallTranslations());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Перейти к:"));
    // The buttons named in the program's own messages keep their captions.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("OK"));
    // The web engine's context menu (the help window keeps one).
    QCOMPARE(QCoreApplication::translate("RenderViewContextMenuQt", "Copy"),
             QStringLiteral("Копировать"));
}

ARDO_SHELL_TEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
