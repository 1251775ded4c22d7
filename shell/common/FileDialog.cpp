#include "shell/common/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include <deque>

namespace ardo {

namespace {

struct Answers {
    std::deque<QString> queued;
    QStringList askedFilters;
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

}  // namespace

QString FileDialog::TestFileFilter() {
    // Test files are named in any letter case on the disks they come from.
    return QStringLiteral("Файлы тестов (*.q *.tst *.Q *.TST);;Все файлы (*)");
}

QString FileDialog::GetOpenFileName(QWidget* parent, const QString& filter,
                                    const QString& defaultSuffix) {
    QString path;
    if (TakeQueued(filter, &path)) return path;
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString FileDialog::GetSaveFileName(QWidget* parent, const QString& filter,
                                    const QString& defaultSuffix, const QString& suggestedPath,
                                    Browsing browsing) {
    QString path;
    if (TakeQueued(filter, &path)) return path;
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, browsing == Browsing::NoChanges);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!suggestedPath.isEmpty()) {
        const QFileInfo suggested(suggestedPath);
        dialog.setDirectory(suggested.absolutePath());
        dialog.selectFile(suggested.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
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
