#include "shell/results/ResultsWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtConcurrent/QtConcurrentRun>

#include <malloc.h>
#include <algorithm>
#include <filesystem>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "results/CsvExport.h"
#include "results/InProgress.h"
#include "results/ResultAnalysis.h"
#include "results/ResultSelection.h"
#include "results/ResultServer.h"
#include "results/ResultTestList.h"
#include "results/ResultsFile.h"
#include "results/XlsxExport.h"
#include "shell/common/FileDialog.h"
#include "shell/common/FileProblem.h"
#include "shell/common/MessageBox.h"
#include "shell/results/AnalysisText.h"
#include "shell/results/RegradeDialog.h"
#include "shell/results/ResultDetailsDialog.h"
#include "shell/results/ResultsCharts.h"
#include "shell/results/ResultsFilterModel.h"
#include "shell/results/ResultsLoader.h"
#include "shell/results/ResultsTableModel.h"
#include "shell/results/ServerUploader.h"
#include "shell/results/SummaryReport.h"

namespace ardo {

namespace {

// About how long a question's text is in the item analysis, before it is shortened.
constexpr int kShortQuestion = 60;
// The first day the date filters offer; that date itself stands for "any".
const QDate kAnyDate(2000, 1, 1);

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString Escaped(const std::string& utf8) {
    return Text(utf8).toHtmlEscaped();
}

}  // namespace

ResultsWindow::ResultsWindow(std::vector<std::string> testFolders, ServerUploader& uploader,
                             QWidget* parent)
    : QMainWindow(parent), m_testFolders(std::move(testFolders)), m_uploader(uploader) {
    setObjectName(QStringLiteral("resultsWindow"));
    setWindowTitle(QStringLiteral("Результаты"));
    m_results = new ResultsTableModel(this);
    m_shown = new ResultsFilterModel(m_results, this);
    m_loader = new ResultsLoader(this);
    m_analysing = new QFutureWatcher<Analysed>(this);
    connect(m_analysing, &QFutureWatcher<Analysed>::finished, this, &ResultsWindow::OnAnalysed);
    connect(m_loader, &ResultsLoader::EventsChanged, this, &ResultsWindow::ShowEvents);
    connect(m_loader, &ResultsLoader::Loaded, this, &ResultsWindow::OnLoaded);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(CreateResultsPage(), QStringLiteral("Результаты"));
    m_tabs->addTab(CreateSummaryPage(), QStringLiteral("Сводка"));
    m_tabs->addTab(CreateAnalysisPage(), QStringLiteral("Анализ вопросов"));
    m_tabs->addTab(CreateInProgressPage(), QStringLiteral("Проходят сейчас"));
    setCentralWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_tabs->currentWidget() == m_summaryPage) ShowSummaryParts();
    });
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    statusBar()->addWidget(m_status, 1);
    CreateActions();
    resize(1000, 680);
    connect(&m_uploader, &ServerUploader::Pushed, this, &ResultsWindow::OnSpoolHandedOn);

    ResultsSource source;
    source.kind = ResultsSource::Kind::TestFolders;
    source.folders = m_testFolders;
    SetSource(source);
}

ResultsWindow::~ResultsWindow() {
    m_analysing->waitForFinished();
}

