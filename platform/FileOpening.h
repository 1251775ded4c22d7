#pragma once

#include <sys/types.h>

#include <string>

namespace ardo {

// Why a file was not opened, as far as the program can tell the user.
enum class FileRefusal {
    None,
    NoFolder,        // the folder it should be in does not exist
    NoFolderRights,  // the folder may not be written by this account
    NoFileRights,    // the file may not be written by this account
    OtherOwner,      // the file is another account's
    Link,            // a symbolic link stands at the path
    NotRegular,      // a folder, a FIFO, a device or a socket stands at the path
    Busy,            // another program holds its lock
    Failed,          // anything else the system refused
};

// Opens path for writing, only ever as a regular file: a symbolic link at the path is not
// followed, and opening never waits (a FIFO without a reader would block for ever), so
// what is no regular file is refused before a byte is written. flags are O_WRONLY or
// O_RDWR with O_CREAT, O_TRUNC, O_APPEND as wanted; the file is emptied only once it is
// known to be a regular file that may be written. With ownOnly, a file of another account
// is refused. Returns the descriptor (blocking, close-on-exec), or -1 with why set; created
// tells whether this call made the file.
int OpenRegularFile(const std::string& path, int flags, mode_t mode, bool ownOnly, FileRefusal& why,
                    bool* created = nullptr);

// A record file just created in a folder that its group may write (a class folder shared
// by several accounts) becomes writable by that group, in the folder's group as a setgid
// folder would give it. A folder with a default ACL has set the file's rights already.
void ShareWithFolderGroup(int fd, const std::string& path);

// The refusal in the words of a message to the user, Russian, UTF-8, without the path.
std::string RefusalText(FileRefusal why);

// Whether a folder lets accounts other than its owner remove or rename files they do not
// own: others (or its group) may write it and it has no sticky bit. False when it does not
// exist.
bool LetsOthersReplaceFiles(const std::string& folder);

}  // namespace ardo
