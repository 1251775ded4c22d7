#include "assessment/DebugTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/FileOpening.h"
#include "platform/FilePaths.h"

namespace ardo {

namespace {
constexpr std::size_t kEntryBufferSize = 1024;
}

std::string DebugTracePath() {
    if (const char* setting = std::getenv("ARDO_DEBUG_TRACE"); setting && *setting) {
        return setting;
    }
    // Never the shared temporary folder: another user could plant a link there under the
    // fixed name and have the trace appended to a file of ours.
    const std::string folder = UserStateFolder();
    return folder.empty() ? std::string() : folder + "/DebugInfo.txt";
}

void DebugTrace(const std::string& path, const char* format, ...) {
    char entry[kEntryBufferSize];
    va_list args;
    va_start(args, format);
    const int formatted = std::vsnprintf(entry, sizeof entry, format, args);
    va_end(args);
    if (formatted <= 0 || path.empty()) return;
    const auto length = std::min(static_cast<std::size_t>(formatted), sizeof entry - 1);

    // Never through a link, never into a FIFO or a device, and without waiting on one.
    FileRefusal why = FileRefusal::None;
    const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | O_APPEND, 0600, false, why);
    if (fd < 0) return;
    // One write per entry: with O_APPEND it lands whole at the end even when another
    // process traces at the same time.
    [[maybe_unused]] const ssize_t written = ::write(fd, entry, length);
    ::close(fd);
}

}  // namespace ardo