void ResultsWindow::CreateActions() {
    auto add = [this](QMenu* menu, const QString& text, const char* name, auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu* source = menuBar()->addMenu(QStringLiteral("&Источник"));
    add(source, QStringLiteral("Открыть &файл результатов…"), "actionOpenResults",
        &ResultsWindow::OpenFile);
    add(source, QStringLiteral("Все файлы результатов в &папках тестов"), "actionTestFolders",
        &ResultsWindow::OpenTestFolders);
    add(source, QStringLiteral("&Сервер результатов"), "actionServer", &ResultsWindow::OpenServer)
        ->setEnabled(m_uploader.HasServer());
    source->addSeparator();
    add(source, QStringLiteral("&Обновить"), "actionRefresh", &ResultsWindow::Refresh)
        ->setShortcut(QKeySequence::Refresh);
    add(source, QStringLiteral("Передать &отложенные результаты"), "actionSendSpooled",
        &ResultsWindow::SendSpooled);
    source->addSeparator();
    add(source, QStringLiteral("&Закрыть"), "actionClose", &QWidget::close);

    QMenu* results = menuBar()->addMenu(QStringLiteral("&Результаты"));
    add(results, QStringLiteral("Пересчитать &баллы…"), "actionRegrade",
        &ResultsWindow::RegradeScores);

    QMenu* exports = menuBar()->addMenu(QStringLiteral("&Экспорт"));
    add(exports, QStringLiteral("В &XLSX…"), "actionExportXlsx", &ResultsWindow::ExportXlsx);
    add(exports, QStringLiteral("В &CSV…"), "actionExportCsv", &ResultsWindow::ExportCsv);

    QMenu* summary = menuBar()->addMenu(QStringLiteral("&Сводка"));
    add(summary, QStringLiteral("&Печать…"), "actionPrintSummary", &ResultsWindow::PrintSummary);
    add(summary, QStringLiteral("Сохранить как P&DF…"), "actionSummaryPdf",
        &ResultsWindow::SaveSummaryPdf);
    add(summary, QStringLiteral("Сохранить как P&NG…"), "actionSummaryPng",
        &ResultsWindow::SaveSummaryPng);
}

QWidget* ResultsWindow::CreateResultsPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* filters = new QHBoxLayout;
    m_testFilter = new QComboBox;
    m_testFilter->setObjectName(QStringLiteral("testFilter"));
    m_testFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_fromDate = new QDateEdit;
    m_toDate = new QDateEdit;
    for (QDateEdit* edit : {m_fromDate, m_toDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setMinimumDate(kAnyDate);
        edit->setSpecialValueText(QStringLiteral("любой день"));
        edit->setDate(kAnyDate);
        connect(edit, &QDateEdit::dateChanged, this, &ResultsWindow::ApplyFilters);
    }
    m_fromDate->setObjectName(QStringLiteral("fromDate"));
    m_toDate->setObjectName(QStringLiteral("toDate"));
    m_nameFilter = new QLineEdit;
    m_nameFilter->setObjectName(QStringLiteral("nameFilter"));
    m_nameFilter->setPlaceholderText(QStringLiteral("Часть имени"));
    m_nameFilter->setClearButtonEnabled(true);
    filters->addWidget(new QLabel(QStringLiteral("Тест:")));
    filters->addWidget(m_testFilter, 1);
    filters->addWidget(new QLabel(QStringLiteral("с")));
    filters->addWidget(m_fromDate);
    filters->addWidget(new QLabel(QStringLiteral("по")));
    filters->addWidget(m_toDate);
    filters->addWidget(new QLabel(QStringLiteral("Имя:")));
    filters->addWidget(m_nameFilter, 1);
    // Of a pupil's several attempts at a test: all, the best, the first or the last.
    m_attemptsFilter = new QComboBox;
    m_attemptsFilter->setObjectName(QStringLiteral("attemptsFilter"));
    m_attemptsFilter->addItem(QStringLiteral("все"),
                              static_cast<int>(ResultSelection::Attempts::All));
    m_attemptsFilter->addItem(QStringLiteral("лучшая"),
                              static_cast<int>(ResultSelection::Attempts::Best));
    m_attemptsFilter->addItem(QStringLiteral("первая"),
                              static_cast<int>(ResultSelection::Attempts::First));
    m_attemptsFilter->addItem(QStringLiteral("последняя"),
                              static_cast<int>(ResultSelection::Attempts::Last));
    m_attemptsFilter->setToolTip(QStringLiteral(
        "Какие попытки каждого тестируемого показать: все, лучшую, первую или последнюю"));
    filters->addWidget(new QLabel(QStringLiteral("Попытки:")));
    filters->addWidget(m_attemptsFilter);
    connect(m_attemptsFilter, &QComboBox::currentIndexChanged, this, &ResultsWindow::ApplyFilters);
    layout->addLayout(filters);
    connect(m_testFilter, &QComboBox::currentIndexChanged, this, &ResultsWindow::ApplyFilters);
    connect(m_nameFilter, &QLineEdit::textChanged, this, &ResultsWindow::ApplyFilters);

    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("resultsTable"));
    m_table->setModel(m_shown);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(ResultsTableModel::kTime, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The widths are taken from the rows in view and a few hundred others, not from every
    // row of a long file.
    m_table->horizontalHeader()->setResizeContentsPrecision(300);
    m_table->horizontalHeader()->setStretchLastSection(true);
    connect(m_table, &QTableView::doubleClicked, this, &ResultsWindow::ShowDetails);
    layout->addWidget(m_table);
    return page;
}

QWidget* ResultsWindow::CreateSummaryPage() {
    m_summaryPage = new QWidget;
    m_summaryPage->setObjectName(QStringLiteral("summaryPage"));
    m_summaryPage->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(m_summaryPage);
    m_summaryText = new QLabel;
    m_summaryText->setObjectName(QStringLiteral("summaryText"));
    m_summaryText->setTextFormat(Qt::RichText);
    m_summaryText->setWordWrap(true);
    layout->addWidget(m_summaryText);
    // A part per test, each with its own charts: the marks of different tests are not
    // put into one chart.
    m_summaryTests = new QScrollArea;
    m_summaryTests->setObjectName(QStringLiteral("summaryTests"));
    m_summaryTests->setWidgetResizable(true);
    m_summaryTests->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_summaryTests, 1);
    return m_summaryPage;
}

