// "Пересчитать баллы" in the results window, as a teacher who corrected a test after the
// lesson uses it: the class's latest results beside what they become, nothing written
// until "Записать", then new results naming the old ones, which stay; the table then shows
// the new marks. With ARDO_SCREENSHOTS set to a folder, the dialog is saved there.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include "results/EventStamp.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "shell/results/RegradeDialog.h"
#include "shell/results/ResultsFilterModel.h"
#include "shell/results/ResultsTableModel.h"
#include "shell/results/ResultsWindow.h"
#include "shell/results/ServerUploader.h"
#include "tests/support/qt/ShellTest.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

std::string Bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Two questions of a point each; "хорошо" from 2 points. The corrected test also gives the
// second answer of the second question its point.
const std::string kTest =
    "<html><head><title>Дроби</title></head>"
    "<mark score=\"0\">плохо</mark><mark score=\"2\">хорошо</mark>\r\n"
    "<body><log file=\"log.htm\"><division>\r\n"
    "<question>1/2?<answer score=\"1\">0,5<answer score=\"0\">2\r\n"
    "<question>1/4?<answer score=\"1\">0,25<answer score=\"0\">4\r\n"
    "</division></body></html>\r\n";

std::string Corrected() {
    std::string corrected = kTest;
    corrected.replace(corrected.find("score=\"0\">4"), 11, "score=\"1\">4");
    return corrected;
}

std::vector<ResultEvent> ReadEvents(const QString& path) {
    ResultsReader::Report report;
    ResultsReader::ReadFile(Bytes(path), report);
    return report.events;
}

}  // namespace

class RegradeDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordsTheNewMarksAndKeepsTheOld();
    void asksForOneTest();
    void writesBesideTheJournalWhenReadingTheTestFolders();

private:
    std::unique_ptr<ResultsWindow> OpenWindow();

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ServerUploader> m_uploader;
    QString m_test;
    QString m_results;
    QByteArray m_rows;
};

void RegradeDialogTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_uploader = std::make_unique<ServerUploader>(
        "", Bytes(m_folder->filePath(QStringLiteral("state/ardo/spool"))));
    m_test = m_folder->filePath(QStringLiteral("fractions.q"));
    WriteFile(m_test, QByteArray::fromStdString(Utf8ToCp1251(kTest)));
    const struct {
        const char* name;
        int points;
        const char* mark;
        std::vector<QuestionOutcome> questions;
    } pupils[] = {
        {"Анна", 2, "хорошо", {{1, 1, 1, "1"}, {2, 1, 1, "1"}}},
        {"Олег", 1, "плохо", {{1, 1, 1, "1"}, {2, 0, 1, "2"}}},
        {"Вера", 0, "плохо", {{1, 0, 1, "2"}, {2, 0, 1, "2"}}},
    };
    std::string rows = "\xEF\xBB\xBF" + ResultsFile::HeaderRow();
    int minute = 0;
    for (const auto& pupil : pupils) {
        ResultEvent event;
        event.id = NewEventId();
        event.time = "2026-12-24T10:0" + std::to_string(minute++) + ":00+03:00";
        event.kind = ResultEvent::Kind::Finished;
        event.testTitle = "Дроби";
        event.testFile = Bytes(m_test);
        event.name = pupil.name;
        event.computer = "class-1";
        event.points = pupil.points;
        event.maxPoints = 2;
        event.percent = pupil.points * 50.0;
        event.mark = pupil.mark;
        event.questions = pupil.questions;
        rows += ResultsFile::Row(event);
    }
    m_rows = QByteArray::fromStdString(rows);
    m_results = m_folder->filePath(QStringLiteral("log.csv"));
    WriteFile(m_results, m_rows);
    WriteFile(m_test, QByteArray::fromStdString(Utf8ToCp1251(Corrected())));
}

void RegradeDialogTest::cleanup() {
    m_uploader.reset();
    m_folder.reset();
}

std::unique_ptr<ResultsWindow> RegradeDialogTest::OpenWindow() {
    auto window = std::make_unique<ResultsWindow>(std::vector<std::string>{}, *m_uploader);
    QSignalSpy loaded(window.get(), &ResultsWindow::Loaded);
    ResultsSource source;
    source.kind = ResultsSource::Kind::File;
    source.file = Bytes(m_results);
    window->SetSource(source);
    window->show();
    if (!loaded.wait(10000)) return nullptr;
    return window;
}

