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

}  // namespace ardo
