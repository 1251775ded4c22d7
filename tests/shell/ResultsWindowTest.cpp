// The results window driven as a teacher would: the results of every results file under
// the test folders, filtered and sorted, one result in full, the summary with its charts
// (drawn, printed to PDF, saved as PNG), the item analysis with what stands out, who is
// writing now (refreshed while the window is open), export of what the table shows, and
// the results server as the source.
//
// With ARDO_SCREENSHOTS set to a folder, the table, the summary (PNG and PDF), the item
// analysis and who is writing now are saved there.

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <ctime>

#include "assessment/TestQuestions.h"
#include "results/EventStamp.h"
#include "results/ResultServer.h"
#include "results/ResultSpool.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "shell/common/FileDialog.h"
#include "shell/results/ResultDetailsDialog.h"
#include "shell/results/ResultsFilterModel.h"
#include "shell/results/ResultsTableModel.h"
#include "shell/results/ResultsWindow.h"
#include "shell/results/ServerUploader.h"
#include "shell/start/StartDialog.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/qt/ShellTest.h"
#include "tests/support/qt/Wait.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

std::string Bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A test of three questions: the first written with references, the third too long to show
// whole and asking for several answers.
const std::string kFractionsMarkup =
    "<html><title>Дроби</title><body>"
    "<mark score=0%>неудовлетворительно</mark><mark score=50%>удовлетворительно</mark>"
    "<mark score=75%>хорошо</mark><mark score=100%>отлично</mark><division>"
    "<question>Сколько будет &frac12; + &frac14;?<answer score=0>1/6<answer score=1>3/4"
    "<answer score=0>2/6"
    "<question>Что больше: 1/2 или 1/3?<answer score=1>1/2<answer score=0>1/3"
    "<question type=checkbox>Какие дроби равны 1/2? Отметьте все дроби, которые после "
    "сокращения дают одну вторую.<answer score=1>2/4<answer score=1>3/6"
    "<answer score=-1>2/3</division></body></html>";
const QString kThirdQuestion = QStringLiteral(
    "Какие дроби равны 1/2? Отметьте все дроби, которые после сокращения дают одну вторую.");

ResultEvent Finished(int number, const std::string& name, const std::string& time, double percent,
                     const std::string& mark, std::vector<QuestionOutcome> questions) {
    ResultEvent event;
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", number);
    event.id = id;
    event.time = time;
    event.kind = ResultEvent::Kind::Finished;
    event.testTitle = "Дроби";
    event.name = name;
    event.computer = "class-" + std::to_string(number % 3);
    event.percent = percent;
    event.maxPoints = 4;
    event.points = static_cast<int>(percent * 4 / 100);
    event.mark = mark;
    event.questions = std::move(questions);
    return event;
}

QByteArray Rows(const std::vector<ResultEvent>& events) {
    std::string rows = "\xEF\xBB\xBF" + ResultsFile::HeaderRow();
    for (const ResultEvent& event : events) rows += ResultsFile::Row(event);
    return QByteArray::fromStdString(rows);
}

QStringList Column(const QAbstractItemModel* model, int column) {
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row) {
        values << model->index(row, column).data().toString();
    }
    return values;
}

void ClickHeader(QTableView* table, int column) {
    QHeaderView* header = table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
}

// The pixels of the image near the colour.
int PixelsOf(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 16 &&
                std::abs(pixel.green() - colour.green()) < 16 &&
                std::abs(pixel.blue() - colour.blue()) < 16) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace

class ResultsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsEveryResultsFileUnderTheTestFolders();
    void filtersAndSortsAsTheTeacherAsks();
    void showsOneResultInFull();
    void showsTheQuestionsAsThePupilsPageDid();
    void drawsPrintsAndSavesTheSummary();
    void summarisesEachTestOnItsOwn();
    void marksWhatStandsOutInTheItemAnalysis();
    void followsWhoIsWritingNow();
    void showsHowLongEachAttemptTookAndTheAttemptsAsked();
    void exportsWhatTheTableShows();
    void readsFromTheResultsServer();
    void handsOnWhatWasKept();
    void opensFromTheStartDialogsMenu();

private:
    std::unique_ptr<ResultsWindow> OpenWindow();

    std::unique_ptr<QTemporaryDir> m_folder;
    // The spool's courier without a server, as where the settings name none.
    std::unique_ptr<ServerUploader> m_uploader;
    QString m_tests;
    std::vector<ResultEvent> m_fractions;
};

void ResultsWindowTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_uploader = std::make_unique<ServerUploader>(
        "", Bytes(m_folder->filePath(QStringLiteral("state/ardo/spool"))));
    m_tests = m_folder->filePath(QStringLiteral("tests"));
    const QString testFile = m_tests + QStringLiteral("/fractions.q");
    WriteFile(testFile, QByteArray::fromStdString(Utf8ToCp1251(kFractionsMarkup)));

    // Five pupils; the second question everybody gets right, the first one's third answer
    // nobody ticks.
    m_fractions = {
        Finished(1, "Иванова Анна", "2026-12-01T09:10:00+03:00", 100, "отлично",
                 {{1, 1, 1, "2"}, {2, 1, 1, "1"}, {3, 2, 2, "1,2"}}),
        Finished(2, "Петров Олег", "2026-12-02T09:20:00+03:00", 50, "удовлетворительно",
                 {{1, 0, 1, "1"}, {2, 1, 1, "1"}, {3, 1, 2, "1"}}),
        Finished(3, "Иванов Пётр", "2026-12-03T10:00:00+03:00", 75, "хорошо",
                 {{1, 1, 1, "2"}, {2, 1, 1, "1"}, {3, 1, 2, "2"}}),
        Finished(4, "Сидорова Мария", "2026-12-04T11:30:00+03:00", 25, "неудовлетворительно",
                 {{1, 0, 1, ""}, {2, 1, 1, "1"}, {3, 0, 2, "1,3"}}),
        Finished(5, "Козлов Илья", "2026-12-05T12:45:00+03:00", 100, "отлично",
                 {{1, 1, 1, "2"}, {2, 1, 1, "1"}, {3, 2, 2, "1,2"}}),
    };
    for (ResultEvent& event : m_fractions) event.testFile = Bytes(testFile);
    ResultEvent started = m_fractions[1];
    started.id = "00000000-0000-4000-8000-000000000102";
    started.kind = ResultEvent::Kind::Started;
    started.time = "2026-12-02T09:00:00+03:00";
    std::vector<ResultEvent> journal = {started};
    journal.insert(journal.end(), m_fractions.begin(), m_fractions.end());
    WriteFile(m_tests + QStringLiteral("/fractions.csv"), Rows(journal));

    // Another test in a subfolder, whose test file is not there.
    ResultEvent geography =
        Finished(11, "Иванова Анна", "2026-12-10T09:00:00+03:00", 60, "хорошо", {{1, 3, 5, "2"}});
    geography.testTitle = "География";
    geography.testFile = Bytes(m_tests + QStringLiteral("/geo/geography.q"));
    WriteFile(m_tests + QStringLiteral("/geo/geography.csv"), Rows({geography}));
    // Neither another table nor a hidden folder is read.
    WriteFile(m_tests + QStringLiteral("/marks.csv"),
              QByteArray("фамилия;оценка\r\nИванова;5\r\n"));
    WriteFile(m_tests + QStringLiteral("/.old/fractions.csv"),
              Rows({Finished(21, "Старый Иван", "2020-01-01T09:00:00+03:00", 0, "плохо", {})}));
}

void ResultsWindowTest::cleanup() {
    FileDialog::ClearAnswers();
    m_uploader.reset();
    m_folder.reset();
}

std::unique_ptr<ResultsWindow> ResultsWindowTest::OpenWindow() {
    auto window =
        std::make_unique<ResultsWindow>(std::vector<std::string>{Bytes(m_tests)}, *m_uploader);
    QSignalSpy loaded(window.get(), &ResultsWindow::Loaded);
    window->show();
    if (!loaded.wait(10000)) return nullptr;
    return window;
}

void ResultsWindowTest::readsEveryResultsFileUnderTheTestFolders() {
    const auto window = OpenWindow();
    QVERIFY(window);
    QCOMPARE(window->Shown()->rowCount(), 6);  // finished results only
    QVERIFY2(window->Status()->text().contains(QStringLiteral("файлов: 2")),
             qPrintable(window->Status()->text()));
    QStringList tests;
    for (int i = 0; i < window->TestFilter()->count(); ++i) {
        tests << window->TestFilter()->itemText(i);
    }
    QCOMPARE(tests, (QStringList{QStringLiteral("Все тесты"), QStringLiteral("География"),
                                 QStringLiteral("Дроби")}));
}

