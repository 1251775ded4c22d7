#pragma once

#include <string>

namespace ardo {

// The file that diagnostic traces go to: ARDO_DEBUG_TRACE when it is set, else
// DebugInfo.txt in the user's private state folder; empty when there is no such folder.
std::string DebugTracePath();

// Appends one printf-style formatted entry to the trace file at path, creating it for this
// user alone (0600); a symbolic link at the path is refused. An entry is cut at 1023 bytes.
// A file that does not open loses the entry silently: tracing never gets in the way of the
// request it describes.
void DebugTrace(const std::string& path, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace ardo
