#include "shell/results/ServerUploader.h"

#include <QtConcurrent/QtConcurrent>

#include "results/ResultSpool.h"

namespace ardo {

ServerUploader::ServerUploader(std::string server, std::string spoolFolder, QObject* parent)
    : QObject(parent),
      m_server(std::move(server)),
      m_spoolFolder(spoolFolder.empty() ? ResultSpool::DefaultFolder() : std::move(spoolFolder)),
      m_watcher(new QFutureWatcher<Report>(this)) {
    connect(m_watcher, &QFutureWatcher<Report>::finished, this, &ServerUploader::OnFinished);
}

ServerUploader::~ServerUploader() {
    m_watcher->waitForFinished();
}

bool ServerUploader::IsPushing() const {
    return m_watcher->isRunning();
}

void ServerUploader::PushSoon() {
    if (m_server.empty()) return;
    if (IsPushing()) {
        m_pushAgain = true;
        return;
    }
    Start(false);
}

void ServerUploader::DeliverSoon() {
    if (IsPushing()) {
        m_deliverAgain = true;
        return;
    }
    Start(true);
}

void ServerUploader::Start(bool toFiles) {
    m_watcher->setFuture(QtConcurrent::run([server = m_server, folder = m_spoolFolder, toFiles] {
        ResultSpool spool(folder);
        return SpoolDelivery::HandOn(spool, server, toFiles);
    }));
}

void ServerUploader::OnFinished() {
    m_last = m_watcher->result();
    emit Pushed(m_last);
    // A delivery asked for meanwhile pushes to the server as well.
    if (m_deliverAgain) {
        m_deliverAgain = m_pushAgain = false;
        Start(true);
    } else if (m_pushAgain) {
        m_pushAgain = false;
        Start(false);
    }
}

}  // namespace ardo