void ResultsWindowTest::filtersAndSortsAsTheTeacherAsks() {
    const auto window = OpenWindow();
    QVERIFY(window);
    QAbstractItemModel* shown = window->Table()->model();

    window->TestFilter()->setCurrentIndex(window->TestFilter()->findText(QStringLiteral("Дроби")));
    QCOMPARE(shown->rowCount(), 5);
    TypeText(window->NameFilter(), QStringLiteral("иванов"));
    QCOMPARE(Column(shown, ResultsTableModel::kName),
             (QStringList{QStringLiteral("Иванова Анна"), QStringLiteral("Иванов Пётр")}));
    window->NameFilter()->clear();
    window->FromDate()->setDate(QDate(2026, 12, 2));
    window->ToDate()->setDate(QDate(2026, 12, 4));
    QCOMPARE(shown->rowCount(), 3);
    window->ToDate()->setDate(window->ToDate()->minimumDate());  // "any day"
    QCOMPARE(shown->rowCount(), 4);
    window->FromDate()->setDate(window->FromDate()->minimumDate());

    // Sorting by a column's header, as numbers where they are numbers.
    ClickHeader(window->Table(), ResultsTableModel::kPercent);
    const QStringList ascending = Column(shown, ResultsTableModel::kPercent);
    QCOMPARE(ascending.first(), QStringLiteral("25,0 %"));
    QCOMPARE(ascending.last(), QStringLiteral("100,0 %"));
    ClickHeader(window->Table(), ResultsTableModel::kPercent);
    QCOMPARE(Column(shown, ResultsTableModel::kPercent).first(), QStringLiteral("100,0 %"));
    ClickHeader(window->Table(), ResultsTableModel::kName);
    QCOMPARE(Column(shown, ResultsTableModel::kName).first(), QStringLiteral("Иванов Пётр"));
    ClickHeader(window->Table(), ResultsTableModel::kTime);
    QCOMPARE(Column(shown, ResultsTableModel::kTime).first(), QStringLiteral("01.12.2026 09:10"));
    SaveScreenshot(*window, QStringLiteral("results-table.png"));

    // The summary follows the table.
    window->TestFilter()->setCurrentIndex(0);
    TypeText(window->NameFilter(), QStringLiteral("Анна"));
    QCOMPARE(shown->rowCount(), 2);
    QVERIFY2(window->SummaryPage()
                 ->findChild<QLabel*>(QStringLiteral("summaryText"))
                 ->text()
                 .contains(QStringLiteral("Прошли тест: <b>2</b>")),
             "the summary counts what the table shows");
}

void ResultsWindowTest::showsOneResultInFull() {
    const auto window = OpenWindow();
    QVERIFY(window);
    TypeText(window->NameFilter(), QStringLiteral("Сидорова"));
    QCOMPARE(window->Table()->model()->rowCount(), 1);
    QStringList seen;
    bool opened = false;
    WhenIdle([&seen, &opened] {
        auto* dialog = WaitForModal<ResultDetailsDialog>();
        opened = dialog != nullptr;
        if (dialog == nullptr) return;
        QTableWidget* questions = dialog->Questions();
        for (int row = 0; row < questions->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < questions->columnCount(); ++column) {
                cells << questions->item(row, column)->text();
            }
            seen << cells.join('|');
        }
        dialog->reject();
    });
    const QModelIndex first = window->Table()->model()->index(0, ResultsTableModel::kName);
    const QPoint at = window->Table()->visualRect(first).center();
    QTest::mouseClick(window->Table()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window->Table()->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(WaitUntil([&opened] { return opened; }));
    QCOMPARE(seen,
             (QStringList{
                 QStringLiteral("1|1|Сколько будет ½ + ¼?|0|1|нет ответа"),
                 QStringLiteral("2|2|Что больше: 1/2 или 1/3?|1|1|1 (1/2)"),
                 QStringLiteral("3|3|") + kThirdQuestion + QStringLiteral("|0|2|1, 3 (2/4; 2/3)"),
             }));
}