void RegradeDialogTest::recordsTheNewMarksAndKeepsTheOld() {
    const auto window = OpenWindow();
    QVERIFY(window);
    window->TestFilter()->setCurrentIndex(window->TestFilter()->findText(QStringLiteral("Дроби")));
    QCOMPARE(window->Shown()->rowCount(), 3);

    QStringList before, after, note, written;
    bool writeEnabled = false;
    WhenIdle([&] {
        auto* dialog = WaitForModal<RegradeDialog>();
        if (dialog == nullptr) return;
        QTableWidget* table = dialog->Table();
        for (int row = 0; row < table->rowCount(); ++row) {
            before << table->item(row, 1)->text() + ": " + table->item(row, 2)->text();
            after << table->item(row, 3)->text();
        }
        note << dialog->Note()->text();
        // Nothing is written before "Записать".
        written << QString::fromStdString(std::to_string(ReadEvents(m_results).size()));
        writeEnabled = dialog->WriteButton()->isEnabled();
        SaveScreenshot(*dialog, QStringLiteral("regrade-dialog.png"));
        dialog->WriteButton()->click();
        note << dialog->Note()->text();
        dialog->reject();
    });
    QSignalSpy loaded(window.get(), &ResultsWindow::Loaded);
    window->findChild<QAction*>(QStringLiteral("actionRegrade"))->trigger();

    QCOMPARE(before, (QStringList{QStringLiteral("Анна: 2 из 2, «хорошо»"),
                                  QStringLiteral("Олег: 1 из 2, «плохо»"),
                                  QStringLiteral("Вера: 0 из 2, «плохо»")}));
    QCOMPARE(after,
             (QStringList{QStringLiteral("без изменений"), QStringLiteral("2 из 2, «хорошо»"),
                          QStringLiteral("1 из 2, «плохо»")}));
    QCOMPARE(written, QStringList{QStringLiteral("3")});
    QVERIFY(writeEnabled);
    QCOMPARE(note.size(), 2);
    QVERIFY2(note[0].startsWith(QStringLiteral("Результатов теста: 3, изменятся: 2.")),
             qPrintable(note[0]));
    QCOMPARE(note[1], QStringLiteral("Записано новых результатов: 2; прежние сохранены."));

    // The old rows stay byte for byte; two new ones follow, each naming the one it replaces.
    const QByteArray bytes = ReadBytes(m_results);
    QVERIFY(bytes.startsWith(m_rows));
    const std::vector<ResultEvent> events = ReadEvents(m_results);
    QCOMPARE(events.size(), std::size_t(5));
    QCOMPARE(QString::fromStdString(events[3].replacesId), QString::fromStdString(events[1].id));
    QCOMPARE(QString::fromStdString(events[4].replacesId), QString::fromStdString(events[2].id));
    QCOMPARE(events[3].points, 2);

    // The window reads the file again and shows the latest of each result.
    QVERIFY(loaded.wait(10000));
    QCOMPARE(window->Shown()->rowCount(), 3);
    QStringList marks;
    for (int row = 0; row < window->Shown()->rowCount(); ++row) {
        marks << window->Shown()->index(row, ResultsTableModel::kName).data().toString() + " " +
                     window->Shown()->index(row, ResultsTableModel::kMark).data().toString();
    }
    marks.sort();
    QCOMPARE(marks, (QStringList{QStringLiteral("Анна хорошо"), QStringLiteral("Вера плохо"),
                                 QStringLiteral("Олег хорошо")}));
}

void RegradeDialogTest::asksForOneTest() {
    const auto window = OpenWindow();
    QVERIFY(window);
    window->TestFilter()->setCurrentIndex(0);  // "Все тесты"
    RecordedMessages messages;
    window->findChild<QAction*>(QStringLiteral("actionRegrade"))->trigger();
    QCOMPARE(messages.Texts(),
             QStringList{QStringLiteral("Выберите тест в списке «Тест» над таблицей: баллы "
                                        "пересчитываются для одного теста.")});
    QCOMPARE(ReadBytes(m_results), m_rows);
}

// Read from every results file under the test folders, the new results go where the
// test's own results go, the results file beside its journal, even when the results came
// from a copy in another folder.
void RegradeDialogTest::writesBesideTheJournalWhenReadingTheTestFolders() {
    const QString copy = m_folder->filePath(QStringLiteral("copy/log.csv"));
    WriteFile(copy, m_rows);
    QFile::remove(m_results);
    ResultsWindow window({Bytes(m_folder->path())}, *m_uploader);
    QSignalSpy loaded(&window, &ResultsWindow::Loaded);
    window.show();
    QVERIFY(loaded.wait(10000));
    window.TestFilter()->setCurrentIndex(window.TestFilter()->findText(QStringLiteral("Дроби")));
    QString note;
    WhenIdle([&] {
        auto* dialog = WaitForModal<RegradeDialog>();
        if (dialog == nullptr) return;
        note = dialog->Note()->text();
        dialog->WriteButton()->click();
        dialog->reject();
    });
    window.findChild<QAction*>(QStringLiteral("actionRegrade"))->trigger();
    QVERIFY2(note.contains(m_results), qPrintable(note));
    QCOMPARE(ReadBytes(copy), m_rows);
    const std::vector<ResultEvent> written = ReadEvents(m_results);
    QCOMPARE(written.size(), std::size_t(2));
    QVERIFY(!written[0].replacesId.empty());
    QVERIFY(loaded.wait(10000));
    QCOMPARE(window.Shown()->rowCount(), 3);
}

ARDO_SHELL_TEST_MAIN(RegradeDialogTest)
#include "RegradeDialogTest.moc"
