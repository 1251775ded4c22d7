#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "assessment/Regrading.h"
#include "results/ResultsSource.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace ardo {

class EncodedTestLocks;
class ServerUploader;

// "Пересчитать баллы": a test's latest results scored again against the test as it stands
// now, the old and the new points and marks side by side, nothing written until
// "Записать". Then each result that changes gets a new one naming it (the old ones stay):
// in the results file the window reads, or beside the test's journal when the window reads
// the test folders, and on the results server when there is one.
class RegradeDialog : public QDialog {
    Q_OBJECT

public:
    // Where the new results go.
    struct Target {
        std::string resultsFile;  // empty: no results file
        bool toServer = false;
        std::string spoolFolder;  // the spool they go through
    };

    RegradeDialog(const QString& testTitle, std::vector<Regrading::Line> lines, Target target,
                  QWidget* parent = nullptr);

    // Asks which test file to regrade the window's chosen test by (test: its title and
    // file name, as the test list gives them), its password when it is encoded, and shows
    // the dialog. Returns how many new results were recorded; the teacher is told why
    // when the dialog cannot be shown.
    static int Run(QWidget* parent, const QStringList& test, const std::vector<ResultEvent>& events,
                   const ResultsSource& source, const ServerUploader& uploader,
                   EncodedTestLocks& locks);

    QTableWidget* Table() const { return m_table; }
    QPushButton* WriteButton() const { return m_write; }
    QLabel* Note() const { return m_note; }
    int Recorded() const { return m_recorded; }

private:
    void Write();

    std::vector<Regrading::Line> m_lines;
    Target m_target;
    QTableWidget* m_table = nullptr;
    QPushButton* m_write = nullptr;
    QLabel* m_note = nullptr;
    int m_recorded = 0;
};

}  // namespace ardo
