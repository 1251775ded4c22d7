#include "platform/Settings.h"

#include <ini.h>

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace ardo {

namespace {

const char kSystemFile[] = "/etc/ardo/ardo.conf";

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<bool> ParseBoolean(const std::string& value) {
    const std::string word = Lowercase(value);
    if (word == "yes" || word == "true" || word == "on" || word == "1") return true;
    if (word == "no" || word == "false" || word == "off" || word == "0") return false;
    return std::nullopt;
}

// One file's reading. inih's handler is not told the line, so the reader hands inih one
// line at a time and counts them; a line longer than inih takes is dropped whole rather
// than cut, so a long path never arrives shortened.
class FileReader {
public:
    FileReader(const std::string& path, bool computers, Settings& settings, std::ostream& errors)
        : m_path(path), m_computers(computers), m_settings(settings), m_errors(errors) {}

    void Read(std::FILE* file) {
        m_file = file;
        const int firstError =
            ini_parse_stream(&FileReader::ReadLine, this, &FileReader::HandleValue, this);
        if (firstError > 0 && firstError != m_longLine)
            Report(firstError, "строка не вида «ключ = значение» или «[раздел]», пропущена");
        if (m_readError != 0)
            Report(m_line, std::string("чтение прервано: ") + std::strerror(m_readError));
    }

private:
    static char* ReadLine(char* buffer, int size, void* self) {
        return static_cast<FileReader*>(self)->ReadLine(buffer, size);
    }
    static int HandleValue(void* self, const char* section, const char* key, const char* value) {
        static_cast<FileReader*>(self)->Apply(section, key, value);
        return 1;
    }

    char* ReadLine(char* buffer, int size) {
        if (m_atLineStart) ++m_line;
        errno = 0;
        if (!std::fgets(buffer, size, m_file)) {
            if (std::ferror(m_file)) m_readError = errno ? errno : EIO;
            return nullptr;
        }
        const std::size_t length = std::strlen(buffer);
        m_atLineStart = length > 0 && buffer[length - 1] == '\n';
        if (!m_atLineStart && !std::feof(m_file)) {
            SkipRestOfLine();
            Report(m_line, "строка длиннее " + std::to_string(size - 2) + " знаков, пропущена");
            m_longLine = m_line;
            buffer[0] = '\n';
            buffer[1] = '\0';
            m_atLineStart = true;
        }
        return buffer;
    }

    void SkipRestOfLine() {
        int c;
        while ((c = std::fgetc(m_file)) != EOF && c != '\n') {
        }
    }

    void Apply(const std::string& section, const std::string& key, const std::string& value) {
        const std::string name = Lowercase(section) + "/" + Lowercase(key);
        if (name == "tests/folder") {
            // A later file's folders replace the earlier file's list as a whole.
            if (!m_foldersSeen) m_settings.testFolders.clear();
            m_foldersSeen = true;
            if (value.empty())
                Report(m_line, "[tests] folder без пути, пропущен");
            else
                m_settings.testFolders.push_back(value);
        } else if (name == "tests/own") {
            ApplyBoolean(section, key, value, m_settings.listOwnFolder);
        } else if (name == "results/server") {
            m_settings.resultsServer = value;
        } else if (name == "exam/fullscreen") {
            ApplyBoolean(section, key, value, m_settings.examFullscreen);
        } else if (name == "exam/record-focus") {
            ApplyBoolean(section, key, value, m_settings.examRecordFocus);
        } else if (name == "pages/keyboard") {
            ApplyBoolean(section, key, value, m_settings.pagesKeyboard);
        } else if (name == "teachers/group") {
            if (m_computers)
                m_settings.teachersGroup = value;
            else
                Report(m_line,
                       "[teachers] group задаётся только в файле настроек компьютера, "
                       "пропущен");
        } else {
            Report(m_line, "неизвестный ключ [" + section + "] " + key + ", пропущен");
        }
    }

    void ApplyBoolean(const std::string& section, const std::string& key, const std::string& value,
                      bool& target) {
        if (const auto parsed = ParseBoolean(value)) {
            target = *parsed;
            return;
        }
        Report(m_line, "[" + section + "] " + key + " = «" + value +
                           "»: ожидается yes или no, оставлено " + (target ? "yes" : "no"));
    }

    void Report(int line, const std::string& text) {
        m_errors << "ardo: " << m_path << ":" << line << ": " << text << '\n';
    }

    const std::string& m_path;
    bool m_computers;
    Settings& m_settings;
    std::ostream& m_errors;
    std::FILE* m_file = nullptr;
    int m_line = 0;
    bool m_atLineStart = true;
    int m_longLine = 0;
    int m_readError = 0;
    bool m_foldersSeen = false;
};

void ReadFile(const std::string& path, bool computers, Settings& settings, std::ostream& errors) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            errors << "ardo: " << path << ": " << std::strerror(errno) << ", файл пропущен\n";
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        errors << "ardo: " << path << ": не обычный файл, пропущен\n";
        return;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"),
                                                               &std::fclose);
    if (!file) {
        errors << "ardo: " << path << ": " << std::strerror(errno) << ", файл пропущен\n";
        return;
    }
    FileReader(path, computers, settings, errors).Read(file.get());
}

std::string AbsoluteEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    return value;
}

}  // namespace

Settings Settings::LoadFrom(const std::vector<std::string>& files, std::ostream& errors) {
    Settings settings;
    for (std::size_t i = 0; i < files.size(); ++i) ReadFile(files[i], i == 0, settings, errors);
    return settings;
}

Settings Settings::Load(std::ostream& errors) {
    return LoadFrom({SystemFile(), UserFile()}, errors);
}

std::string Settings::SystemFile() {
    const char* custom = std::getenv("ARDO_SYSTEM_CONFIG");
    return custom && *custom ? custom : kSystemFile;
}

std::string Settings::UserFile() {
    std::string configHome = AbsoluteEnvironment("XDG_CONFIG_HOME");
    if (configHome.empty()) {
        const std::string home = AbsoluteEnvironment("HOME");
        if (home.empty()) return {};
        configHome = home + "/.config";
    }
    return configHome + "/ardo/ardo.conf";
}

}  // namespace ardo
