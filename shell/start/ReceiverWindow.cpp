#include "shell/start/ReceiverWindow.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "shell/start/StartDialog.h"

namespace ardo {

ReceiverWindow::ReceiverWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("receiver"));
    setWindowTitle(QStringLiteral("ARDO_RECIVER"));
}

ReceiverWindow::~ReceiverWindow() {
    if (m_server) m_server->close();
}

bool ReceiverWindow::Listen(const QString& name) {
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &ReceiverWindow::OnNewConnection);
    }
    if (m_server->listen(name)) return true;
    // Whoever calls this holds the single-instance lock, so a socket of that name can only
    // be a crashed instance's leftover.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void ReceiverWindow::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        m_pending.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0) OnReadyRead(socket);
    }
}

// A path is handled once all of it has come, so that paths of two later starts never
// mix; its bytes then go through OnReceiveChar in order, one call each.
void ReceiverWindow::OnReadyRead(QLocalSocket* socket) {
    QByteArray& pending = m_pending[socket];
    pending.append(socket->readAll());
    const qsizetype end = pending.indexOf('\0');
    if (end < 0) {
        // No path is that long: whatever sends this is not a start of the program.
        if (pending.size() > kMaxPending) socket->abort();
        return;
    }
    const QByteArray path = pending.left(end);
    pending.clear();
    for (qsizetype i = 0; i < path.size(); ++i) {
        OnReceiveChar(static_cast<signed char>(path[i]), static_cast<int>(i));
    }
    OnReceiveChar(0, static_cast<int>(path.size()));
    // One path per start: closing tells the sender that it has been handled.
    socket->disconnectFromServer();
}

int ReceiverWindow::OnReceiveChar(int byte, int index) {
    if (index >= 0 && index <= kMaxPath) {
        m_szReceivedPath[index] = static_cast<char>(byte & 0xFF);
    } else {
        m_szReceivedPath[kMaxPath] = 0;
    }
    if (byte != 0) return 0;
    if (m_pStartDialog) m_pStartDialog->ReceiveTest(std::string(m_szReceivedPath.data()));
    return 0;
}

}  // namespace ardo