// A drawn page that asked the third question first: the test's numbers with the page's
// places beside, every header whole, every row as tall as its text.
void ResultsWindowTest::showsTheQuestionsAsThePupilsPageDid() {
    TestSource test;
    QVERIFY(test.Open(Bytes(m_tests + QStringLiteral("/fractions.q"))));
    const std::vector<TestQuestion> questions = ReadTestQuestions(test);
    ResultEvent drawn = m_fractions[1];
    drawn.questions = {{3, 1, 2, "1"}, {1, 0, 1, "3"}};
    ResultDetailsDialog dialog(drawn, questions);
    dialog.show();
    QVERIFY(WaitUntilExposed(dialog));
    QTableWidget* table = dialog.Questions();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("3"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("1"));
    QCOMPARE(table->item(0, 2)->text(), kThirdQuestion);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("1"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("Сколько будет ½ + ¼?"));
    QCOMPARE(table->item(1, 5)->text(), QStringLiteral("3 (2/6)"));

    QHeaderView* header = table->horizontalHeader();
    const QFontMetrics metrics(header->font());
    for (int column = 0; column < table->columnCount(); ++column) {
        const QString text = table->horizontalHeaderItem(column)->text();
        QVERIFY2(header->sectionSize(column) > metrics.horizontalAdvance(text), qPrintable(text));
    }
    // The long question wraps onto more lines than the short one, and neither is cut.
    for (int row = 0; row < table->rowCount(); ++row) {
        const int needed = metrics
                               .boundingRect(QRect(0, 0, header->sectionSize(2) - 8, 10000),
                                             Qt::TextWordWrap, table->item(row, 2)->text())
                               .height();
        QVERIFY2(table->rowHeight(row) >= needed, qPrintable(QString::number(row)));
    }
    QVERIFY(table->rowHeight(0) > table->rowHeight(1));
    SaveScreenshot(dialog, QStringLiteral("results-details.png"));
}

void ResultsWindowTest::drawsPrintsAndSavesTheSummary() {
    const auto window = OpenWindow();
    QVERIFY(window);
    window->TestFilter()->setCurrentIndex(window->TestFilter()->findText(QStringLiteral("Дроби")));
    window->Tabs()->setCurrentWidget(window->SummaryPage());

    auto* histogram = window->SummaryPage()->findChild<QChartView*>(QStringLiteral("percentChart"));
    auto* bars = qobject_cast<QBarSeries*>(histogram->chart()->series().value(0));
    QVERIFY(bars);
    QList<qreal> counts;
    for (int i = 0; i < bars->barSets().value(0)->count(); ++i) {
        counts << bars->barSets().value(0)->at(i);
    }
    QCOMPARE(counts, (QList<qreal>{0, 0, 1, 0, 0, 1, 0, 1, 0, 2}));
    auto* marks = window->SummaryPage()->findChild<QChartView*>(QStringLiteral("marksChart"));
    auto* markBars = qobject_cast<QAbstractBarSeries*>(marks->chart()->series().value(0));
    QVERIFY(markBars);
    // The marks in the test's own order, not in the order they were first met.
    QList<qreal> marksCounted;
    for (int i = 0; i < markBars->barSets().value(0)->count(); ++i) {
        marksCounted << markBars->barSets().value(0)->at(i);
    }
    QCOMPARE(marksCounted, (QList<qreal>{1, 1, 1, 2}));

    // The charts are drawn: their bars' colours fill a fair part of the page.
    const QImage page = window->SummaryPage()->grab().toImage();
    QVERIFY2(PixelsOf(page, QColor(0x3A, 0x7B, 0xD5)) > 2000, "histogram bars drawn");
    QVERIFY2(PixelsOf(page, QColor(0x4C, 0xAF, 0x50)) > 2000, "mark bars drawn");
    SaveScreenshot(*window, QStringLiteral("results-summary.png"));

    const QString pdf = m_folder->filePath(QStringLiteral("summary.pdf"));
    FileDialog::QueueAnswer(pdf);
    window->findChild<QAction*>(QStringLiteral("actionSummaryPdf"))->trigger();
    QVERIFY(ReadBytes(pdf).startsWith("%PDF"));
    QVERIFY(ReadBytes(pdf).size() > 10000);  // the charts' images are in it
    if (const QString shots = qEnvironmentVariable("ARDO_SCREENSHOTS"); !shots.isEmpty()) {
        QFile::copy(pdf, QDir(shots).filePath(QStringLiteral("results-summary.pdf")));
    }
    const QString png = m_folder->filePath(QStringLiteral("summary.png"));
    FileDialog::QueueAnswer(png);
    window->findChild<QAction*>(QStringLiteral("actionSummaryPng"))->trigger();
    const QImage saved(png);
    QVERIFY(!saved.isNull());
    QVERIFY(PixelsOf(saved, QColor(0x3A, 0x7B, 0xD5)) > 2000);
}

