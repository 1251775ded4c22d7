#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ardo {

// The file-open and file-save dialogs. Tests queue the answers in advance (a path, or an
// empty string for Cancel); while answers are queued no dialog is shown.
//
// A dialog opens where its kind of file lives, never in the folder the program made its
// current one (its data folder, which nobody may write): tests and results in the test
// folder, everything else in the documents folder; and each kind again in the folder
// last chosen for it during this run.
class FileDialog {
public:
    // What a dialog lets the user do to the folders it shows beyond choosing a file.
    enum class Browsing {
        Full,       // make folders, rename and delete files from its menu
        NoChanges,  // nothing: a dialog open to test-takers changes no file of the class
    };
    // Where a dialog opens the first time.
    enum class Place {
        Documents,  // the user's documents folder (the home folder without one)
        Tests,      // the program's first test folder (the documents folder without one)
    };

    // The filter of test files, as every dialog of the program offers it.
    static QString TestFileFilter();

    // A file that must exist; empty when the user cancels.
    static QString GetOpenFileName(QWidget* parent, const QString& filter,
                                   const QString& defaultSuffix, Place place = Place::Documents);
    // A file to write, with a prompt before an existing one is overwritten; empty when the
    // user cancels. The dialog opens in the place's folder with suggestedName filled in.
    static QString GetSaveFileName(QWidget* parent, const QString& filter,
                                   const QString& defaultSuffix,
                                   const QString& suggestedName = QString(),
                                   Browsing browsing = Browsing::Full,
                                   Place place = Place::Documents);

    // The folder Place::Tests stands for; the documents folder while none is set.
    static void SetTestFolder(const QString& folder);
    // The folder the next dialog of the place opens in.
    static QString FolderOf(Place place);
    // The user's documents folder, or the home folder when the desktop names none.
    static QString DocumentsFolder();
    // Forgets the folders chosen so far.
    static void ForgetChosenFolders();

    // The next dialog returns this path without being shown.
    static void QueueAnswer(const QString& path);
    static void ClearAnswers();
    static int QueuedAnswerCount();
    // The filters of the dialogs asked for so far (shown or answered from the queue).
    static QStringList AskedFilters();
};

}  // namespace ardo