QWidget* ResultsWindow::CreateAnalysisPage() {
    m_analysis = new QTreeWidget;
    m_analysis->setObjectName(QStringLiteral("itemAnalysis"));
    m_analysis->setHeaderLabels(
        {QStringLiteral("Вопрос"), QStringLiteral("Задан"), QStringLiteral("Верно (трудность)"),
         QStringLiteral("Лёгкость, %"), QStringLiteral("Ст. откл., %"),
         QStringLiteral("Индекс различения, %"), QStringLiteral("Эффективность, %"),
         QStringLiteral("Различение 27 %"), QStringLiteral("Доли ответов"),
         QStringLiteral("Замечание")});
    m_analysis->headerItem()->setToolTip(
        3, QStringLiteral("Средняя доля баллов за вопрос у тех, кому он задан"));
    m_analysis->headerItem()->setToolTip(
        5, QStringLiteral("Корреляция баллов за вопрос с результатом по остальным вопросам"));
    m_analysis->headerItem()->setToolTip(
        6, QStringLiteral("Индекс различения против наибольшего возможного при этих баллах"));
    m_analysis->headerItem()->setToolTip(
        7, QStringLiteral("Доля верных в верхних 27 % класса минус доля в нижних 27 %"));
    m_analysis->setAlternatingRowColors(true);
    m_analysis->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(m_analysis, &QTreeWidget::itemDoubleClicked, this, &ResultsWindow::UnlockAnalysis);
    return m_analysis;
}

QWidget* ResultsWindow::CreateInProgressPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_inProgressNote = new QLabel;
    layout->addWidget(m_inProgressNote);
    m_inProgress = new QTableWidget(0, 4);
    m_inProgress->setObjectName(QStringLiteral("inProgress"));
    m_inProgress->setHorizontalHeaderLabels({QStringLiteral("Тестируемый"), QStringLiteral("Тест"),
                                             QStringLiteral("Компьютер"), QStringLiteral("Начал")});
    m_inProgress->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_inProgress->verticalHeader()->hide();
    m_inProgress->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_inProgress);
    return page;
}

void ResultsWindow::SetSource(const ResultsSource& source) {
    m_loader->SetSource(source);
    UpdateInProgress();
    m_status->setText(QStringLiteral("Читаются результаты: ") + SourceText() + QStringLiteral("…"));
}

const ResultsSource& ResultsWindow::Source() const {
    return m_loader->Source();
}

void ResultsWindow::SetRefreshInterval(int milliseconds) {
    m_loader->SetRefreshInterval(milliseconds);
}

bool ResultsWindow::IsLoading() const {
    return m_loader->IsLoading();
}

void ResultsWindow::Refresh() {
    m_loader->Refresh();
}

void ResultsWindow::ShowEvents() {
    // The list of tests is made from the new rows before they are chosen by it.
    RebuildTestFilter();
    m_shown->SetRows(m_loader->AllEvents(), CurrentSelection());
    UpdateStatus();
    // The table is drawn while the summary and the item analysis of its rows are worked
    // out off the window's thread; the read counts as shown once they are in place.
    AnalyseShownSoon();
}

void ResultsWindow::OnLoaded() {
    UpdateInProgress();
    UpdateStatus();
    // A read that changed the rows is shown once their analysis is.
    if (m_analysisPending) {
        m_loadedPending = true;
    } else {
        emit Loaded();
    }
}