// "Все тесты" gives each test its own part with its own charts, not one chart of both.
void ResultsWindowTest::summarisesEachTestOnItsOwn() {
    const auto window = OpenWindow();
    QVERIFY(window);
    // Saved while the table is shown, the summary has its charts all the same.
    QVERIFY(window->Tabs()->currentWidget() != window->SummaryPage());
    const QString png = m_folder->filePath(QStringLiteral("unseen-summary.png"));
    QVERIFY(window->WriteSummaryPng(png));
    QVERIFY2(PixelsOf(QImage(png), QColor(0x3A, 0x7B, 0xD5)) > 2000, "histogram bars drawn");
    window->Tabs()->setCurrentWidget(window->SummaryPage());
    QCOMPARE(window->TestFilter()->currentIndex(), 0);
    const QList<QLabel*> parts =
        window->SummaryPage()->findChildren<QLabel*>(QStringLiteral("testSummary"));
    QCOMPARE(parts.size(), 2);
    QVERIFY2(parts[0]->text().startsWith(QStringLiteral("<b>Дроби</b><br>Прошли тест: <b>5</b>")),
             qPrintable(parts[0]->text()));
    QVERIFY(parts[0]->text().contains(
        QStringLiteral("Оценки: неудовлетворительно — 1, удовлетворительно — 1, хорошо — 1, "
                       "отлично — 2")));
    QVERIFY2(
        parts[1]->text().startsWith(QStringLiteral("<b>География</b><br>Прошли тест: <b>1</b>")),
        qPrintable(parts[1]->text()));
    const QList<QChartView*> histograms =
        window->SummaryPage()->findChildren<QChartView*>(QStringLiteral("percentChart"));
    QCOMPARE(histograms.size(), 2);
    const auto total = [](QChartView* view) {
        auto* bars = qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0));
        qreal sum = 0;
        for (int i = 0; bars && i < bars->barSets().value(0)->count(); ++i) {
            sum += bars->barSets().value(0)->at(i);
        }
        return sum;
    };
    QCOMPARE(total(histograms[0]), 5.0);
    QCOMPARE(total(histograms[1]), 1.0);
    QVERIFY(window->SummaryPage()
                ->findChild<QLabel*>(QStringLiteral("summaryText"))
                ->text()
                .contains(QStringLiteral("Прошли тест: <b>6</b>; тестов: <b>2</b>")));
    SaveScreenshot(*window, QStringLiteral("results-summary-all-tests.png"));
}

