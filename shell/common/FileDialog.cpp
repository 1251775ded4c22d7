#include "shell/common/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <deque>
#include <map>

namespace ardo {

namespace {

struct Answers {
    std::deque<QString> queued;
    QStringList askedFilters;
    QString testFolder;
    // The folder each place's dialog last chose a file in.
    std::map<FileDialog::Place, QString> chosen;
};

Answers& State() {
    static Answers answers;
    return answers;
}

// A queued answer, if there is one.
bool TakeQueued(const QString& filter, QString* path) {
    Answers& state = State();
    state.askedFilters.append(filter);
    if (state.queued.empty()) return false;
    *path = state.queued.front();
    state.queued.pop_front();
    return true;
}

bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Runs the dialog in the place's folder; the chosen file, whose folder the place keeps.
QString Run(QFileDialog& dialog, FileDialog::Place place) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString path = dialog.selectedFiles().constFirst();
    State().chosen[place] = QFileInfo(path).absolutePath();
    return path;
}

}  // namespace

QString FileDialog::TestFileFilter() {
    // Test files are named in any letter case on the disks they come from.
    return QStringLiteral("Файлы тестов (*.q *.tst *.Q *.TST);;Все файлы (*)");
}

QString FileDialog::GetOpenFileName(QWidget* parent, const QString& filter,
                                    const QString& defaultSuffix, Place place) {
    QString path;
    if (TakeQueued(filter, &path)) return path;
    QFileDialog dialog(parent, QString(), FolderOf(place), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    return Run(dialog, place);
}

QString FileDialog::GetSaveFileName(QWidget* parent, const QString& filter,
                                    const QString& defaultSuffix, const QString& suggestedName,
                                    Browsing browsing, Place place) {
    QString path;
    if (TakeQueued(filter, &path)) return path;
    QFileDialog dialog(parent, QString(), FolderOf(place), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, browsing == Browsing::NoChanges);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!suggestedName.isEmpty()) dialog.selectFile(suggestedName);
    return Run(dialog, place);
}

void FileDialog::SetTestFolder(const QString& folder) {
    State().testFolder = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString FileDialog::FolderOf(Place place) {
    const Answers& state = State();
    if (const auto chosen = state.chosen.find(place);
        chosen != state.chosen.end() && IsFolder(chosen->second)) {
        return chosen->second;
    }
    if (place == Place::Tests && IsFolder(state.testFolder)) return state.testFolder;
    return DocumentsFolder();
}

QString FileDialog::DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return IsFolder(documents) ? documents : QDir::homePath();
}

void FileDialog::ForgetChosenFolders() {
    State().chosen.clear();
}

void FileDialog::QueueAnswer(const QString& path) {
    State().queued.push_back(path);
}

void FileDialog::ClearAnswers() {
    State().queued.clear();
    State().askedFilters.clear();
}

int FileDialog::QueuedAnswerCount() {
    return static_cast<int>(State().queued.size());
}

QStringList FileDialog::AskedFilters() {
    return State().askedFilters;
}

}  // namespace ardo
