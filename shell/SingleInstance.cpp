#include "shell/SingleInstance.h"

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

QString SingleInstance::ReceiverName() {
    return RuntimeFolder() + QLatin1Char('/') + QLatin1String(kReceiverTitle);
}

QString SingleInstance::LockFileName() {
    return RuntimeFolder() + QLatin1Char('/') + QLatin1String(kMutexName) + QLatin1String(".lock");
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
