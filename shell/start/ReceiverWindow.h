#pragma once

#include <QHash>
#include <QWidget>

#include <array>

class QLocalServer;
class QLocalSocket;

namespace ardo {

class StartDialog;

// The invisible window, titled "ARDO_RECIVER", by which a later start of the program
// finds the running instance. It takes the later start's command line, a test path, byte
// by byte and hands the test to the start dialog's catalogue.
class ReceiverWindow : public QWidget {
    Q_OBJECT

public:
    // The longest path kept; longer ones are cut.
    static constexpr int kMaxPath = 260;

    explicit ReceiverWindow(QWidget* parent = nullptr);
    ~ReceiverWindow() override;

    // Starts taking connections on the local socket of that name. A socket left behind by
    // an instance that died is removed first. Only this user can connect.
    bool Listen(const QString& name);

    // One byte of a handed-over path: the byte, sign-extended as it was sent, and its
    // index. A byte of 0 ends the path, which then goes to the start dialog. Returns 0.
    int OnReceiveChar(int byte, int index);

    // The path being received; its closing 0 ends it.
    const char* ReceivedPath() const { return m_szReceivedPath.data(); }

    StartDialog* m_pStartDialog = nullptr;

private:
    static constexpr qsizetype kMaxPending = 64 * 1024;

    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
    // Bytes of each connection not yet handled.
    QHash<QLocalSocket*, QByteArray> m_pending;
    std::array<char, kMaxPath + 1> m_szReceivedPath{};
};

}  // namespace ardo