void ResultsWindowTest::marksWhatStandsOutInTheItemAnalysis() {
    {
        // Five results are too few for a remark: none is flagged.
        const auto few = OpenWindow();
        QVERIFY(few);
        few->TestFilter()->setCurrentIndex(few->TestFilter()->findText(QStringLiteral("Дроби")));
        QTreeWidgetItem* test = few->Analysis()->topLevelItem(0);
        QCOMPARE(test->childCount(), 3);
        for (int q = 0; q < 3; ++q) {
            QCOMPARE(test->child(q)->text(9), QStringLiteral("мало результатов"));
            QVERIFY(test->child(q)->background(0).style() == Qt::NoBrush);
        }
        few->Tabs()->setCurrentWidget(few->Analysis());
        few->resize(1800, 420);
        SaveScreenshot(*few, QStringLiteral("results-analysis-few.png"));
    }
    // The same five pupils again, from another computer's results file: ten results with
    // the same shares.
    std::vector<ResultEvent> again = m_fractions;
    for (std::size_t i = 0; i < again.size(); ++i) {
        again[i].id = "00000000-0000-4000-8000-00000000030" + std::to_string(i);
    }
    WriteFile(m_tests + QStringLiteral("/room-2/fractions.csv"), Rows(again));

    const auto window = OpenWindow();
    QVERIFY(window);
    window->TestFilter()->setCurrentIndex(window->TestFilter()->findText(QStringLiteral("Дроби")));
    QTreeWidget* analysis = window->Analysis();
    QCOMPARE(analysis->topLevelItemCount(), 1);
    QTreeWidgetItem* test = analysis->topLevelItem(0);
    QCOMPARE(test->text(0), QStringLiteral("Дроби — результатов: 10"));
    QCOMPARE(test->childCount(), 3);
    // The first question's third answer is known from the test file only.
    // Each question by its number and its text as the pupil saw it, shortened at a word
    // where it is long, whole on hover; its answers by their texts.
    QCOMPARE(test->child(0)->text(0), QStringLiteral("⚠ 1. Сколько будет ½ + ¼?"));
    QCOMPARE(test->child(0)->text(2), QStringLiteral("60,0 %"));
    QCOMPARE(test->child(0)->text(3), QStringLiteral("60,0"));  // the facility index
    // A remark names the answer by its text as well.
    QCOMPARE(test->child(0)->text(9), QStringLiteral("ответ 3 «2/6» никто не выбрал"));
    QCOMPARE(test->child(0)->toolTip(0), QStringLiteral("Сколько будет ½ + ¼?"));
    QCOMPARE(test->child(1)->text(9),
             QStringLiteral("все ответили верно; ответ 2 «1/3» никто не выбрал"));
    // Everybody right: no spread, so no correlation either.
    QCOMPARE(test->child(1)->text(4), QStringLiteral("0,0"));
    QCOMPARE(test->child(1)->text(5), QStringLiteral("—"));
    QCOMPARE(test->child(2)->text(0),
             QStringLiteral("3. Какие дроби равны 1/2? Отметьте все дроби, которые после…"));
    QCOMPARE(test->child(2)->toolTip(0), kThirdQuestion);
    QCOMPARE(test->child(2)->text(8),
             QStringLiteral("1 «2/4»: 80,0 %, 2 «3/6»: 60,0 %, 3 «2/3»: 20,0 %"));
    QCOMPARE(test->child(2)->toolTip(8),
             QStringLiteral("1 «2/4»: 80,0 %\n2 «3/6»: 60,0 %\n3 «2/3»: 20,0 %"));
    QVERIFY(test->child(2)->background(0).style() == Qt::NoBrush);
    QVERIFY(test->child(0)->background(0).style() != Qt::NoBrush);
    window->Tabs()->setCurrentWidget(analysis);
    window->resize(1800, 420);  // every column in view
    SaveScreenshot(*window, QStringLiteral("results-analysis.png"));
}

void ResultsWindowTest::followsWhoIsWritingNow() {
    const QString journal = m_tests + QStringLiteral("/fractions.csv");
    ResultEvent writing = m_fractions[0];
    writing.id = "00000000-0000-4000-8000-000000000201";
    writing.kind = ResultEvent::Kind::Started;
    writing.name = "Новиков Денис";
    writing.time = IsoLocalTime(std::time(nullptr) - 300);
    std::string error;
    QVERIFY(ResultsFile::AppendRow(Bytes(journal), ResultsFile::Row(writing), error));

    const auto window = OpenWindow();
    QVERIFY(window);
    window->SetRefreshInterval(200);
    window->Tabs()->setCurrentIndex(3);
    QTableWidget* table = window->InProgressTable();
    QCOMPARE(table->rowCount(), 1);  // the start of 2 December is long past and finished
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Новиков Денис"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Дроби"));
    SaveScreenshot(*window, QStringLiteral("results-in-progress.png"));

    ResultEvent done = writing;
    done.id = "00000000-0000-4000-8000-000000000202";
    done.kind = ResultEvent::Kind::Finished;
    done.time = IsoLocalTime(std::time(nullptr));
    QVERIFY(ResultsFile::AppendRow(Bytes(journal), ResultsFile::Row(done), error));
    QVERIFY(WaitUntil([&] { return table->rowCount() == 0; }, kBusyMachineTimeout));
    QCOMPARE(window->Shown()->rowCount(), 7);
}

