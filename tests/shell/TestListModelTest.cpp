// The start dialog's list model reads the catalogue in place: each entry's text, path index
// and file, rows inserted where the catalogue put them with the texts that changed with
// them told, and a reload after entries were added anywhere.

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QSignalSpy>

#include "catalogue/TestCatalogue.h"
#include "shell/common/Cp1251Text.h"
#include "shell/start/TestListModel.h"
#include "tests/support/qt/ShellTest.h"

using namespace ardo;

namespace {

QStringList Texts(const QAbstractItemModel& model) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.data(model.index(row, 0)).toString();
    }
    return texts;
}

}  // namespace

class TestListModelTest : public QObject {
    Q_OBJECT

private slots:
    void rowsAreTheCatalogueEntries();
    void anInsertedRowRenamesTheEntryOfTheSameTitle();
    void reloadReadsEntriesAddedAnywhere();
};

void TestListModelTest::rowsAreTheCatalogueEntries() {
    TestCatalogue catalogue;
    catalogue.AddTest(ToCp1251(QStringLiteral("Физика")), "/class/b.q");
    catalogue.AddTest(ToCp1251(QStringLiteral("Алгебра &#8730;")), "/class/a.q");
    TestListModel model(catalogue);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(Texts(model), (QStringList{QStringLiteral("Алгебра √"), QStringLiteral("Физика")}));
    const QModelIndex first = model.index(0, 0);
    QCOMPARE(model.data(first, Qt::EditRole).toString(), QStringLiteral("Алгебра √"));
    QCOMPARE(model.data(first, Qt::UserRole).toInt(), catalogue.At(0).pathIndex);
    QCOMPARE(model.data(first, Qt::ToolTipRole).toString(), QStringLiteral("/class/a.q"));
    QVERIFY(!model.data(first, Qt::DecorationRole).isValid());
    QVERIFY(!model.data(model.index(2, 0)).isValid());
    QCOMPARE(model.rowCount(first), 0);  // a list: no row has rows of its own
}

void TestListModelTest::anInsertedRowRenamesTheEntryOfTheSameTitle() {
    TestCatalogue catalogue;
    catalogue.AddTest("Alpha", "/class/alpha.q");
    catalogue.AddTest("Zeta", "/class/zeta.q");
    TestListModel model(catalogue);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QComboBox box;
    box.setModel(&model);
    box.setCurrentIndex(1);  // Zeta
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    const int position = catalogue.AddTest("Alpha", "/other/alpha-2.q");
    QCOMPARE(position, 1);
    model.InsertRow(position);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 1);
    QCOMPARE(inserted.first().at(2).toInt(), 1);
    // Only the entry listed before, now told apart by its file's name, changed its text.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 0);
    QCOMPARE(Texts(model),
             (QStringList{QStringLiteral("Alpha (alpha.q)"), QStringLiteral("Alpha (alpha-2.q)"),
                          QStringLiteral("Zeta")}));
    QCOMPARE(box.itemText(0), QStringLiteral("Alpha (alpha.q)"));
    // The box still shows the test it showed, now one row further down.
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(box.currentText(), QStringLiteral("Zeta"));

    // A title of its own changes no other row.
    changed.clear();
    model.InsertRow(catalogue.AddTest("Beta", "/class/beta.q"));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(box.count(), 4);
    QCOMPARE(box.currentText(), QStringLiteral("Zeta"));
}

void TestListModelTest::reloadReadsEntriesAddedAnywhere() {
    TestCatalogue catalogue;
    TestListModel model(catalogue);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    catalogue.AddTest("Omega", "/class/omega.q");
    catalogue.AddTest("Delta", "/class/delta.q");
    QCOMPARE(model.rowCount(), 0);  // as the views last heard
    model.Reload();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(Texts(model), (QStringList{QStringLiteral("Delta"), QStringLiteral("Omega")}));
    QCOMPARE(model.data(model.index(1, 0), Qt::ToolTipRole).toString(),
             QStringLiteral("/class/omega.q"));

    // In two halves the views hear of the new rows only at the end.
    catalogue.AddTest("Alpha", "/class/alpha.q");
    model.BeginReload();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(reset.size(), 1);
    model.EndReload();
    QCOMPARE(reset.size(), 2);
    QCOMPARE(Texts(model), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Delta"),
                                        QStringLiteral("Omega")}));
    model.EndReload();  // nothing begun: nothing told
    QCOMPARE(reset.size(), 2);
}

ARDO_SHELL_TEST_MAIN(TestListModelTest)
#include "TestListModelTest.moc"
