#pragma once

#include <QObject>
#include <QSet>
#include <QString>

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

    // Watches these folders from now on, in place of any before.
    void Watch(const std::vector<std::string>& folders);
    QStringList WatchedFolders() const;

signals:
    // Something changed in the folder (or a subfolder) since the last time.
    void FolderChanged(const QString& folder);

private:
    void AddTree(const QString& folder);
    void OnDirectoryChanged(const QString& folder);
    void TellChanges();

    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_quiet = nullptr;
    QSet<QString> m_changed;
};

}  // namespace ardo
