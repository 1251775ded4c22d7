// The rows the results table shows, without the window: which the selection takes, in
// what order when rows sort the same, and a selected row followed through a sort and a
// changed selection.

#include <QItemSelectionModel>
#include <QPersistentModelIndex>

#include <memory>

#include "results/ResultSelection.h"
#include "shell/results/ResultsFilterModel.h"
#include "shell/results/ResultsTableModel.h"
#include "tests/support/qt/ShellTest.h"

using namespace ardo;

namespace {

ResultEvent Finished(int number, const std::string& name, int points) {
    ResultEvent event;
    event.id = "00000000-0000-4000-8000-" + std::string(12 - std::to_string(number).size(), '0') +
               std::to_string(number);
    event.kind = ResultEvent::Kind::Finished;
    event.time = "2026-12-01T09:0" + std::to_string(number % 10) + ":00+03:00";
    event.name = name;
    event.testTitle = "Дроби";
    event.testFile = "/nowhere/fractions.q";
    event.points = points;
    event.maxPoints = 4;
    event.percent = points * 25.0;
    return event;
}

ResultSelection Named(const std::string& part) {
    ResultSelection selection;
    selection.SetName(part);
    return selection;
}

QStringList Names(const QAbstractItemModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names << model.index(row, ResultsTableModel::kName).data().toString();
    }
    return names;
}

// Anna, Boris, Vera and Gleb with 3 points, Dina with 1, in the order of their times.
std::shared_ptr<ResultRowStore> Class() {
    auto rows = std::make_shared<ResultRowStore>();
    for (const ResultEvent& event :
         {Finished(1, "Анна", 3), Finished(2, "Борис", 3), Finished(3, "Вера", 3),
          Finished(4, "Глеб", 3), Finished(5, "Дина", 1)}) {
        rows->Add(event);
    }
    return rows;
}

}  // namespace

class ResultsFilterModelTest : public QObject {
    Q_OBJECT

private slots:
    void keepsTheOrderOfRowsThatSortTheSame();
    void followsTheSelectedRow();
};

void ResultsFilterModelTest::keepsTheOrderOfRowsThatSortTheSame() {
    ResultsTableModel table;
    ResultsFilterModel shown(&table);
    shown.sort(ResultsTableModel::kPoints, Qt::DescendingOrder);
    shown.SetRows(Class(), Named("р"));  // Борис, Вера
    QCOMPARE(Names(shown), (QStringList{QStringLiteral("Борис"), QStringLiteral("Вера")}));
    // Rows a changed selection brings in go after those that sort the same, in the
    // table's order among themselves.
    shown.SetSelection(ResultSelection());
    QCOMPARE(Names(shown),
             (QStringList{QStringLiteral("Борис"), QStringLiteral("Вера"), QStringLiteral("Анна"),
                          QStringLiteral("Глеб"), QStringLiteral("Дина")}));
    // Sorted the other way, equal rows keep the order they were in.
    shown.sort(ResultsTableModel::kPoints, Qt::AscendingOrder);
    QCOMPARE(Names(shown),
             (QStringList{QStringLiteral("Дина"), QStringLiteral("Борис"), QStringLiteral("Вера"),
                          QStringLiteral("Анна"), QStringLiteral("Глеб")}));
    // New rows start from the table's order again.
    shown.SetRows(Class(), ResultSelection());
    QCOMPARE(Names(shown),
             (QStringList{QStringLiteral("Дина"), QStringLiteral("Анна"), QStringLiteral("Борис"),
                          QStringLiteral("Вера"), QStringLiteral("Глеб")}));
    QCOMPARE(shown.ShownRows(), (std::vector<std::uint32_t>{4, 0, 1, 2, 3}));
    QCOMPARE(QString::fromStdString(shown.EventAt(shown.index(0, 0)).name), QStringLiteral("Дина"));
}

void ResultsFilterModelTest::followsTheSelectedRow() {
    ResultsTableModel table;
    ResultsFilterModel shown(&table);
    shown.sort(ResultsTableModel::kTime, Qt::AscendingOrder);
    shown.SetRows(Class(), ResultSelection());
    QItemSelectionModel selection(&shown);
    selection.setCurrentIndex(shown.index(2, ResultsTableModel::kName),
                              QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
    const auto selectedName = [&] { return selection.currentIndex().data().toString(); };
    QCOMPARE(selectedName(), QStringLiteral("Вера"));
    shown.sort(ResultsTableModel::kTime, Qt::DescendingOrder);
    QCOMPARE(selection.currentIndex().row(), 2);
    shown.sort(ResultsTableModel::kName, Qt::DescendingOrder);
    QCOMPARE(selectedName(), QStringLiteral("Вера"));
    QCOMPARE(selection.currentIndex().row(), 2);  // Дина, Глеб, Вера, ...
    shown.SetSelection(Named("в"));               // Вера alone, now the first row
    QCOMPARE(shown.rowCount(), 1);
    QCOMPARE(selection.currentIndex().row(), 0);
    QVERIFY(selection.isRowSelected(0));
    // A row the selection leaves out is no longer selected.
    shown.SetSelection(Named("б"));
    QVERIFY(!selection.currentIndex().isValid());
    QVERIFY(!selection.hasSelection());
}

ARDO_SHELL_TEST_MAIN(ResultsFilterModelTest)
#include "ResultsFilterModelTest.moc"
