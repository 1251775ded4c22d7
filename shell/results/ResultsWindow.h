#pragma once

#include <QFutureWatcher>
#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "assessment/SpoolDelivery.h"
#include "results/ResultAnalysis.h"
#include "results/ResultEvent.h"
#include "results/ResultRowStore.h"
#include "results/ResultSelection.h"
#include "results/ResultsSource.h"
#include "shell/results/SummaryReport.h"

class QChartView;
class QComboBox;
class QScrollArea;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace ardo {

class ResultsFilterModel;
class ResultsLoader;
class ResultsTableModel;
class ServerUploader;

// The teacher's view of the results: of one results file, of every results file under the
// test folders, or of the results server. A table of the finished results, sortable by
// every column and filtered by test, dates and name, with each result in full on a double
// click; the summary of what the table shows with its charts (printed, or saved as PDF or
// PNG); the item analysis per test; who is writing a test now. While the window is open
// it reads its source again every few seconds, off the GUI thread, so a slow share or
// server never freezes it. Its status line also says when results wait because the results
// server could not take them.
class ResultsWindow : public QMainWindow {
    Q_OBJECT

public:
    // testFolders: the program's test folders. uploader: the spool's courier, whose
    // server (none when the settings name none) is also the one results are read from.
    ResultsWindow(std::vector<std::string> testFolders, ServerUploader& uploader,
                  QWidget* parent = nullptr);
    ~ResultsWindow() override;

    // Reads from this source from now on; the first read starts at once.
    void SetSource(const ResultsSource& source);
    const ResultsSource& Source() const;
    // Reads the source again, unless a read is under way.
    void Refresh();
    bool IsLoading() const;
    void SetRefreshInterval(int milliseconds);

    bool WriteCsv(const QString& path, QString& error) const;
    bool WriteXlsx(const QString& path, QString& error) const;
    bool WriteSummaryPdf(const QString& path) const;
    bool WriteSummaryPng(const QString& path) const;

    QTableView* Table() const { return m_table; }
    ResultsFilterModel* Shown() const { return m_shown; }
    QTabWidget* Tabs() const { return m_tabs; }
    QWidget* SummaryPage() const { return m_summaryPage; }
    QTreeWidget* Analysis() const { return m_analysis; }
    QTableWidget* InProgressTable() const { return m_inProgress; }
    QComboBox* TestFilter() const { return m_testFilter; }
    QDateEdit* FromDate() const { return m_fromDate; }
    QDateEdit* ToDate() const { return m_toDate; }
    QLineEdit* NameFilter() const { return m_nameFilter; }
    QComboBox* AttemptsFilter() const { return m_attemptsFilter; }
    QLabel* Status() const { return m_status; }

public slots:
    void OpenFile();
    void OpenTestFolders();
    void OpenServer();
    void ExportXlsx();
    void ExportCsv();
    void PrintSummary();
    void SaveSummaryPdf();
    void SaveSummaryPng();
    void SendSpooled();
    // The chosen test's results scored again, old beside new, recorded on request.
    void RegradeScores();
    void ShowDetails(const QModelIndex& index);

signals:
    // A read of the source has been shown.
    void Loaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateActions();
    QWidget* CreateResultsPage();
    QWidget* CreateSummaryPage();
    QWidget* CreateAnalysisPage();
    QWidget* CreateInProgressPage();
    void ShowEvents();
    void OnLoaded();
    void RebuildTestFilter();
    // The filters' selection set, and the summary and item analysis of what it shows.
    void ApplyFilters();
    ResultSelection CurrentSelection() const;
    // The summary and the item analysis of what the table shows, analysed once for both.
    struct Analysed {
        int shown = 0;  // results
        std::vector<TestAnalysis> tests;
        // Each test's results in ten bands of percentage, by the test's key.
        std::map<std::string, std::array<int, 10>> bins;
        int asked = 0;  // which analysis asked for (m_analysisAsked)
    };
    static Analysed Analyse(const ResultRowStore& rows, const std::vector<std::uint32_t>& shown,
                            const std::map<std::string, std::map<int, int>>& answerCounts);
    // At once, or off the window's thread with the result shown when it comes (OnAnalysed).
    void UpdateSummaryAndAnalysis();
    void AnalyseShownSoon();
    void OnAnalysed();
    void ShowAnalysed(const Analysed& analysed);
    void UpdateSummary(int shown, const std::vector<TestAnalysis>& tests,
                       const std::map<std::string, std::array<int, 10>>& bins);
    void UpdateAnalysis(const std::vector<TestAnalysis>& tests);
    // One test's part of the summary: its figures, its marks in the test's order, its charts.
    QWidget* TestSummary(const TestAnalysis& test, const std::array<int, 10>& bins) const;
    // The parts of the last summary, made once the summary is shown (or saved): a window
    // that shows its table lays out no charts that nobody sees, each time its rows change.
    void ShowSummaryParts() const;
    // A double click on an encoded test's line of the analysis asks for its password.
    void UnlockAnalysis(QTreeWidgetItem* item);
    void UpdateInProgress();
    void UpdateStatus();
    // A hand-over of the spool finished: the status line tells of a server that did not
    // take the results, and the teacher who asked for it is told what went where.
    void OnSpoolHandedOn(const SpoolDelivery::HandOver& report);
    QString SourceText() const;
    // The summary with its charts and the item analysis, as printed and saved as PDF.
    SummaryReport Report() const;

    std::vector<std::string> m_testFolders;
    ServerUploader& m_uploader;
    bool m_sendAsked = false;  // the teacher asked to hand on what the spool keeps
    ResultsLoader* m_loader = nullptr;
    QFutureWatcher<Analysed>* m_analysing = nullptr;
    int m_analysisAsked = 0;         // analyses asked for, the last one shown
    bool m_analysisPending = false;  // one under way off the window's thread
    bool m_loadedPending = false;    // a read waits for it to count as shown

    ResultsTableModel* m_results = nullptr;
    ResultsFilterModel* m_shown = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableView* m_table = nullptr;
    QComboBox* m_testFilter = nullptr;
    QDateEdit* m_fromDate = nullptr;
    QDateEdit* m_toDate = nullptr;
    QLineEdit* m_nameFilter = nullptr;
    QComboBox* m_attemptsFilter = nullptr;
    QWidget* m_summaryPage = nullptr;
    QLabel* m_summaryText = nullptr;
    QScrollArea* m_summaryTests = nullptr;
    // What the summary's parts are made of, until they are made.
    struct SummaryParts {
        std::vector<TestAnalysis> tests;
        std::map<std::string, std::array<int, 10>> bins;
        bool pending = false;
    };
    mutable SummaryParts m_summaryParts;
    QTreeWidget* m_analysis = nullptr;
    QTableWidget* m_inProgress = nullptr;
    QLabel* m_inProgressNote = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace ardo