void ResultsWindow::UpdateStatus() {
    QString status = SourceText();
    if (Source().kind == ResultsSource::Kind::TestFolders) {
        status += QStringLiteral(" (файлов: %1)").arg(m_loader->FileCount());
    }
    status += QStringLiteral(" — показано результатов: %1 из %2")
                  .arg(m_shown->rowCount())
                  .arg(m_results->rowCount());
    const std::vector<std::string>& unread = m_loader->Problems();
    if (!unread.empty()) {
        status += QStringLiteral(". Не прочитано: ") + Text(unread.front());
        if (unread.size() > 1) status += QStringLiteral(" (и ещё %1)").arg(unread.size() - 1);
    }
    // A server that could not take the results is told whatever the window shows.
    if (const std::string push = m_uploader.LastReport().ServerProblem(); !push.empty()) {
        status += QStringLiteral(". ") + Text(push);
    }
    m_status->setText(status);
    QStringList problems;
    for (const std::string& problem : unread) problems << Text(problem);
    m_status->setToolTip(problems.join('\n'));
}

QString ResultsWindow::SourceText() const {
    // The status line names the server's host for the teacher who set it; the report
    // handed on does not.
    const ResultsSource& source = Source();
    if (source.kind == ResultsSource::Kind::Server) {
        return QStringLiteral("сервер ") + Text(RedactConnectionString(source.server));
    }
    return SummaryReport::SourceWords(source);
}

void ResultsWindow::RebuildTestFilter() {
    const QVariant current = m_testFilter->currentData();
    QSignalBlocker blocker(m_testFilter);
    m_testFilter->clear();
    m_testFilter->addItem(QStringLiteral("Все тесты"), QStringList());
    std::vector<ResultTest> tests = ResultTestList::Of(*m_loader->AllEvents());
    std::sort(tests.begin(), tests.end(), [](const ResultTest& a, const ResultTest& b) {
        return QString::localeAwareCompare(Text(a.title), Text(b.title)) < 0;
    });
    for (const ResultTest& test : tests) {
        QString shown = Text(test.title);
        if (test.titleShared) shown += QStringLiteral(" (") + Text(test.fileName) + ')';
        m_testFilter->addItem(shown, QStringList{Text(test.title), Text(test.fileName)});
    }
    m_testFilter->setCurrentIndex(std::max(0, m_testFilter->findData(current)));
}

void ResultsWindow::ApplyFilters() {
    m_shown->SetSelection(CurrentSelection());
    UpdateStatus();
    // A filter the teacher changed shows its summary and item analysis at once.
    UpdateSummaryAndAnalysis();
}

ResultSelection ResultsWindow::CurrentSelection() const {
    ResultSelection selection;
    // A test of the list: its title and its file's name.
    const QStringList test = m_testFilter->currentData().toStringList();
    if (test.size() == 2) selection.SetTest(test[0].toStdString(), test[1].toStdString());
    const auto day = [](const QDateEdit* edit) {
        return edit->date() == kAnyDate
                   ? std::string()
                   : edit->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    };
    selection.SetDays(day(m_fromDate), day(m_toDate));
    selection.SetName(m_nameFilter->text().toStdString());
    selection.SetAttempts(
        static_cast<ResultSelection::Attempts>(m_attemptsFilter->currentData().toInt()));
    return selection;
}

void ResultsWindow::UpdateSummaryAndAnalysis() {
    ++m_analysisAsked;  // an analysis under way is of what was shown before
    ShowAnalysed(Analyse(*m_results->Store(), m_shown->ShownRows(), m_loader->AnswerCounts()));
}

void ResultsWindow::AnalyseShownSoon() {
    const int asked = ++m_analysisAsked;
    m_analysisPending = true;
    m_analysing->setFuture(
        QtConcurrent::run([rows = m_results->Store(), shown = m_shown->ShownRows(),
                           answerCounts = m_loader->AnswerCounts(), asked] {
            Analysed analysed = Analyse(*rows, shown, answerCounts);
            analysed.asked = asked;
            malloc_trim(0);  // the tallies are given back to the system, not kept idle
            return analysed;
        }));
}

void ResultsWindow::OnAnalysed() {
    m_analysisPending = false;
    const Analysed analysed = m_analysing->result();
    if (analysed.asked == m_analysisAsked) ShowAnalysed(analysed);
    if (m_loadedPending) {
        m_loadedPending = false;
        emit Loaded();
    }
}

