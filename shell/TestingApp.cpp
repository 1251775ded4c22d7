#include "shell/TestingApp.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <iostream>
#include <memory>
#include <thread>

#include "catalogue/UserTestFolder.h"
#include "platform/FilePaths.h"
#include "platform/FileTypeRegistration.h"
#include "platform/ProgramFolders.h"
#include "platform/Settings.h"
#include "shell/authoring/EditorWindow.h"
#include "shell/authoring/EncryptionDialog.h"
#include "shell/common/FileDialog.h"
#include "shell/common/MessageBox.h"
#include "shell/common/ProgramFile.h"
#include "shell/common/TeacherAccess.h"
#include "shell/start/CatalogueScan.h"
#include "shell/start/ReceiverWindow.h"
#include "shell/start/SingleInstance.h"
#include "shell/start/SplashDialog.h"
#include "shell/start/StartDialog.h"
#include "shell/start/TestFolderWatch.h"
#include "shell/testwindow/ResSchemeHandler.h"

namespace ardo {

namespace {

ProgramFolders ThisProgram() {
    return ProgramFolders(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

// The file dialogs for tests and results open in the first of the test folders that is
// there; the program's current folder is its data folder, which is no place for a file.
void SetDialogsTestFolder(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(folder));
        if (QFileInfo(path).isDir()) {
            FileDialog::SetTestFolder(path);
            return;
        }
    }
}

}  // namespace

void TestingApp::PrepareProcess() {
    // The font configuration takes some milliseconds to read, which the first widget with
    // a text would otherwise spend on the GUI thread: it is read meanwhile on a thread of
    // its own, while the application object is made.
    std::thread([] { FcInit(); }).detach();
    // The engine's sandbox refuses to run as root; ordinary users keep it.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The program speaks Russian whatever the machine's locale, and so does its engine:
    // a page without a charset declaration is read with Russian as the language hint (a
    // short Windows-1251 test was taken for Chinese under an English locale), and the
    // engine's own texts (a form's hints, the help's context menu) come in Russian.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ResSchemeHandler::RegisterScheme();
}

bool TestingApp::InstallTranslations() {
    // Qt's own dialogs and the web engine's menus (the help window's context menu).
    bool installed = true;
    for (const char* catalogue : {"qtbase_ru", "qtwebengine_ru"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QLatin1String(catalogue),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
            installed = false;
        }
    }
    return installed;
}

std::string TestingApp::CommandLineOf(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return commandLine;
}

TestingApp::Option TestingApp::ParseOption(std::string_view commandLine) {
    if (commandLine.empty() || (commandLine[0] != '/' && commandLine[0] != '-')) {
        return Option::None;
    }
    // Here an absolute path begins with "/" as well: a first word that holds a further "/"
    // ("/home/...") is a test file's path, not an option.
    const std::string_view firstWord = commandLine.substr(0, commandLine.find(' '));
    if (commandLine[0] == '/' && firstWord.find('/', 1) != std::string_view::npos) {
        return Option::None;
    }
    switch (commandLine.size() > 1 ? commandLine[1] : '\0') {
        case 'C':
        case 'c':
            return Option::Encrypt;
        case 'R':
        case 'r':
            return Option::Register;
        case 'U':
        case 'u':
            return Option::Unregister;
        default:
            return Option::Invalid;
    }
}

bool TestingApp::TakeExamOption(std::string& commandLine) {
    constexpr std::string_view kExam = "--exam";
    if (commandLine.compare(0, kExam.size(), kExam) != 0) return false;
    if (commandLine.size() > kExam.size() && commandLine[kExam.size()] != ' ') return false;
    commandLine.erase(0, std::min(commandLine.size(), kExam.size() + 1));
    return true;
}

bool TestingApp::TakeEditOption(std::string& commandLine) {
    constexpr std::string_view kEdit = "--edit";
    if (commandLine.compare(0, kEdit.size(), kEdit) != 0) return false;
    if (commandLine.size() > kEdit.size() && commandLine[kEdit.size()] != ' ') return false;
    commandLine.erase(0, std::min(commandLine.size(), kEdit.size() + 1));
    return true;
}

int TestingApp::Run(const std::string& commandLine) {
    m_commandLine = commandLine;
    m_examOption = TakeExamOption(m_commandLine);
    m_editOption = TakeEditOption(m_commandLine);
    m_strModulePath = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    m_startFolder = QFile::encodeName(QDir::currentPath()).toStdString();
    // The program's own relative file names (the banner, the logos, the names list, the
    // help) are found in its folder: the program folder itself, or the shared data folder
    // of an installed program.
    QDir::setCurrent(FromLocalPath(ThisProgram().DataFolder()));
    const Option option = ParseOption(m_commandLine);
    // The settings are read here, once for the whole run, and what is wrong in them is named
    // once, on standard error; each part of the program is given what it needs of them.
    const Settings settings = Settings::Load(std::cerr);
    if (m_editOption) return RunEditor(settings);
    if (option != Option::None) return RunOption(option, settings);
    return RunNormalStart(settings);
}

int TestingApp::RunOption(Option option, const Settings& settings) {
    switch (option) {
        case Option::Encrypt:
            RunEncryptionDialog(settings);
            break;
        case Option::Register:
            RegisterFileType();
            MessageBox::ShowPlain(QStringLiteral("Тип файлов зарегистрирован"));
            break;
        case Option::Unregister:
            UnregisterFileType();
            MessageBox::ShowPlain(QStringLiteral("Регистрация анулированна"));
            break;
        case Option::None:
        case Option::Invalid:
            MessageBox::ShowPlain(
                QStringLiteral("Неверный параметр!!! Должно быть:\n"
                               "/C\t-Зашифровать/Расшифровать файл\n"
                               "/R\t-Зарегистрировать тип файлов\n"
                               "/U\t-Отменить регистрацию тарволина"));
            break;
    }
    return 0;
}

void TestingApp::RunEncryptionDialog(const Settings& settings) {
    if (!TeacherAccess(settings.teachersGroup).Admits(QStringLiteral("Шифрование файлов"))) return;
    std::vector<std::string> folders = settings.testFolders;
    if (settings.listOwnFolder) folders.push_back(UserTestFolder().Path());
    SetDialogsTestFolder(folders);
    EncryptionDialog dialog;
    dialog.exec();
}

int TestingApp::RunEditor(const Settings& settings) {
    if (m_examOption || settings.examFullscreen || settings.examRecordFocus) {
        MessageBox::ShowPlain(QStringLiteral("В режиме экзамена редактор тестов недоступен."));
        return 1;
    }
    if (!TeacherAccess(settings.teachersGroup).Admits(EditorWindow::Name())) return 1;
    std::vector<std::string> folders = settings.testFolders;
    if (settings.listOwnFolder) folders.push_back(UserTestFolder().Path());
    SetDialogsTestFolder(folders);

    EditorWindow editor;
    editor.show();
    if (!m_commandLine.empty()) {
        const QString path = FromLocalPath(ResolveAgainst(m_startFolder, m_commandLine));
        if (QFileInfo::exists(path)) {
            editor.OpenFile(path);
        } else {
            editor.NewTestAt(path);
        }
    }
    return QApplication::exec();
}

void TestingApp::RegisterFileType() {
    // The outcome is not reported: the message follows whatever was written.
    QFile icon(QStringLiteral(":/images/test-file.svg"));
    QByteArray iconSvg;
    if (icon.open(QIODevice::ReadOnly)) iconSvg = icon.readAll();
    FileTypeRegistration().Register(m_strModulePath, iconSvg.toStdString());
}

void TestingApp::UnregisterFileType() {
    FileTypeRegistration().Unregister();
}

int TestingApp::RunNormalStart(const Settings& settings) {
    // A test path given relative to the folder the program was started from still names
    // that file once the program's folder is the current directory.
    const std::string testPath =
        m_commandLine.empty() ? std::string() : ResolveAgainst(m_startFolder, m_commandLine);
    SingleInstance instance;
    if (!instance.TryLock()) {
        // Another instance runs in this session: it gets the test, or without one comes to
        // the front; this one ends without a word.
        SingleInstance::HandOver(testPath);
        return 0;
    }

    // The test folders are read, and listed for their watch, from now on, while the splash
    // and the start dialog are made.
    const std::vector<std::string> folders = TestFolders(settings);
    auto scan = std::make_unique<CatalogueScan>(folders);
    auto watch = std::make_unique<TestFolderWatch>();
    watch->ListFolders(folders);
    auto splash = std::make_unique<SplashDialog>();
    splash->ShowCentred();
    auto startDialog = std::make_unique<StartDialog>(m_strModulePath, testPath, splash.get());
    SetDialogsTestFolder(folders);
    startDialog->SetCatalogueScan(std::move(scan), std::move(watch));
    startDialog->SetTeacherAccess(TeacherAccess(settings.teachersGroup));
    startDialog->SetKeyboardAnswering(settings.pagesKeyboard);
    startDialog->SetResultsServer(settings.resultsServer);
    auto receiver = std::make_unique<ReceiverWindow>();
    startDialog->SetExamMode(m_examOption || settings.examFullscreen,
                             m_examOption || settings.examRecordFocus);
    receiver->m_pStartDialog = startDialog.get();
    receiver->Listen(SingleInstance::ReceiverName());
    if (!startDialog->IsExamMode()) startDialog->SetFirstStartNotice(m_firstStartNotice);

    startDialog->Run();

    instance.Unlock();
    receiver.reset();
    startDialog.reset();
    splash.reset();
    return 0;
}

QString TestingApp::SamplesNotice(const std::string& folder) {
    return QStringLiteral(
               "Образцы тестов скопированы в вашу папку тестов:\n%1\n\n"
               "Там их можно проходить и менять; туда же кладите свои тесты — окно выбора "
               "теста покажет их сразу.")
        .arg(QFile::decodeName(QByteArray::fromStdString(folder)));
}

std::vector<std::string> TestingApp::TestFolders(const Settings& settings) {
    std::vector<std::string> folders = settings.testFolders;
    if (!settings.listOwnFolder) return folders;
    const ProgramFolders program = ThisProgram();
    if (!program.IsInstalled()) {
        // A portable program folder lists its own tests, as it always has.
        folders.push_back(".");
        return folders;
    }
    // The installed samples are read-only: the user takes copies of them.
    const UserTestFolder own;
    bool copiedNow = false;
    own.Prepare(program.DataFolder() + "/samples", std::cerr, &copiedNow);
    if (copiedNow) m_firstStartNotice = SamplesNotice(own.Path());
    folders.push_back(own.Path());
    return folders;
}

}  // namespace ardo
