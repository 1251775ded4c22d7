#pragma once

#include <string>
#include <string_view>

#include "platform/FileOpening.h"

namespace ardo {

// A file opened for reading and writing (created when missing, never truncated) and held
// under an exclusive fcntl record lock on the whole file until it is closed. Every read
// and write goes through the descriptor that holds the lock: on a network share the lock
// is binding for other descriptors, so writing through a second one would be refused.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens the file and waits up to timeoutMs for the lock. False, with nothing held,
    // when the file does not open, is a symbolic link or no regular file (a folder, a FIFO,
    // a device), or the lock is not granted in time; Refusal() then says which. A file it
    // creates in a folder that its group may write is writable by that group
    // (ShareWithFolderGroup), so that every account of a class can add its records.
    bool Open(const std::string& path, int timeoutMs = 10000);
    FileRefusal Refusal() const { return m_refusal; }
    bool IsOpen() const { return m_fd >= 0; }
    // Releases the lock and closes the file.
    void Close();

    // The file's size in bytes, -1 on failure.
    long long Size() const;
    // Reads up to length bytes from offset; fewer at the end of the file.
    std::string ReadAt(long long offset, std::size_t length) const;
    // Writes the bytes at offset in one write call; true when all were written.
    bool WriteAt(long long offset, std::string_view bytes) const;
    // Cuts the file to size bytes; true when it was.
    bool Truncate(long long size) const;

private:
    int m_fd = -1;
    FileRefusal m_refusal = FileRefusal::None;
};

}  // namespace ardo
