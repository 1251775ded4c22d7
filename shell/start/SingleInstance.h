#pragma once

#include <QString>

#include <memory>
#include <string>

class QLockFile;

namespace ardo {

// Makes sure one instance of the program runs per graphical session of a user. The first
// instance holds a lock file in the user's runtime folder for its whole run and listens
// there for the command lines of later starts (the receiver window); a later start hands
// its command line over and ends. A lock left behind by an instance that died is taken
// over. The lock's and the receiver's names carry the session, so starts on another
// display of the same user run on their own.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Waits at most 200 ms for the lock; true when this is the only instance.
    bool TryLock();
    void Unlock();

    // The user's runtime folder (XDG_RUNTIME_DIR), private to the user.
    static QString RuntimeFolder();
    // The graphical session as a file-name-safe word: the login session's id, else the
    // Wayland or X display; empty when there is none.
    static QString SessionName();
    // The full name of the receiver's local socket.
    static QString ReceiverName();
    static QString LockFileName();

    // A later start: sends the command line's bytes and a closing 0 byte to the receiver
    // (an empty command line only the 0 byte, which brings the running instance's window
    // to the front) and waits until it has handled them. The first instance may still be starting,
    // so the connection is tried for a few seconds. False when no receiver answered; the command
    // line is then lost.
    static bool HandOver(const std::string& commandLine, int timeoutMs = 5000);

private:
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace ardo