// Петров Олег writes Дроби twice more, each finish naming its start: the table says how long
// each attempt took, and the attempts choice keeps one result of each pupil and test.
void ResultsWindowTest::showsHowLongEachAttemptTookAndTheAttemptsAsked() {
    std::vector<ResultEvent> retakes;
    const auto attempt = [&](int number, const std::string& start, const std::string& end,
                             double percent) {
        ResultEvent started = m_fractions[1];
        started.id = "00000000-0000-4000-8000-00000000040" + std::to_string(number);
        started.kind = ResultEvent::Kind::Started;
        started.time = start;
        ResultEvent finished = m_fractions[1];
        finished.id = "00000000-0000-4000-8000-00000000050" + std::to_string(number);
        finished.time = end;
        finished.percent = percent;
        finished.points = static_cast<int>(percent * finished.maxPoints / 100);
        finished.attemptId = started.id;
        retakes.push_back(started);
        retakes.push_back(finished);
    };
    attempt(1, "2026-12-08T09:00:00+03:00", "2026-12-08T09:07:05+03:00", 75);
    attempt(2, "2026-12-09T09:00:00+03:00", "2026-12-09T10:02:05+03:00", 25);
    WriteFile(m_tests + QStringLiteral("/retakes/fractions.csv"), Rows(retakes));

    const auto window = OpenWindow();
    QVERIFY(window);
    QAbstractItemModel* shown = window->Table()->model();
    window->TestFilter()->setCurrentIndex(window->TestFilter()->findText(QStringLiteral("Дроби")));
    TypeText(window->NameFilter(), QStringLiteral("Петров"));
    QCOMPARE(Column(shown, ResultsTableModel::kPercent),
             (QStringList{QStringLiteral("50,0 %"), QStringLiteral("75,0 %"),
                          QStringLiteral("25,0 %")}));
    // The first result names no start (written before attempts were linked).
    QCOMPARE(Column(shown, ResultsTableModel::kDuration),
             (QStringList{QString(), QStringLiteral("7:05"), QStringLiteral("1:02:05")}));
    ClickHeader(window->Table(), ResultsTableModel::kDuration);
    QCOMPARE(Column(shown, ResultsTableModel::kDuration).first(), QStringLiteral("7:05"));

    const QList<std::pair<QString, QString>> choices = {
        {QStringLiteral("лучшая"), QStringLiteral("75,0 %")},
        {QStringLiteral("первая"), QStringLiteral("50,0 %")},
        {QStringLiteral("последняя"), QStringLiteral("25,0 %")},
    };
    for (const auto& [choice, percent] : choices) {
        window->AttemptsFilter()->setCurrentIndex(window->AttemptsFilter()->findText(choice));
        QCOMPARE(Column(shown, ResultsTableModel::kPercent), QStringList{percent});
    }
    // Every pupil once under a choice, and the summary counts what the table shows.
    window->NameFilter()->clear();
    QCOMPARE(shown->rowCount(), 5);
    QVERIFY(window->SummaryPage()
                ->findChild<QLabel*>(QStringLiteral("summaryText"))
                ->text()
                .contains(QStringLiteral("Прошли тест: <b>5</b>")));
    window->AttemptsFilter()->setCurrentIndex(
        window->AttemptsFilter()->findText(QStringLiteral("все")));
    QCOMPARE(shown->rowCount(), 7);
    SaveScreenshot(*window, QStringLiteral("results-attempts.png"));
}

void ResultsWindowTest::exportsWhatTheTableShows() {
    const auto window = OpenWindow();
    QVERIFY(window);
    TypeText(window->NameFilter(), QStringLiteral("Иванова"));
    QCOMPARE(window->Table()->model()->rowCount(), 2);

    const QString csv = m_folder->filePath(QStringLiteral("export.csv"));
    FileDialog::QueueAnswer(csv);
    window->findChild<QAction*>(QStringLiteral("actionExportCsv"))->trigger();
    ResultsReader::Report report;
    QVERIFY(ResultsReader::ReadFile(Bytes(csv), report));
    QVERIFY(report.problems.empty());
    QCOMPARE(report.events.size(), 2u);
    QCOMPARE(QString::fromStdString(report.events[0].name), QStringLiteral("Иванова Анна"));
    QCOMPARE(report.events[0].questions.size(), 3u);

    const QString xlsx = m_folder->filePath(QStringLiteral("export.xlsx"));
    FileDialog::QueueAnswer(xlsx);
    window->findChild<QAction*>(QStringLiteral("actionExportXlsx"))->trigger();
    QVERIFY(ReadBytes(xlsx).startsWith("PK"));

    // A folder that cannot be written says so and writes nothing.
    RecordedMessages messages;
    FileDialog::QueueAnswer(m_folder->filePath(QStringLiteral("missing/export.csv")));
    window->findChild<QAction*>(QStringLiteral("actionExportCsv"))->trigger();
    QCOMPARE(messages.All().size(), 1);
    QVERIFY(messages.Texts().first().startsWith(QStringLiteral("Не удалось сохранить")));
}

