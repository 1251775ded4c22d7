#include "documents/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <filesystem>
#include <ostream>
#include <random>

namespace ardo {

namespace fs = std::filesystem;

namespace {

// What the content is written through on its way to the temporary file.
constexpr std::size_t kBufferSize = 1 << 16;

// A random name beside the target, so that the rename stays within one file system and is
// atomic.
fs::path TemporaryNameBeside(const fs::path& target, std::random_device& random) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    return folder / ("." + target.filename().string() + ".tmp-" + suffix);
}

// Creates a new file under a fresh temporary name. O_EXCL and O_NOFOLLOW make sure that the
// name is ours: a file or a link someone put there first is never opened. The file is
// created with the target's permissions (the umask applies), so the content is never more
// open than the file it will replace, even while it is written.
int CreateTemporary(const fs::path& target, mode_t mode, fs::path& temporary) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = TemporaryNameBeside(target, random);
        const int fd =
            open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Where the content goes and with which permissions: a symbolic link's target, keeping the
// permissions it has; false when the target is no regular file or its link does not
// resolve.
bool ResolveTarget(const std::string& path, fs::path& target, mode_t& mode, bool& exists) {
    std::error_code error;
    target = fs::path(path);
    if (target.empty()) return false;
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        const fs::path resolved = fs::weakly_canonical(target, error);
        if (error) return false;
        target = resolved;
    }
    const fs::file_status existing = fs::status(target, error);
    exists = fs::exists(existing);
    if (exists && !fs::is_regular_file(existing)) return false;
    mode = exists ? static_cast<mode_t>(existing.permissions() & fs::perms::mask) : 0666;
    return true;
}

// The temporary file made for the target; -1 with errno when it cannot be made.
int CreateTemporaryFor(const fs::path& target, mode_t mode, bool exists, fs::path& temporary) {
    const int fd = CreateTemporary(target, mode, temporary);
    // The umask may have taken bits the target has; give them back where the file system
    // keeps permissions at all.
    if (fd >= 0 && exists) (void)fchmod(fd, mode);
    return fd;
}

// Puts the written temporary file in the target's place, or removes it when it was not
// written whole or cannot be put there.
bool PutInPlace(const fs::path& temporary, const fs::path& target, bool written) {
    std::error_code error;
    if (written) fs::rename(temporary, target, error);
    if (!written || error) {
        const int renameError = error.value();
        fs::remove(temporary, error);
        errno = renameError;
        return false;
    }
    return true;
}

}  // namespace

bool ReplaceFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
    fs::path target;
    mode_t mode = 0;
    bool exists = false;
    if (!ResolveTarget(path, target, mode, exists)) return false;
    fs::path temporary;
    const int fd = CreateTemporaryFor(target, mode, exists, temporary);
    if (fd < 0) return false;
    // The content goes straight into the temporary file, so that a long one is never held
    // whole; a writer that fails leaves nothing but the temporary file, which goes.
    bool written = false;
    try {
        __gnu_cxx::stdio_filebuf<char> file(fd, std::ios::out | std::ios::binary, kBufferSize);
        std::ostream out(&file);
        write(out);
        written = out.flush().good() && file.close() != nullptr;  // close() closes fd
    } catch (...) {
        std::error_code error;
        fs::remove(temporary, error);
        throw;
    }
    return PutInPlace(temporary, target, written);
}

bool ReplaceFileNamed(const std::string& path, const std::function<bool(const std::string&)>& write,
                      int& errorNumber) {
    fs::path target;
    mode_t mode = 0;
    bool exists = false;
    errorNumber = 0;
    if (!ResolveTarget(path, target, mode, exists)) return false;
    fs::path temporary;
    const int fd = CreateTemporaryFor(target, mode, exists, temporary);
    errorNumber = errno;
    if (fd < 0) return false;
    ::close(fd);
    bool written = false;
    try {
        written = write(temporary.string());
    } catch (...) {
        std::error_code error;
        fs::remove(temporary, error);
        throw;
    }
    errorNumber = 0;
    if (PutInPlace(temporary, target, written)) return true;
    if (written) errorNumber = errno;
    return false;
}

}  // namespace ardo
