#pragma once

#include <QFutureWatcher>
#include <QObject>

#include <string>

#include "results/ServerUpload.h"

namespace ardo {

// Hands the spool's results to the results server in the background, so that the
// test-taker's window never waits on the network: each push runs on a worker thread with
// its own short-lived connection (a short connect timeout), and whatever cannot go now
// stays in the spool for the next push.
class ServerUploader : public QObject {
    Q_OBJECT

public:
    // server: the connection string; spoolFolder: the spool, the user's own by default.
    explicit ServerUploader(std::string server, std::string spoolFolder = {},
                            QObject* parent = nullptr);
    ~ServerUploader() override;

    // Starts a push unless one is under way; then another follows it, so that an event
    // spooled meanwhile goes too.
    void PushSoon();
    bool IsPushing() const;

signals:
    void Pushed(const ServerUpload::Report& report);

private:
    void OnFinished();

    std::string m_server;
    std::string m_spoolFolder;
    QFutureWatcher<ServerUpload::Report>* m_watcher = nullptr;
    bool m_pushAgain = false;
};

}  // namespace ardo
