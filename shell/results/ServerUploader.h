#pragma once

#include <QFutureWatcher>
#include <QObject>

#include <string>

#include "assessment/SpoolDelivery.h"

namespace ardo {

// The program's one courier of the spool: hands its results to the results server after
// each result, and everything it keeps (to the journals and results files too) when the
// teacher asks, always in the background, so that no window ever waits on a file or the
// network. Each hand-over runs on a worker thread with its own short-lived connection (a
// short connect timeout); whatever cannot go now stays in the spool for the next one. Its
// report goes to whoever listens: the results window and the start dialog show a server
// that could not take the results.
class ServerUploader : public QObject {
    Q_OBJECT

public:
    using Report = SpoolDelivery::HandOver;

    // server: the connection string, empty when the settings name no server;
    // spoolFolder: the spool, the user's own by default.
    explicit ServerUploader(std::string server, std::string spoolFolder = {},
                            QObject* parent = nullptr);
    ~ServerUploader() override;

    const std::string& Server() const { return m_server; }
    bool HasServer() const { return !m_server.empty(); }
    const std::string& SpoolFolder() const { return m_spoolFolder; }

    // Starts a push to the server unless one is under way; then another follows it, so
    // that an event spooled meanwhile goes too. Nothing without a server.
    void PushSoon();
    // Everything the spool keeps: to the journals and results files, then to the server.
    // Runs after a hand-over under way.
    void DeliverSoon();
    bool IsPushing() const;
    // The report of the last hand-over that finished; an empty one before the first.
    const Report& LastReport() const { return m_last; }

signals:
    void Pushed(const ardo::ServerUploader::Report& report);

private:
    void Start(bool toFiles);
    void OnFinished();

    std::string m_server;
    std::string m_spoolFolder;
    QFutureWatcher<Report>* m_watcher = nullptr;
    bool m_pushAgain = false;
    bool m_deliverAgain = false;
    Report m_last;
};

}  // namespace ardo
