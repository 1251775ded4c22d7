#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <future>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace ardo {

// Watches the test folders and their subfolders (hidden ones left out, as the catalogue
// leaves them out) for files added, removed or renamed, so that a test saved into a folder
// while the program runs is listed without a restart. Changes come in bursts (an editor
// writes a file in several steps): they are told once the folder has been quiet a moment.
class TestFolderWatch : public QObject {
    Q_OBJECT

public:
    explicit TestFolderWatch(QObject* parent = nullptr);

    // Begins to list these folders and their subfolders on a thread of its own, so that the
    // listing goes on while the catalogue reads the same folders.
    void ListFolders(std::vector<std::string> folders);
    // Watches the folders last listed from now on, in place of any before, once their
    // listing has ended.
    void Watch();
    QStringList WatchedFolders() const;

signals:
    // Something changed in the folder (or a subfolder) since the last time.
    void FolderChanged(const QString& folder);

private:
    // Watches those of the folders that are not watched yet.
    void AddFolders(const QStringList& folders);
    void OnDirectoryChanged(const QString& folder);
    void TellChanges();

    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_quiet = nullptr;
    QSet<QString> m_changed;
    std::future<QStringList> m_listing;
};

}  // namespace ardo
