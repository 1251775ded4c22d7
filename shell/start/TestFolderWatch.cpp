#include "shell/start/TestFolderWatch.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>

#include <filesystem>
#include <future>
#include <system_error>
#include <utility>

namespace ardo {

namespace {

// How long a folder stays quiet before its changes are told.
constexpr int kQuietMs = 400;
// A folder tree larger than this is watched at its top levels only: every folder takes
// one of the system's watches, of which a user has some thousands.
constexpr int kMaxFolders = 2000;

// The folder and its subfolders, up to kMaxFolders of them, or nothing when it is no
// folder. Hidden folders are left out, and a symbolic link to a folder is watched but not
// entered. The walk takes each entry's type from the directory listing itself: of the
// thousands of files a class's folder holds, none is looked at further.
QStringList FolderTree(const QString& folder) {
    namespace fs = std::filesystem;
    const fs::path top(QFile::encodeName(folder).toStdString());
    std::error_code error;
    if (!fs::is_directory(top, error)) return {};
    QStringList tree{folder};
    std::vector<fs::path> pending{top};
    while (!pending.empty() && tree.size() < kMaxFolders) {
        const fs::path current = std::move(pending.back());
        pending.pop_back();
        for (fs::directory_iterator entry(current, error), end; !error && entry != end;
             entry.increment(error)) {
            if (entry->path().filename().native().starts_with('.')) continue;
            std::error_code typeError;
            if (!entry->is_directory(typeError)) continue;
            tree << QFile::decodeName(QByteArray::fromStdString(entry->path().native()));
            if (tree.size() >= kMaxFolders) break;
            if (!entry->is_symlink(typeError)) pending.push_back(entry->path());
        }
        error.clear();
    }
    return tree;
}

}  // namespace

TestFolderWatch::TestFolderWatch(QObject* parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this)), m_quiet(new QTimer(this)) {
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(kQuietMs);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &TestFolderWatch::OnDirectoryChanged);
    connect(m_quiet, &QTimer::timeout, this, &TestFolderWatch::TellChanges);
}

void TestFolderWatch::ListFolders(std::vector<std::string> folders) {
    // On a thread of its own where one can be had, else when the listing is wanted. A
    // listing left unwanted is waited for when it is replaced or the watch goes, as a
    // future of std::async is.
    m_listing =
        std::async(std::launch::async | std::launch::deferred, [folders = std::move(folders)] {
            QStringList trees;
            for (const std::string& folder : folders) {
                trees << FolderTree(
                    QDir(QFile::decodeName(QByteArray::fromStdString(folder))).absolutePath());
            }
            return trees;
        });
}

void TestFolderWatch::Watch() {
    if (!m_watcher->directories().isEmpty()) m_watcher->removePaths(m_watcher->directories());
    if (m_listing.valid()) AddFolders(m_listing.get());
}

QStringList TestFolderWatch::WatchedFolders() const {
    return m_watcher->directories();
}

void TestFolderWatch::AddFolders(const QStringList& folders) {
    const QStringList watchedList = m_watcher->directories();
    const QSet<QString> watched(watchedList.begin(), watchedList.end());
    QStringList fresh;
    for (const QString& path : folders) {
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
        AddFolders(FolderTree(folder));  // a folder made in it is watched too
        emit FolderChanged(folder);
    }
}

}  // namespace ardo