ResultsWindow::Analysed ResultsWindow::Analyse(
    const ResultRowStore& rows, const std::vector<std::uint32_t>& shown,
    const std::map<std::string, std::map<int, int>>& answerCounts) {
    Analysed analysed;
    analysed.shown = static_cast<int>(shown.size());
    // The rows shown by their tests, the tests in the order they first appear (as the
    // analysis orders them), each test's rows in the order shown; rows of one title and
    // file are of one test, which the same key may also name under another path.
    struct TestRows {
        std::vector<std::uint32_t> rows;
        std::array<int, 10> bins{};  // the rows by their percentage, for the test's chart
    };
    std::vector<TestRows> groups;
    {
        std::unordered_map<std::uint64_t, std::size_t> groupOfPair;
        std::unordered_map<std::string, std::size_t> groupOfKey;
        ResultEvent test;
        for (const std::uint32_t at : shown) {
            const auto [pair, newPair] = groupOfPair.try_emplace(rows.TestPairAt(at), 0);
            if (newPair) {
                test.testTitle = rows.TestTitleAt(at);
                test.testFile = rows.TestFileAt(at);
                const auto [key, newKey] =
                    groupOfKey.try_emplace(ResultAnalysis::TestKey(test), groups.size());
                if (newKey) groups.emplace_back();
                pair->second = key->second;
            }
            TestRows& group = groups[pair->second];
            group.rows.push_back(at);
            ++group.bins[ResultsCharts::PercentBin(rows.PercentAt(at))];
        }
    }
    // Tests share nothing in their analysis: each is analysed on its own, its rows read
    // in place, so that only one test's tallies are held at a time.
    std::vector<QuestionView> questions;
    // How many rows ahead a test's rows are asked for, scattered as they are among the rows
    // of other tests: about as many as are on their way from memory while one is added.
    constexpr std::size_t kRowsAhead = 12;
    for (const TestRows& group : groups) {
        ResultAnalysis analysis;
        for (std::size_t i = 0; i < group.rows.size(); ++i) {
            if (i + kRowsAhead < group.rows.size()) rows.Prefetch(group.rows[i + kRowsAhead]);
            const std::uint32_t at = group.rows[i];
            rows.ReadQuestions(at, questions);
            analysis.AddViews(rows.TestTitleAt(at), rows.TestFileAt(at), rows.PercentAt(at),
                              rows.MarkAt(at), questions);
        }
        for (TestAnalysis& test : analysis.Tests(answerCounts)) {
            analysed.bins[test.key] = group.bins;
            analysed.tests.push_back(std::move(test));
        }
    }
    return analysed;
}

void ResultsWindow::ShowAnalysed(const Analysed& analysed) {
    UpdateSummary(analysed.shown, analysed.tests, analysed.bins);
    UpdateAnalysis(analysed.tests);
}

void ResultsWindow::UpdateSummary(int shown, const std::vector<TestAnalysis>& tests,
                                  const std::map<std::string, std::array<int, 10>>& bins) {
    QString text = QStringLiteral("<b>%1</b><br>").arg(m_testFilter->currentText().toHtmlEscaped());
    text += QStringLiteral("Прошли тест: <b>%1</b>").arg(shown);
    if (tests.size() > 1) text += QStringLiteral("; тестов: <b>%1</b>").arg(tests.size());
    m_summaryText->setText(text);
    m_summaryParts = {tests, bins, true};
    if (m_tabs->currentWidget() == m_summaryPage) ShowSummaryParts();
}

void ResultsWindow::ShowSummaryParts() const {
    if (!m_summaryParts.pending) return;
    m_summaryParts.pending = false;
    auto* parts = new QWidget;
    auto* column = new QVBoxLayout(parts);
    for (const TestAnalysis& test : m_summaryParts.tests) {
        const auto found = m_summaryParts.bins.find(test.key);
        column->addWidget(TestSummary(
            test, found != m_summaryParts.bins.end() ? found->second : std::array<int, 10>{}));
    }
    column->addStretch(1);
    m_summaryTests->setWidget(parts);  // the parts shown before go
}

