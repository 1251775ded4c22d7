#include "platform/FileOpening.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FilePaths.h"

namespace ardo {

namespace {

int OpenOnce(const std::string& path, int flags, mode_t mode) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY, mode);
    } while (fd == -1 && errno == EINTR);
    return fd;
}

// What the error of an open means for the user.
FileRefusal RefusalOf(int error, const std::string& path, bool creating) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return FileRefusal::NoFolder;
        case ELOOP:
            return FileRefusal::Link;
        case ENXIO:
        case EISDIR:
        case ENODEV:
        case EOPNOTSUPP:
            return FileRefusal::NotRegular;
        case EACCES:
        case EPERM:
        case EROFS: {
            if (creating) return FileRefusal::NoFolderRights;
            struct stat info {};
            if (::lstat(path.c_str(), &info) == 0 && info.st_uid != ::geteuid()) {
                return FileRefusal::OtherOwner;
            }
            return FileRefusal::NoFileRights;
        }
        default:
            return FileRefusal::Failed;
    }
}

bool HasDefaultAcl(const std::string& folder) {
    return ::getxattr(folder.c_str(), "system.posix_acl_default", nullptr, 0) > 0;
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, mode_t mode, bool ownOnly, FileRefusal& why,
                    bool* created) {
    const bool truncate = (flags & O_TRUNC) != 0;
    const bool create = (flags & O_CREAT) != 0;
    flags &= ~(O_TRUNC | O_CREAT | O_EXCL);
    why = FileRefusal::None;
    if (created != nullptr) *created = false;

    // An existing file is opened as it is; a missing one is created, with O_EXCL, so that
    // this call knows it made it. A file that appears in between is opened the first way.
    int fd = -1;
    bool made = false;
    bool creating = false;
    for (int attempt = 0; attempt < 3 && fd == -1; ++attempt) {
        creating = false;
        fd = OpenOnce(path, flags, 0);
        if (fd != -1 || errno != ENOENT || !create) break;
        creating = true;
        fd = OpenOnce(path, flags | O_CREAT | O_EXCL, mode);
        made = fd != -1;
        if (fd == -1 && errno != EEXIST) break;
    }
    if (fd == -1) {
        why = RefusalOf(errno, path, creating);
        return -1;
    }

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        why = FileRefusal::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        why = FileRefusal::NotRegular;
    } else if (ownOnly && info.st_uid != ::geteuid()) {
        why = FileRefusal::OtherOwner;
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
               (truncate && ::ftruncate(fd, 0) != 0)) {
        why = FileRefusal::Failed;
    }
    if (why != FileRefusal::None) {
        ::close(fd);
        if (made) ::unlink(path.c_str());
        return -1;
    }
    if (created != nullptr) *created = made;
    return fd;
}

void ShareWithFolderGroup(int fd, const std::string& path) {
    const std::string folder = DirectoryOf(path);
    struct stat folderInfo {};
    struct stat fileInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0 || (folderInfo.st_mode & S_IWGRP) == 0 ||
        ::fstat(fd, &fileInfo) != 0 || HasDefaultAcl(folder)) {
        return;
    }
    // A member of the folder's group may give the file that group; if this account is
    // none, the file keeps its group and is not opened to it.
    if (fileInfo.st_gid != folderInfo.st_gid &&
        ::fchown(fd, static_cast<uid_t>(-1), folderInfo.st_gid) != 0) {
        return;
    }
    ::fchmod(fd, (fileInfo.st_mode & 07777) | S_IRGRP | S_IWGRP);
}

std::string RefusalText(FileRefusal why) {
    switch (why) {
        case FileRefusal::None:
            return "открыт";
        case FileRefusal::NoFolder:
            return "нет такой папки";
        case FileRefusal::NoFolderRights:
            return "нет прав на запись в папку";
        case FileRefusal::NoFileRights:
            return "нет прав на запись в файл";
        case FileRefusal::OtherOwner:
            return "файл принадлежит другому пользователю, и писать в него нельзя";
        case FileRefusal::Link:
            return "на месте файла символическая ссылка";
        case FileRefusal::NotRegular:
            return "на месте файла не обычный файл (папка, канал или устройство)";
        case FileRefusal::Busy:
            return "файл занят другой программой";
        case FileRefusal::Failed:
            break;
    }
    return "система не дала записать файл";
}

bool LetsOthersReplaceFiles(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
}

}  // namespace ardo
