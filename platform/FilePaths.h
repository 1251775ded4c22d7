#pragma once

#include <string>

namespace ardo {

// The folder part of a path, without its last separator; "." for a bare file name.
std::string DirectoryOf(const std::string& path);

// A path taken relative to a folder, an absolute one unchanged.
std::string ResolveAgainst(const std::string& folder, const std::string& path);

// The file that a name written in a test stands for (the file of a LOG or RES tag). Names
// in a test are Windows-1251 text; here, and nowhere else, one becomes a file name in the
// file system's encoding (UTF-8) and is resolved against the folder of the test at
// testPath, as a full, normalised path. The test path came from the file system and is
// used as it stands.
std::string PathFromTestName(const std::string& testPath, const std::string& name);

// Where the program keeps its state for this user: "ardo" in $XDG_STATE_HOME, by default
// ~/.local/state (a relative value counts as unset), or in the runtime folder
// $XDG_RUNTIME_DIR when there is no home. Empty when none of them is set. Nothing is
// created.
std::string UserStateFolderPath();

// That folder, created with its missing parents for this user alone (0700). Empty when
// there is none, when it cannot be created, or when what stands there is a symbolic link,
// no folder, or another user's.
std::string UserStateFolder();

// The full path of the running program file.
std::string ModulePath();

}  // namespace ardo
