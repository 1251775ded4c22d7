#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ardo {

// The file-open and file-save dialogs. Tests queue the answers in advance (a path, or an
// empty string for Cancel); while answers are queued no dialog is shown.
class FileDialog {
public:
    // What a dialog lets the user do to the folders it shows beyond choosing a file.
    enum class Browsing {
        Full,       // make folders, rename and delete files from its menu
        NoChanges,  // nothing: a dialog open to test-takers changes no file of the class
    };

    // The filter of test files, as every dialog of the program offers it.
    static QString TestFileFilter();

    // A file that must exist; empty when the user cancels.
    static QString GetOpenFileName(QWidget* parent, const QString& filter,
                                   const QString& defaultSuffix);
    // A file to write, with a prompt before an existing one is overwritten; empty when the
    // user cancels. The dialog opens in the folder of suggestedPath with its name filled in.
    static QString GetSaveFileName(QWidget* parent, const QString& filter,
                                   const QString& defaultSuffix,
                                   const QString& suggestedPath = QString(),
                                   Browsing browsing = Browsing::Full);

    // The next dialog returns this path without being shown.
    static void QueueAnswer(const QString& path);
    static void ClearAnswers();
    static int QueuedAnswerCount();
    // The filters of the dialogs asked for so far (shown or answered from the queue).
    static QStringList AskedFilters();
};

}  // namespace ardo
