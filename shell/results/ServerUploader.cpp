#include "shell/results/ServerUploader.h"

#include <QtConcurrent/QtConcurrent>

#include "results/ResultServer.h"
#include "results/ResultSpool.h"

namespace ardo {

ServerUploader::ServerUploader(std::string server, std::string spoolFolder, QObject* parent)
    : QObject(parent),
      m_server(std::move(server)),
      m_spoolFolder(spoolFolder.empty() ? ResultSpool::DefaultFolder() : std::move(spoolFolder)),
      m_watcher(new QFutureWatcher<ServerUpload::Report>(this)) {
    connect(m_watcher, &QFutureWatcher<ServerUpload::Report>::finished, this,
            &ServerUploader::OnFinished);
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
    m_watcher->setFuture(QtConcurrent::run([server = m_server, folder = m_spoolFolder] {
        ResultSpool spool(folder);
        if (!ServerUpload::HasWork(spool)) return ServerUpload::Report();
        ResultServer connection(server);
        return ServerUpload::Push(spool, connection);
    }));
}

void ServerUploader::OnFinished() {
    emit Pushed(m_watcher->result());
    if (m_pushAgain) {
        m_pushAgain = false;
        PushSoon();
    }
}

}  // namespace ardo