QWidget* ResultsWindow::TestSummary(const TestAnalysis& test,
                                    const std::array<int, 10>& bins) const {
    ResultSummary summary = test.summary;
    ResultAnalysis::PutMarksInOrder(summary.marks, m_loader->MarksOf(test.testFile));
    QString text = QStringLiteral("<b>%1</b><br>Прошли тест: <b>%2</b>")
                       .arg(Escaped(test.testTitle))
                       .arg(summary.count);
    if (summary.count > 0) {
        text += QStringLiteral("; средний процент: <b>%1</b>; медиана: <b>%2</b>")
                    .arg(AnalysisText::Percent(summary.meanPercent),
                         AnalysisText::Percent(summary.medianPercent));
        QStringList marks;
        for (const auto& [mark, count] : summary.marks) {
            marks << QStringLiteral("%1 — %2").arg(Escaped(mark)).arg(count);
        }
        text += QStringLiteral("<br>Оценки: ") + marks.join(QStringLiteral(", "));
        text += QStringLiteral("<br>") + AnalysisText::TestFigures(summary.statistics);
    }
    auto* part = new QWidget;
    auto* layout = new QVBoxLayout(part);
    auto* heading = new QLabel(text);
    heading->setObjectName(QStringLiteral("testSummary"));
    heading->setTextFormat(Qt::RichText);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* charts = new QHBoxLayout;
    auto* percent = new QChartView(ResultsCharts::PercentHistogram(bins));
    percent->setObjectName(QStringLiteral("percentChart"));
    auto* marks = new QChartView(ResultsCharts::MarksChart(summary));
    marks->setObjectName(QStringLiteral("marksChart"));
    for (QChartView* view : {percent, marks}) {
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumSize(360, 280);
        charts->addWidget(view);
    }
    layout->addLayout(charts);
    return part;
}

void ResultsWindow::UpdateAnalysis(const std::vector<TestAnalysis>& tests) {
    m_analysis->clear();
    const QColor flagged(0xFF, 0xF0, 0xC0);
    for (const TestAnalysis& test : tests) {
        auto* top = new QTreeWidgetItem(m_analysis);
        top->setText(0, QStringLiteral("%1 — результатов: %2")
                            .arg(Text(test.testTitle))
                            .arg(test.summary.count));
        top->setFirstColumnSpanned(true);
        if (m_loader->Locks().IsLocked(test.testFile)) {
            auto* locked = new QTreeWidgetItem(top);
            locked->setText(0, QStringLiteral("Тест зашифрован: анализ вопросов покажется после "
                                              "его пароля. Дважды щёлкните здесь."));
            locked->setData(0, Qt::UserRole, QByteArray::fromStdString(test.testFile));
            locked->setFirstColumnSpanned(true);
            continue;
        }
        const std::vector<TestQuestion>& known = m_loader->QuestionsOf(test.testFile);
        for (const QuestionAnalysis& question : test.questions) {
            auto* item = new QTreeWidgetItem(top);
            const QStringList remarks = AnalysisText::Remarks(question);
            // The question by its number in the test and its text, shortened; whole on
            // hover, as are its answers.
            const TestQuestion* asked =
                question.number >= 1 && question.number <= static_cast<int>(known.size())
                    ? &known[static_cast<std::size_t>(question.number - 1)]
                    : nullptr;
            const std::vector<std::string> none;
            const std::vector<std::string>& answers = asked ? asked->answers : none;
            item->setText(0, QString::number(question.number));
            if (asked && !asked->text.empty()) {
                item->setText(0,
                              QStringLiteral("%1. %2")
                                  .arg(question.number)
                                  .arg(AnalysisText::Shortened(Text(asked->text), kShortQuestion)));
                item->setToolTip(0, Text(asked->text));
            }
            item->setText(1, QString::number(question.asked));
            item->setText(2, AnalysisText::Share(question.difficulty));
            item->setText(3, AnalysisText::Figure(question.statistics.facility));
            item->setText(4, AnalysisText::Figure(question.statistics.standardDeviation));
            item->setText(5, AnalysisText::Figure(question.statistics.discriminationIndex));
            item->setText(6, AnalysisText::Figure(question.statistics.discriminativeEfficiency));
            item->setText(7, AnalysisText::Discrimination(question.discrimination));
            item->setText(8, AnalysisText::AnswerShares(question, answers));
            item->setToolTip(8, AnalysisText::AnswerSharesInFull(question, answers));
            item->setText(9, AnalysisText::RemarkText(question, answers));
            if (!remarks.isEmpty()) {
                item->setText(0, QStringLiteral("⚠ ") + item->text(0));
                for (int column = 0; column < m_analysis->columnCount(); ++column) {
                    item->setBackground(column, flagged);
                }
            }
        }
    }
    m_analysis->expandAll();
}

void ResultsWindow::UnlockAnalysis(QTreeWidgetItem* item) {
    const std::string file = item->data(0, Qt::UserRole).toByteArray().toStdString();
    if (!file.empty() && m_loader->Unlock(file, this)) UpdateSummaryAndAnalysis();
}

