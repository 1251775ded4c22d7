#include "platform/Settings.h"

#include <ini.h>

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace ardo {

namespace {

const char kSystemFile[] = "/etc/ardo/ardo.conf";
// A settings file is a few lines; a larger file than this is none.
constexpr std::uintmax_t kMaxFileSize = 16u * 1024 * 1024;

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

// inih's line buffer is fixed when the library is built (200 bytes in Debian's), so a
// longer line (a libpq connection string, a deep path) would be cut or lost. Debian's inih
// takes the buffer's size from variables: for each file they are set, under a lock, to a
// heap buffer that holds its longest line, and put back after.
class LineBufferSize {
public:
    explicit LineBufferSize(std::size_t longestLine) : m_lock(Lock()) {
        m_saved = {ini_use_stack, ini_allow_realloc, ini_max_line, ini_initial_alloc};
        const int size = static_cast<int>(std::max<std::size_t>(longestLine + 3, kDefaultSize));
        ini_use_stack = false;
        ini_allow_realloc = false;
        ini_max_line = size;
        ini_initial_alloc = size;
    }
    ~LineBufferSize() {
        ini_use_stack = m_saved.useStack;
        ini_allow_realloc = m_saved.allowRealloc;
        ini_max_line = m_saved.maxLine;
        ini_initial_alloc = m_saved.initialAlloc;
    }
    LineBufferSize(const LineBufferSize&) = delete;
    LineBufferSize& operator=(const LineBufferSize&) = delete;

private:
    static constexpr std::size_t kDefaultSize = 200;
    struct Saved {
        bool useStack;
        bool allowRealloc;
        int maxLine;
        int initialAlloc;
    };
    static std::unique_lock<std::mutex> Lock() {
        static std::mutex mutex;
        return std::unique_lock<std::mutex>(mutex);
    }

    std::unique_lock<std::mutex> m_lock;
    Saved m_saved{};
};

std::size_t LongestLine(std::string_view text) {
    std::size_t longest = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        longest = std::max(longest, end - start + 1);
        start = end + 1;
    }
    return longest;
}

// One file's reading. inih's handler is not told the line, so the reader hands inih one
// line at a time and counts them.
class FileReader {
public:
    FileReader(const std::string& path, bool computers, Settings& settings, std::ostream& errors)
        : m_path(path), m_computers(computers), m_settings(settings), m_errors(errors) {}

    void Read(std::string_view text) {
        m_text = text;
        const LineBufferSize buffer(LongestLine(text));
        const int firstError =
            ini_parse_stream(&FileReader::ReadLine, this, &FileReader::HandleValue, this);
        if (firstError > 0)
            Report(firstError, "строка не вида «ключ = значение» или «[раздел]», пропущена");
    }

private:
    static char* ReadLine(char* buffer, int size, void* self) {
        return static_cast<FileReader*>(self)->ReadLine(buffer, size);
    }
    static int HandleValue(void* self, const char* section, const char* key, const char* value) {
        static_cast<FileReader*>(self)->Apply(section, key, value);
        return 1;
    }

    // The next line, whole: the buffer holds the longest line.
    char* ReadLine(char* buffer, int size) {
        if (m_next >= m_text.size() || size < 2) return nullptr;
        ++m_line;
        std::size_t end = m_text.find('\n', m_next);
        end = end == std::string_view::npos ? m_text.size() : end + 1;
        const std::size_t length = std::min(end - m_next, static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, m_text.data() + m_next, length);
        buffer[length] = '\0';
        m_next += length;
        return buffer;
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
    std::string_view m_text;
    std::size_t m_next = 0;
    int m_line = 0;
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
    if (static_cast<std::uintmax_t>(status.st_size) > kMaxFileSize) {
        errors << "ardo: " << path << ": файл больше 16 МБ, это не файл настроек, пропущен\n";
        return;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        errors << "ardo: " << path << ": " << std::strerror(errno) << ", файл пропущен\n";
        return;
    }
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    if (file.bad()) {
        errors << "ardo: " << path << ": чтение прервано, файл пропущен\n";
        return;
    }
    FileReader(path, computers, settings, errors).Read(text);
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
