#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace ardo {

class Settings;

// The program's whole life: reads the command line, runs an option and ends, or starts
// normally and runs the start dialog as the main window until the user leaves it.
class TestingApp {
public:
    // What the command line asks for.
    enum class Option { None, Encrypt, Register, Unregister, Invalid };

    // Sets up the process for the web engine; must run before the application object
    // exists: the res scheme, shared OpenGL contexts, and the engine's sandbox turned off
    // when running as root (the engine refuses root otherwise).
    static void PrepareProcess();

    // Qt's own dialogs (the file dialogs, the print dialog, the buttons of message boxes)
    // and the web engine's menus speak Russian like the rest of the program, whatever the
    // desktop's language. False, and they stay in English, when Qt's Russian translations
    // are not installed. Needs the application object.
    static bool InstallTranslations();

    // The command line after the program's name: the arguments' own bytes joined by blanks.
    static std::string CommandLineOf(int argc, char** argv);
    // Only the first two characters count: "/" or "-", then the option letter in any case.
    // A first word such as "/home/a.q" is a path.
    static Option ParseOption(std::string_view commandLine);
    // Exam mode for this one run: a first word "--exam" is taken off the command line,
    // and true returned.
    static bool TakeExamOption(std::string& commandLine);
    // The test editor for this run: a first word "--edit" is taken off the command line,
    // whose rest is the test to edit, and true returned.
    static bool TakeEditOption(std::string& commandLine);

    // Start-up: the program's path, its folder made the current directory, then the option
    // or the normal start. Returns the exit status. Needs the application object.
    int Run(const std::string& commandLine);

    // Writes and removes the desktop's file type of tests (*.q, *.tst) for this program.
    void RegisterFileType();
    void UnregisterFileType();

    // The program file's full path (operating-system bytes).
    std::string m_strModulePath;
    // The command line as Run was given it.
    std::string m_commandLine;
    // The current directory the program was started in, before its own folder replaced it.
    std::string m_startFolder;
    // "--exam" was given: exam mode whatever the settings say.
    bool m_examOption = false;
    // "--edit" was given: the test editor instead of the start dialog.
    bool m_editOption = false;

    // What the first start tells the user: where the sample tests were copied.
    static QString SamplesNotice(const std::string& folder);

private:
    int RunOption(Option option, const Settings& settings);
    void RunEncryptionDialog(const Settings& settings);
    // The test editor alone, on the command line's test (made anew when it is not there),
    // until its window closes. Teachers only, and never in exam mode.
    int RunEditor(const Settings& settings);
    // The normal start: single instance, windows, the start dialog as the main loop.
    int RunNormalStart(const Settings& settings);
    // The folders the start dialog lists: those of the settings file, and the user's own
    // unless the settings leave it out. The first start copies the samples into the
    // user's own and keeps the notice that says so.
    std::vector<std::string> TestFolders(const Settings& settings);

    QString m_firstStartNotice;
};

}  // namespace ardo
