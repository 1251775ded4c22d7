#include "catalogue/UserTestFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/FilePaths.h"

namespace ardo {

namespace fs = std::filesystem;

namespace {

const char kFolderName[] = "Тесты Ardo";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An XDG base folder: the variable when it holds an absolute path, else the home
// folder's default.
std::string BaseFolder(const char* variable, const char* homeDefault) {
    const std::string value = Environment(variable);
    if (!value.empty() && value.front() == '/') return value;
    return Environment("HOME") + "/" + homeDefault;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Copies one file under a temporary name and links it into place, so that an existing
// file, or one that appears meanwhile, is never replaced and no half-written file is ever
// left under the real name.
bool CopyWithoutReplacing(const fs::path& source, const fs::path& target, std::ostream& errors) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(target, error))) return true;
    const fs::path partial = target.string() + ".part";
    fs::remove(partial, error);
    if (!fs::copy_file(source, partial, error)) {
        errors << "ardo: " << source.string() << " -> " << target.string() << ": "
               << error.message() << '\n';
        return false;
    }
    const bool linked = ::link(partial.c_str(), target.c_str()) == 0 || errno == EEXIST;
    if (!linked) errors << "ardo: " << target.string() << ": " << std::strerror(errno) << '\n';
    fs::remove(partial, error);
    return linked;
}

}  // namespace

UserTestFolder::UserTestFolder() {
    const std::string documents = DocumentsFolder();
    m_folder = documents.empty() ? BaseFolder("XDG_DATA_HOME", ".local/share") + "/ardo/tests"
                                 : documents + "/" + kFolderName;
    m_markerPath = UserStateFolderPath() + "/samples-copied";
}

UserTestFolder::UserTestFolder(std::string folder, std::string markerPath)
    : m_folder(std::move(folder)), m_markerPath(std::move(markerPath)) {}

bool UserTestFolder::Prepare(const std::string& samplesFolder, std::ostream& errors,
                             bool* copiedNow) const {
    if (copiedNow) *copiedNow = false;
    std::error_code error;
    fs::create_directories(m_folder, error);
    if (!fs::is_directory(m_folder, error)) {
        errors << "ardo: " << m_folder << ": папку тестов не удалось создать\n";
        return false;
    }
    if (fs::exists(m_markerPath, error)) return true;
    if (!CopySamples(samplesFolder, errors)) return true;
    if (copiedNow) *copiedNow = true;

    fs::create_directories(fs::path(m_markerPath).parent_path(), error);
    std::ofstream marker(m_markerPath, std::ios::binary);
    marker << "The sample tests were copied to " << m_folder << "\n";
    if (!marker.flush()) errors << "ardo: " << m_markerPath << ": не удалось записать\n";
    return true;
}

bool UserTestFolder::CopySamples(const std::string& samplesFolder, std::ostream& errors) const {
    std::error_code error;
    fs::recursive_directory_iterator it(samplesFolder, error);
    if (error) {
        errors << "ardo: " << samplesFolder << ": " << error.message() << '\n';
        return false;
    }
    bool whole = true;
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path target = fs::path(m_folder) / it->path().lexically_relative(samplesFolder);
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            fs::create_directories(target, typeError);
        } else if (it->is_regular_file(typeError)) {
            whole = CopyWithoutReplacing(it->path(), target, errors) && whole;
        }
    }
    if (error) {
        errors << "ardo: " << samplesFolder << ": " << error.message() << '\n';
        return false;
    }
    return whole;
}

std::string UserTestFolder::DocumentsFolder() {
    const std::string home = Environment("HOME");
    const std::string userDirs = BaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs";
    std::string folder = ParseDocumentsFolder(ReadWholeFile(userDirs), home);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty() || folder.front() != '/' || folder == home) return {};
    return folder;
}

std::string UserTestFolder::ParseDocumentsFolder(const std::string& userDirs,
                                                 const std::string& home) {
    // Lines of the form XDG_DOCUMENTS_DIR="$HOME/Documents", or an absolute path in the
    // quotation marks; "\" escapes the next character.
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    std::istringstream lines(userDirs);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value;
        bool closed = false;
        for (std::size_t i = start + key.size(); i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed) continue;
        if (value.starts_with("$HOME")) value = home + value.substr(5);
        found = value;  // the last line that sets it counts, as in the shell
    }
    return found;
}

}  // namespace ardo