void ResultsWindow::UpdateInProgress() {
    const std::vector<ResultEvent> writing =
        InProgress::Find(*m_loader->AllEvents(), std::time(nullptr));
    m_inProgress->setRowCount(static_cast<int>(writing.size()));
    for (std::size_t i = 0; i < writing.size(); ++i) {
        const ResultEvent& event = writing[i];
        const int row = static_cast<int>(i);
        m_inProgress->setItem(row, 0, new QTableWidgetItem(Text(event.name)));
        m_inProgress->setItem(row, 1, new QTableWidgetItem(Text(event.testTitle)));
        m_inProgress->setItem(row, 2, new QTableWidgetItem(Text(event.computer)));
        m_inProgress->setItem(row, 3,
                              new QTableWidgetItem(ResultsTableModel::EventTime(event).toString(
                                  QStringLiteral("dd.MM.yyyy HH:mm"))));
    }
    m_inProgress->resizeColumnsToContents();
    m_inProgressNote->setText(
        QStringLiteral("Начали тест и ещё не закончили (за последние сутки): %1. Обновлено в %2.")
            .arg(writing.size())
            .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
}

void ResultsWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    m_loader->StartRefreshing();
}

void ResultsWindow::hideEvent(QHideEvent* event) {
    m_loader->StopRefreshing();
    QMainWindow::hideEvent(event);
}

void ResultsWindow::OpenFile() {
    const QString path = FileDialog::GetOpenFileName(
        this, QStringLiteral("Файлы результатов (*.csv);;Все файлы (*)"), QStringLiteral("csv"),
        FileDialog::Place::Tests);
    if (path.isEmpty()) return;
    ResultsSource source;
    source.kind = ResultsSource::Kind::File;
    source.file = QFile::encodeName(path).toStdString();
    SetSource(source);
}

void ResultsWindow::OpenTestFolders() {
    ResultsSource source;
    source.kind = ResultsSource::Kind::TestFolders;
    source.folders = m_testFolders;
    SetSource(source);
}

void ResultsWindow::OpenServer() {
    if (!m_uploader.HasServer()) return;
    ResultsSource source;
    source.kind = ResultsSource::Kind::Server;
    source.server = m_uploader.Server();
    SetSource(source);
}

void ResultsWindow::ShowDetails(const QModelIndex& index) {
    if (!index.isValid()) return;
    ResultEvent event = m_shown->EventAt(index);
    if (!m_loader->Unlock(event.testFile, this)) return;
    m_loader->Locks().OpenAnswers(event);
    UpdateSummaryAndAnalysis();  // its analysis opens now as well
    ResultDetailsDialog dialog(event, m_loader->QuestionsOf(event.testFile), this);
    dialog.exec();
}

bool ResultsWindow::WriteCsv(const QString& path, QString& error) const {
    std::string reason;
    if (CsvExport::WriteEach(QFile::encodeName(path).toStdString(), m_shown->EachShown(), reason)) {
        return true;
    }
    error = Text(reason);
    return false;
}

bool ResultsWindow::WriteXlsx(const QString& path, QString& error) const {
    std::string reason;
    if (XlsxExport::WriteEach(QFile::encodeName(path).toStdString(), m_shown->EachShown(),
                              reason)) {
        return true;
    }
    error = Text(reason);
    return false;
}

void ResultsWindow::ExportXlsx() {
    const QString path =
        FileDialog::GetSaveFileName(this, QStringLiteral("Книга Excel (*.xlsx)"),
                                    QStringLiteral("xlsx"), QStringLiteral("Результаты.xlsx"));
    QString error;
    if (!path.isEmpty() && !WriteXlsx(path, error)) {
        MessageBox::ShowPlain(QStringLiteral("Не удалось сохранить %1: %2").arg(path, error), this);
    }
}

void ResultsWindow::ExportCsv() {
    const QString path =
        FileDialog::GetSaveFileName(this, QStringLiteral("Таблица CSV (*.csv)"),
                                    QStringLiteral("csv"), QStringLiteral("Результаты.csv"));
    QString error;
    if (!path.isEmpty() && !WriteCsv(path, error)) {
        MessageBox::ShowPlain(QStringLiteral("Не удалось сохранить %1: %2").arg(path, error), this);
    }
}

