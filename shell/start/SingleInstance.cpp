#include "shell/start/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace ardo {

namespace {

// The names the first instance is known by.
constexpr char kMutexName[] = "MZLY-IWW25";
constexpr char kReceiverTitle[] = "ARDO_RECIVER";
// Keeps the receiver's socket path within the 107 bytes a local socket's name may have.
constexpr qsizetype kMaxSessionLength = 40;

// A name, with the session's suffix when there is one.
QString InSession(const char* name) {
    const QString session = SingleInstance::SessionName();
    return session.isEmpty() ? QLatin1String(name) : QLatin1String(name) + u'-' + session;
}

}  // namespace

SingleInstance::SingleInstance() : m_lock(std::make_unique<QLockFile>(LockFileName())) {
    // The lock is held for the whole run, however long: only a dead holder makes it stale.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryLock() {
    return m_lock->tryLock(200);
}

void SingleInstance::Unlock() {
    m_lock->unlock();
}

QString SingleInstance::RuntimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    QDir().mkpath(folder);
    return folder;
}

QString SingleInstance::SessionName() {
    // One user may be logged in on several displays at once (a thin-client class with one
    // pupil account): each graphical session runs its own instance.
    QString session = qEnvironmentVariable("XDG_SESSION_ID");
    if (session.isEmpty()) session = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (session.isEmpty()) session = qEnvironmentVariable("DISPLAY");
    session.truncate(kMaxSessionLength);
    for (QChar& c : session) {
        const bool safe = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                          (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
        if (!safe) c = u'_';
    }
    return session;
}

QString SingleInstance::ReceiverName() {
    return RuntimeFolder() + QLatin1Char('/') + InSession(kReceiverTitle);
}

QString SingleInstance::LockFileName() {
    return RuntimeFolder() + QLatin1Char('/') + InSession(kMutexName) + QLatin1String(".lock");
}

bool SingleInstance::HandOver(const std::string& commandLine, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(ReceiverName());
        if (socket.waitForConnected(
                static_cast<int>(std::min<qint64>(deadline.remainingTime(), 500))))
            break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(100);
    }
    QByteArray message(commandLine.data(), static_cast<qsizetype>(commandLine.size()));
    message.append('\0');
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
    }
    // The receiver closes the connection once the path has been handled.
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(static_cast<int>(deadline.remainingTime()));
    }
    return true;
}

}  // namespace ardo
