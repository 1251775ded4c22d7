#include "platform/FilePaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "text/Cp1251.h"

namespace ardo {

namespace {

// The value of an environment variable that names a folder; XDG folders count only when
// they are absolute paths.
std::string AbsoluteSetting(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

// Creates the folder and its missing parents, each for this user alone, and checks that
// what stands at the path is a folder of this user and no link to one elsewhere.
bool MakePrivateFolder(const std::string& path) {
    std::string partial;
    std::size_t from = 1;
    for (;;) {
        const std::size_t slash = path.find('/', from);
        partial = path.substr(0, slash);
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid();
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string ResolveAgainst(const std::string& folder, const std::string& path) {
    if (path.empty() || path.front() == '/' || folder.empty()) return path;
    if (folder.back() == '/') return folder + path;
    return folder + '/' + path;
}

std::string PathFromTestName(const std::string& testPath, const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path fullTestPath = fs::absolute(testPath, error);
    const std::string folder = DirectoryOf(error ? testPath : fullTestPath.string());
    return fs::path(ResolveAgainst(folder, Cp1251ToUtf8(name))).lexically_normal().string();
}

std::string UserStateFolderPath() {
    std::string base = AbsoluteSetting("XDG_STATE_HOME");
    if (base.empty()) {
        const std::string home = AbsoluteSetting("HOME");
        base = home.empty() ? AbsoluteSetting("XDG_RUNTIME_DIR") : home + "/.local/state";
    }
    if (base.empty()) return {};
    return std::filesystem::path(base + "/ardo").lexically_normal().string();
}

std::string UserStateFolder() {
    const std::string folder = UserStateFolderPath();
    return !folder.empty() && MakePrivateFolder(folder) ? folder : std::string();
}

std::string ModulePath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace ardo
