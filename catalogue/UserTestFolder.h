#pragma once

#include <ostream>
#include <string>

namespace ardo {

// The user's own test folder, where the installed program's sample tests are copied on the
// user's first start, so that they can be taken, changed and given journals: "Тесты Ardo" in
// the user's documents folder, where a teacher looks for their own files, or
// $XDG_DATA_HOME/ardo/tests (default ~/.local/share/ardo/tests) when the desktop names no
// documents folder. The samples are copied once: a marker in $XDG_STATE_HOME/ardo (default
// ~/.local/state/ardo) says it is done, and no file that is already there is ever replaced,
// so neither a later start nor an upgrade touches what the user has.
class UserTestFolder {
public:
    // The folder for the current user, from the environment and user-dirs.dirs.
    UserTestFolder();
    // Explicit folders, for tests.
    UserTestFolder(std::string folder, std::string markerPath);

    const std::string& Path() const { return m_folder; }
    const std::string& MarkerPath() const { return m_markerPath; }

    // Makes the folder and, unless the marker says it was done, copies the samples folder's
    // files and subfolders into it, leaving every existing file as it is. Problems are
    // named on errors; the marker is written only after a whole copy, so a copy cut short
    // is taken up again at the next start. False when the folder is still missing.
    // copiedNow, when given, tells whether this call copied the samples (the user's first
    // start), so that the program can say where they went.
    bool Prepare(const std::string& samplesFolder, std::ostream& errors,
                 bool* copiedNow = nullptr) const;

    // The documents folder the desktop names (XDG_DOCUMENTS_DIR in
    // $XDG_CONFIG_HOME/user-dirs.dirs), or empty when it names none or names the home
    // folder itself, as xdg-user-dirs does for a folder the user switched off.
    static std::string DocumentsFolder();
    // The value of XDG_DOCUMENTS_DIR in the text of a user-dirs.dirs file, "$HOME"
    // expanded; empty when it is not there.
    static std::string ParseDocumentsFolder(const std::string& userDirs, const std::string& home);

private:
    bool CopySamples(const std::string& samplesFolder, std::ostream& errors) const;

    std::string m_folder;
    std::string m_markerPath;
};

}  // namespace ardo
