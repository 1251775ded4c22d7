#include "platform/FileLock.h"

#include "platform/FileOpening.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace ardo {

namespace {

// Asks for the write lock on the whole file without waiting; true when it was granted.
// An open-file-description lock belongs to this descriptor alone, so it also keeps out
// other threads of this program that open the file themselves, which a classic per-process
// lock would let through; both kinds conflict with each other, so other programs that take
// classic locks are kept out as well. Kernels without it get the classic lock.
bool TryLock(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end of the file, however far it grows
#ifdef F_OFD_SETLK
    int command = F_OFD_SETLK;
#else
    int command = F_SETLK;
#endif
    for (;;) {
        if (fcntl(fd, command, &lock) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EINVAL && command != F_SETLK) {
            command = F_SETLK;
            continue;
        }
        return false;
    }
}

}  // namespace

FileLock::~FileLock() {
    Close();
}

FileLock::FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool FileLock::Open(const std::string& path, int timeoutMs) {
    Close();
    // Never blocking on a FIFO of that name, never through a symbolic link: the file may sit
    // in a folder others can write to, and a link planted there must not send our bytes
    // to its target.
    bool created = false;
    const int fd = OpenRegularFile(path, O_RDWR | O_CREAT, 0666, false, m_refusal, &created);
    if (fd == -1) return false;
    if (created) ShareWithFolderGroup(fd, path);

    // Polling instead of F_SETLKW: a holder that hangs (a stalled network share) must not
    // freeze the program for good, and a timer signal would disturb the rest of it.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::microseconds(200);
    while (!TryLock(fd)) {
        if ((errno != EACCES && errno != EAGAIN) || Clock::now() >= deadline) {
            m_refusal =
                errno == EACCES || errno == EAGAIN ? FileRefusal::Busy : FileRefusal::Failed;
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
    m_fd = fd;
    return true;
}

void FileLock::Close() {
    if (m_fd >= 0) {
        // Closing the descriptor releases the lock.
        ::close(m_fd);
        m_fd = -1;
    }
}

long long FileLock::Size() const {
    struct stat status {};
    if (m_fd < 0 || fstat(m_fd, &status) != 0) return -1;
    return static_cast<long long>(status.st_size);
}

std::string FileLock::ReadAt(long long offset, std::size_t length) const {
    std::string bytes(length, '\0');
    std::size_t done = 0;
    while (m_fd >= 0 && done < length) {
        const ssize_t n = ::pread(m_fd, bytes.data() + done, length - done,
                                  static_cast<off_t>(offset + static_cast<long long>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

bool FileLock::WriteAt(long long offset, std::string_view bytes) const {
    if (m_fd < 0) return false;
    ssize_t n = -1;
    do {
        n = ::pwrite(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    } while (n == -1 && errno == EINTR);
    return n == static_cast<ssize_t>(bytes.size());
}

bool FileLock::Truncate(long long size) const {
    if (m_fd < 0) return false;
    int result = -1;
    do {
        result = ::ftruncate(m_fd, static_cast<off_t>(size));
    } while (result == -1 && errno == EINTR);
    return result == 0;
}

}  // namespace ardo
