#include "platform/ProgramFolders.h"

#include <sys/stat.h>

#include <utility>

#include "platform/FilePaths.h"
#include "platform/Settings.h"

namespace ardo {

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string LastName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ProgramFolders::ProgramFolders(std::string programFolder) {
    while (programFolder.size() > 1 && programFolder.back() == '/') programFolder.pop_back();
    const std::string shared = DirectoryOf(programFolder) + "/share/ardo";
    m_installed = LastName(programFolder) == "bin" && IsFolder(shared);
    m_dataFolder = m_installed ? shared : std::move(programFolder);
}

ProgramFolders ProgramFolders::OfThisProgram() {
    return ProgramFolders(DirectoryOf(ModulePath()));
}

std::string ProgramFolders::AdministratorFolder() {
    return DirectoryOf(Settings::SystemFile());
}

std::string ProgramFolders::ProgramFile(const std::string& relative) const {
    if (m_installed) {
        const std::string replaced = ResolveAgainst(AdministratorFolder(), relative);
        if (IsFile(replaced)) return replaced;
    }
    return relative;
}

}  // namespace ardo