SummaryReport ResultsWindow::Report() const {
    SummaryReport::Content content;
    content.source = SummaryReport::SourceWords(Source());
    content.nameFilter = m_nameFilter->text();
    if (m_fromDate->date() != kAnyDate) content.fromDay = m_fromDate->text();
    if (m_toDate->date() != kAnyDate) content.toDay = m_toDate->text();
    // The report is printed from events: the shown rows are made events for it alone.
    auto shown = std::make_shared<std::vector<ResultEvent>>();
    for (const std::uint32_t at : m_shown->ShownRows())
        shown->push_back(m_results->Rows().EventAt(at));
    for (const ResultEvent& result : *shown) content.shown.push_back(&result);
    content.held = std::move(shown);
    content.answerCounts = m_loader->AnswerCounts();
    for (const ResultEvent* result : content.shown) {
        if (content.questions.count(result->testFile) != 0) continue;
        content.questions[result->testFile] = m_loader->QuestionsOf(result->testFile);
        if (m_loader->Locks().IsLocked(result->testFile)) {
            content.lockedTests.insert(result->testFile);
        }
    }
    return SummaryReport(std::move(content));
}

bool ResultsWindow::WriteSummaryPdf(const QString& path) const {
    return Report().WritePdf(path);
}

bool ResultsWindow::WriteSummaryPng(const QString& path) const {
    ShowSummaryParts();
    return SummaryReport::WritePng(m_summaryPage, path);
}

void ResultsWindow::PrintSummary() {
    QPrinter printer(QPrinter::HighResolution);
    // Printed to a file, the summary goes to the documents folder unless the user names
    // another: a bare name would land in the program's folder.
    printer.setOutputFileName(QDir(FileDialog::FolderOf(FileDialog::Place::Documents))
                                  .filePath(QStringLiteral("Сводка.pdf")));
    if (!QPrinterInfo::availablePrinters().isEmpty()) printer.setOutputFileName(QString());
    // The report's tables are wide: landscape unless the teacher chooses otherwise.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) Report().Print(printer);
}

void ResultsWindow::SaveSummaryPdf() {
    const QString path =
        FileDialog::GetSaveFileName(this, QStringLiteral("Документ PDF (*.pdf)"),
                                    QStringLiteral("pdf"), QStringLiteral("Сводка.pdf"));
    if (!path.isEmpty() && !WriteSummaryPdf(path)) {
        MessageBox::ShowPlain(
            QStringLiteral("Не удалось сохранить %1: %2").arg(path, FileProblem::Of(path)), this);
    }
}

void ResultsWindow::SaveSummaryPng() {
    const QString path =
        FileDialog::GetSaveFileName(this, QStringLiteral("Рисунок PNG (*.png)"),
                                    QStringLiteral("png"), QStringLiteral("Сводка.png"));
    if (!path.isEmpty() && !WriteSummaryPng(path)) {
        MessageBox::ShowPlain(
            QStringLiteral("Не удалось сохранить %1: %2").arg(path, FileProblem::Of(path)), this);
    }
}

void ResultsWindow::RegradeScores() {
    const QStringList test = m_testFilter->currentData().toStringList();
    const ResultsLoader::Events events = m_loader->AllEvents();
    const int recorded = events
                             ? RegradeDialog::Run(this, test, events->Events(), m_loader->Source(),
                                                  m_uploader, m_loader->Locks())
                             : 0;
    m_loader->OpenUnlocked();  // a password the regrade asked for opens the window's too
    if (recorded == 0) return;
    m_uploader.PushSoon();
    Refresh();
}

void ResultsWindow::SendSpooled() {
    findChild<QAction*>(QStringLiteral("actionSendSpooled"))->setEnabled(false);
    m_status->setText(QStringLiteral("Отложенные результаты передаются…"));
    m_sendAsked = true;
    m_uploader.DeliverSoon();
}

void ResultsWindow::OnSpoolHandedOn(const SpoolDelivery::HandOver& report) {
    UpdateStatus();
    if (!report.toFiles || !m_sendAsked) return;
    m_sendAsked = false;
    findChild<QAction*>(QStringLiteral("actionSendSpooled"))->setEnabled(true);
    QString text =
        QStringLiteral("Передано в журналы и файлы результатов: %1.").arg(report.files.delivered);
    if (m_uploader.HasServer()) {
        text += QStringLiteral(" Отправлено на сервер результатов: %1.").arg(report.server.sent);
    }
    if (report.waiting > 0)
        text += QStringLiteral(" Осталось в хранилище: %1.").arg(report.waiting);
    for (const std::string& problem : report.files.problems) text += '\n' + Text(problem);
    for (const std::string& problem : report.server.problems) text += '\n' + Text(problem);
    MessageBox::ShowPlain(text, this);
    Refresh();
}

}  // namespace ardo
