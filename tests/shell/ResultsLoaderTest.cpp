// The results window's reading and its table, without the window: what a read hands over
// and when, a source changed while a read is under way, and the table's order by the moment
// a time names and by the language's order of texts.

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "results/ResultsFile.h"
#include "shell/results/ResultsLoader.h"
#include "shell/results/ResultsTableModel.h"
#include "tests/support/qt/ShellTest.h"

using namespace ardo;

namespace {

std::string Bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

ResultEvent Finished(int number, const std::string& name, const std::string& time) {
    ResultEvent event;
    event.id = "00000000-0000-4000-8000-" + std::string(12 - std::to_string(number).size(), '0') +
               std::to_string(number);
    event.kind = ResultEvent::Kind::Finished;
    event.time = time;
    event.name = name;
    event.testTitle = "Дроби";
    event.testFile = "/nowhere/fractions.q";
    event.percent = number;
    return event;
}

QByteArray Rows(const std::vector<ResultEvent>& events) {
    std::string rows = ResultsFile::FileHead();
    for (const ResultEvent& event : events) rows += ResultsFile::Row(event);
    return QByteArray::fromStdString(rows);
}

ResultsSource FileSource(const QString& path) {
    ResultsSource source;
    source.kind = ResultsSource::Kind::File;
    source.file = Bytes(path);
    return source;
}

QStringList Names(const ResultsTableModel& model, const std::vector<int>& rows) {
    QStringList names;
    for (const int row : rows) names << QString::fromStdString(model.EventAt(row).name);
    return names;
}

// The rows of the model sorted by the column, as the table sorts them.
std::vector<int> SortedBy(const ResultsTableModel& model, int column) {
    std::vector<int> rows(static_cast<std::size_t>(model.rowCount()));
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return model.SortsBefore(column, a, b); });
    return rows;
}

}  // namespace

class ResultsLoaderTest : public QObject {
    Q_OBJECT

private slots:
    void handsOverEachChangeOnce();
    void dropsAReadOfTheSourceItLeft();
    void sortsByTheMomentAndByTheLanguage();
};

void ResultsLoaderTest::handsOverEachChangeOnce() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("results.csv"));
    WriteFile(file, Rows({Finished(1, "Анна", "2026-12-01T09:00:00+03:00")}));
    ResultsLoader loader;
    QSignalSpy changed(&loader, &ResultsLoader::EventsChanged);
    QSignalSpy loaded(&loader, &ResultsLoader::Loaded);
    loader.SetSource(FileSource(file));
    QCOMPARE(changed.count(), 1);  // the old source's events are dropped at once
    QVERIFY(loader.AllEvents()->empty());
    QVERIFY(loaded.wait(kBusyMachineTimeout));
    QCOMPARE(changed.count(), 2);
    const ResultsLoader::Events first = loader.AllEvents();
    QCOMPARE(first->size(), 1u);
    QCOMPARE(loader.FileCount(), 1);

    // An unchanged file is not read again, and nothing new is handed over.
    loader.Refresh();
    QVERIFY(loaded.wait(kBusyMachineTimeout));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(loader.AllEvents(), first);

    // A new row makes a new list; the one handed over before stays as it was.
    WriteFile(file, Rows({Finished(1, "Анна", "2026-12-01T09:00:00+03:00"),
                          Finished(2, "Борис", "2026-12-01T09:05:00+03:00")}));
    loader.Refresh();
    QVERIFY(loaded.wait(kBusyMachineTimeout));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(loader.AllEvents()->size(), 2u);
    QCOMPARE(first->size(), 1u);

    // A file gone keeps what was read and says why.
    QVERIFY(QFile::remove(file));
    loader.Refresh();
    QVERIFY(loaded.wait(kBusyMachineTimeout));
    QCOMPARE(loader.AllEvents()->size(), 2u);
    QCOMPARE(loader.Problems().size(), 1u);
}

void ResultsLoaderTest::dropsAReadOfTheSourceItLeft() {
    QTemporaryDir folder;
    const QString old = folder.filePath(QStringLiteral("old.csv"));
    const QString chosen = folder.filePath(QStringLiteral("new.csv"));
    std::vector<ResultEvent> many;
    for (int i = 0; i < 20000; ++i) many.push_back(Finished(i, "Старый", "2026-01-01T09:00"));
    WriteFile(old, Rows(many));
    WriteFile(chosen, Rows({Finished(1, "Новый", "2026-12-01T09:00:00+03:00")}));
    ResultsLoader loader;
    QSignalSpy loaded(&loader, &ResultsLoader::Loaded);
    loader.SetSource(FileSource(old));
    QVERIFY(loader.IsLoading());
    loader.SetSource(FileSource(chosen));
    QVERIFY(loaded.wait(kBusyMachineTimeout));
    QCOMPARE(loaded.count(), 1);  // the old file's read was never shown
    QCOMPARE(loader.AllEvents()->size(), 1u);
    QCOMPARE(QString::fromStdString(loader.AllEvents()->front().name), QStringLiteral("Новый"));
}

void ResultsLoaderTest::sortsByTheMomentAndByTheLanguage() {
    // 09:30 in Moscow is before 08:00 in London; a time that does not read goes last.
    auto events = std::make_shared<std::vector<ResultEvent>>(std::vector<ResultEvent>{
        Finished(1, "ёлкина", "2026-12-01T08:00:00+00:00"),
        Finished(2, "Яковлев", "2026-12-01T09:30:00+03:00"),
        Finished(3, "Ежов", "вчера"),
        Finished(4, "Елисеев", "2026-12-01T07:00:00+00:00"),
        Finished(5, "ЁЛКИНА", "2026-12-01T07:30:00+00:00"),
    });
    ResultEvent started = Finished(6, "Начал", "2026-12-01T06:00:00+00:00");
    started.kind = ResultEvent::Kind::Started;
    events->push_back(started);
    ResultsTableModel model;
    model.SetEvents(events);
    QCOMPARE(model.rowCount(), 5);  // finished results only
    QCOMPARE(
        Names(model, SortedBy(model, ResultsTableModel::kTime)),
        (QStringList{QStringLiteral("Яковлев"), QStringLiteral("Елисеев"), QStringLiteral("ЁЛКИНА"),
                     QStringLiteral("ёлкина"), QStringLiteral("Ежов")}));
    // Ё beside Е, not after Я; letter case does not count, so the two Ёлкины keep their
    // order.
    QCOMPARE(
        Names(model, SortedBy(model, ResultsTableModel::kName)),
        (QStringList{QStringLiteral("Ежов"), QStringLiteral("Елисеев"), QStringLiteral("ёлкина"),
                     QStringLiteral("ЁЛКИНА"), QStringLiteral("Яковлев")}));
    QCOMPARE(
        Names(model, SortedBy(model, ResultsTableModel::kPercent)),
        (QStringList{QStringLiteral("ёлкина"), QStringLiteral("Яковлев"), QStringLiteral("Ежов"),
                     QStringLiteral("Елисеев"), QStringLiteral("ЁЛКИНА")}));
    QCOMPARE(model.index(2, ResultsTableModel::kTime).data().toString(), QStringLiteral("вчера"));
    QCOMPARE(model.index(1, ResultsTableModel::kTime).data().toString(),
             QStringLiteral("01.12.2026 09:30"));
}

ARDO_SHELL_TEST_MAIN(ResultsLoaderTest)
#include "ResultsLoaderTest.moc"
