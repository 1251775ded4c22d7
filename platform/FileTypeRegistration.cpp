#include "platform/FileTypeRegistration.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

extern char** environ;

namespace ardo {

namespace {

namespace fs = std::filesystem;

constexpr char kIconName[] = "application-x-ardo-test";

bool ReadWhole(const std::string& path, std::string* content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes the file through a temporary beside it, so that no reader sees half of it; a file
// that already holds the content is left untouched.
bool WriteWhole(const std::string& path, std::string_view content) {
    std::string existing;
    if (ReadWhole(path, &existing) && existing == content) return true;
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, path, error);
    if (error) fs::remove(temporary, error);
    return !error;
}

bool RemoveFile(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
    return !error;
}

// Runs a program found on the PATH with one argument, its output discarded, and waits for
// it. A missing program or a failure does not matter to the caller.
void RunQuietly(const char* program, const std::string& argument) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string programCopy = program;
    std::string argumentCopy = argument;
    char* argv[] = {programCopy.data(), argumentCopy.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

FileTypeRegistration::FileTypeRegistration(std::string dataHome)
    : m_dataHome(dataHome.empty() ? DefaultDataHome() : std::move(dataHome)) {}

std::string FileTypeRegistration::DefaultDataHome() {
    // A relative XDG_DATA_HOME is to be ignored, as the XDG base directories say.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return dataHome;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
    return {};
}

std::string FileTypeRegistration::MimePackagePath() const {
    return m_dataHome + "/mime/packages/ardo.xml";
}

std::string FileTypeRegistration::DesktopEntryPath() const {
    return m_dataHome + "/applications/ardo.desktop";
}

std::string FileTypeRegistration::IconPath() const {
    return m_dataHome + "/icons/hicolor/scalable/mimetypes/" + kIconName + ".svg";
}

std::string FileTypeRegistration::MimePackage() {
    // Globs of shared-mime-info match without regard to letter case, as the extensions of
    // test files do.
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"") +
           kMimeType +
           "\">\n"
           "    <comment>Файл теста</comment>\n"
           "    <icon name=\"" +
           kIconName +
           "\"/>\n"
           "    <glob pattern=\"*.q\"/>\n"
           "    <glob pattern=\"*.tst\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string FileTypeRegistration::DesktopEntry(const std::string& modulePath) {
    return std::string(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Ardo\n"
               "Name[ru]=Тарволин\n"
               "Comment=Тестирование по файлам тестов\n"
               "Exec=") +
           QuoteExecArgument(modulePath) +
           " %f\n"
           "Icon=" +
           kIconName +
           "\n"
           "MimeType=" +
           kMimeType +
           ";\n"
           "NoDisplay=true\n"
           "Terminal=false\n"
           // The file manager offers the test editor beside the program.
           "Actions=edit;\n"
           "\n"
           "[Desktop Action edit]\n"
           "Name=Изменить в Ardo\n"
           "Exec=" +
           QuoteExecArgument(modulePath) + " --edit %f\n";
}

std::string FileTypeRegistration::QuoteExecArgument(const std::string& argument) {
    // A literal % is written %%, so that no part of a path reads as a field code. Beyond
    // that a path is quoted only when it holds a reserved character: desktops whose opener
    // splits the Exec key by blanks alone take quotation marks literally, and a quoted
    // path is then no program at all.
    constexpr std::string_view kReserved = " \t\n\r\"'\\><~|&;$*?#`";
    std::string escaped;
    for (const char c : argument) {
        if (c == '%') escaped += '%';
        escaped += c;
    }
    if (argument.find_first_of(kReserved) == std::string::npos) return escaped;
    // Quoted, ", `, $ and \ take a backslash; the key's value is a string, whose own
    // escapes double every backslash and spell the control characters.
    std::string quoted = "\"";
    for (const char c : escaped) {
        switch (c) {
            case '"':
            case '`':
            case '$':
                quoted += "\\\\";
                quoted += c;
                break;
            case '\\':
                quoted += "\\\\\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\t':
                quoted += "\\t";
                break;
            case '\r':
                quoted += "\\r";
                break;
            default:
                quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

bool FileTypeRegistration::Register(const std::string& modulePath, std::string_view iconSvg) const {
    if (m_dataHome.empty()) return false;
    bool written = WriteWhole(MimePackagePath(), MimePackage());
    written = WriteWhole(DesktopEntryPath(), DesktopEntry(modulePath)) && written;
    written = WriteWhole(IconPath(), iconSvg) && written;
    RefreshDatabases();
    return written;
}

bool FileTypeRegistration::Unregister() const {
    if (m_dataHome.empty()) return false;
    bool removed = RemoveFile(MimePackagePath());
    removed = RemoveFile(DesktopEntryPath()) && removed;
    removed = RemoveFile(IconPath()) && removed;
    RefreshDatabases();
    return removed;
}

void FileTypeRegistration::RefreshDatabases() const {
    std::error_code error;
    if (fs::is_directory(m_dataHome + "/mime", error)) {
        RunQuietly("update-mime-database", m_dataHome + "/mime");
    }
    if (fs::is_directory(m_dataHome + "/applications", error)) {
        RunQuietly("update-desktop-database", m_dataHome + "/applications");
    }
}

}  // namespace ardo
