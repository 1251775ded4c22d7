#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace ardo {

// Writes a file so that it is either replaced whole or left as it was: the content goes to
// a new temporary file in the same folder, created under a name no file had and with the
// target's permissions, which is renamed over the target only when every byte was written.
// The target keeps its permissions; a symbolic link is followed. False when the writer
// fails, the temporary file cannot be created or written, or the rename fails; the
// temporary file is then removed.
bool ReplaceFile(const std::string& path, const std::function<void(std::ostream&)>& write);

// The same for a writer that opens the file by its name, as a library that makes a file of
// its own does: write is handed the temporary file's path and says whether it wrote the
// file whole. On failure errorNumber is the system's error that stopped it, or 0 when the
// writer failed or the target is no regular file.
bool ReplaceFileNamed(const std::string& path, const std::function<bool(const std::string&)>& write,
                      int& errorNumber);

}  // namespace ardo