void ResultsWindowTest::readsFromTheResultsServer() {
    if (test::PostgresServer::BinaryFolder().empty()) {
        QSKIP("PostgreSQL's initdb and pg_ctl are not installed (Debian package postgresql)");
    }
    test::PostgresServer server;
    QCOMPARE(QString::fromStdString(server.Error()), QString());
    const std::string connection = server.ConnectionString() + " password=Secret-42";
    ResultServer client(connection);
    QVERIFY(client.CreateSchema());
    for (const ResultEvent& event : m_fractions) {
        QVERIFY(client.Insert(event) == ResultServer::Outcome::Added);
    }

    ServerUploader uploader(connection);
    ResultsWindow window({Bytes(m_tests)}, uploader);
    window.show();
    QSignalSpy loaded(&window, &ResultsWindow::Loaded);
    QVERIFY(loaded.wait(10000));
    window.findChild<QAction*>(QStringLiteral("actionServer"))->trigger();
    QVERIFY(loaded.wait(10000));
    QCOMPARE(window.Shown()->rowCount(), 5);
    QVERIFY(window.Status()->text().startsWith(QStringLiteral("сервер ")));
    QVERIFY(!window.Status()->text().contains(QStringLiteral("Secret-42")));

    // A server that goes away leaves what was read, and says why.
    QVERIFY(server.Stop());
    window.Refresh();
    QVERIFY(loaded.wait(20000));
    QCOMPARE(window.Shown()->rowCount(), 5);
    QVERIFY2(window.Status()->text().contains(QStringLiteral("недоступен")),
             qPrintable(window.Status()->text()));
}

// Results the spool kept for a results file and for the server go there from the window.
void ResultsWindowTest::handsOnWhatWasKept() {
    if (test::PostgresServer::BinaryFolder().empty()) {
        QSKIP("PostgreSQL's initdb and pg_ctl are not installed (Debian package postgresql)");
    }
    test::PostgresServer server;
    QCOMPARE(QString::fromStdString(server.Error()), QString());
    QVERIFY(ResultServer(server.ConnectionString()).CreateSchema());
    const std::string folder = Bytes(m_folder->filePath(QStringLiteral("state/ardo/spool")));
    ResultSpool spool(folder);
    ResultEvent late = m_fractions[0];
    late.id = "00000000-0000-4000-8000-000000000301";
    late.name = "Опоздавший Олег";
    std::string error;
    QVERIFY(spool.Keep(
        {late.id,
         ResultsFile::Row(late),
         "",
         {{SpoolDestination::Kind::ResultsFile, Bytes(m_tests + QStringLiteral("/fractions.csv"))},
          {SpoolDestination::Kind::Server, ""}}},
        error));

    ServerUploader uploader(server.ConnectionString(), folder);
    ResultsWindow window({Bytes(m_tests)}, uploader);
    QSignalSpy loaded(&window, &ResultsWindow::Loaded);
    window.show();
    QVERIFY(loaded.wait(10000));
    QCOMPARE(window.Shown()->rowCount(), 6);
    RecordedMessages messages;
    window.findChild<QAction*>(QStringLiteral("actionSendSpooled"))->trigger();
    QVERIFY(WaitUntil([&] { return !messages.All().isEmpty(); }, kBusyMachineTimeout));
    QCOMPARE(messages.Texts().first(), QStringLiteral("Передано в журналы и файлы результатов: 1. "
                                                      "Отправлено на сервер результатов: 1."));
    QCOMPARE(server.Query("SELECT name FROM result_events"), std::string("Опоздавший Олег"));
    QVERIFY(WaitUntil([&] { return window.Shown()->rowCount() == 7; }, kBusyMachineTimeout));
    std::vector<std::string> unread;
    QVERIFY(spool.Events(unread).empty());
}

void ResultsWindowTest::opensFromTheStartDialogsMenu() {
    StartDialog dialog(Bytes(QCoreApplication::applicationFilePath()), {});
    QAction* results = dialog.findChild<QAction*>(QStringLiteral("actionResults"));
    QVERIFY(results);
    QCOMPARE(results->text(), QStringLiteral("Р&езультаты…"));
    results->trigger();
    ResultsWindow* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<ResultsWindow*>(top)) window = found;
    }
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Результаты"));
}

ARDO_SHELL_TEST_MAIN(ResultsWindowTest)
#include "ResultsWindowTest.moc"
