#pragma once

#include <string>

namespace ardo {

// Where the program finds its own files: the help pages, the logos, the names list and the
// sample tests. A portable program folder holds them beside the program file, as the build
// lays it out. An installed program lives in a "bin" folder and finds them in
// "../share/ardo"; there an administrator may replace the names list and the logos with
// files of the same names in the settings folder (/etc/ardo), the program's own files
// standing in for any that are missing.
class ProgramFolders {
public:
    // programFolder: the folder that holds the program file.
    explicit ProgramFolders(std::string programFolder);
    // The folders of the running program.
    static ProgramFolders OfThisProgram();

    bool IsInstalled() const { return m_installed; }
    // The folder of the program's own files; start-up makes it the current directory.
    const std::string& DataFolder() const { return m_dataFolder; }
    // The folder the installed program's files are replaced from: the folder of the
    // computer's settings file.
    static std::string AdministratorFolder();
    // The file to read for one of the program's relative names ("names.lst",
    // "logo/lgb"): the administrator's copy when the program is installed and there is
    // one, else the name itself, which the current directory resolves.
    std::string ProgramFile(const std::string& relative) const;

private:
    bool m_installed = false;
    std::string m_dataFolder;
};

}  // namespace ardo
