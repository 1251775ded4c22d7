#include "shell/start/TestFolderWatch.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <utility>

namespace ardo {

namespace {

// How long a folder stays quiet before its changes are told.
constexpr int kQuietMs = 400;
// A folder tree larger than this is watched at its top levels only: every folder takes
// one of the system's watches, of which a user has some thousands.
constexpr int kMaxFolders = 2000;

}  // namespace

TestFolderWatch::TestFolderWatch(QObject* parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this)), m_quiet(new QTimer(this)) {
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(kQuietMs);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &TestFolderWatch::OnDirectoryChanged);
    connect(m_quiet, &QTimer::timeout, this, &TestFolderWatch::TellChanges);
}

void TestFolderWatch::Watch(const std::vector<std::string>& folders) {
    if (!m_watcher->directories().isEmpty()) m_watcher->removePaths(m_watcher->directories());
    for (const std::string& folder : folders) {
        AddTree(QDir(QFile::decodeName(QByteArray::fromStdString(folder))).absolutePath());
    }
}

QStringList TestFolderWatch::WatchedFolders() const {
    return m_watcher->directories();
}

void TestFolderWatch::AddTree(const QString& folder) {
    if (!QFileInfo(folder).isDir()) return;
    QStringList tree{folder};
    // Hidden folders are skipped: QDir::Hidden is not asked for.
    QDirIterator subfolders(folder, QDir::Dirs | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
    while (subfolders.hasNext() && tree.size() < kMaxFolders) tree << subfolders.next();
    const QStringList watchedList = m_watcher->directories();
    const QSet<QString> watched(watchedList.begin(), watchedList.end());
    QStringList fresh;
    for (const QString& path : tree) {
        if (!watched.contains(path)) fresh << path;
    }
    if (!fresh.isEmpty()) m_watcher->addPaths(fresh);
}

void TestFolderWatch::OnDirectoryChanged(const QString& folder) {
    m_changed.insert(folder);
    m_quiet->start();
}

void TestFolderWatch::TellChanges() {
    const QSet<QString> changed = std::exchange(m_changed, {});
    for (const QString& folder : changed) {
        AddTree(folder);  // a folder made in it is watched too
        emit FolderChanged(folder);
    }
}

}  // namespace ardo
