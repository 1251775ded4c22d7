#pragma once

#include <QAbstractListModel>

#include <future>
#include <string>
#include <vector>

namespace ardo {

class TestCatalogue;

// The start dialog's list of tests, read straight from the catalogue: one row per entry,
// shown by its list text, with the entry's path index (Qt::UserRole) and its file's path
// (Qt::ToolTipRole). No item objects are made: each row keeps its text and its path index,
// and the box's strings are made only for the rows it asks for, so that ten thousand tests
// cost little more at start than a few.
class TestListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TestListModel(const TestCatalogue& catalogue, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The catalogue was read anew or had entries added anywhere: every row is read again.
    void Reload();
    // Reload in two halves, so that the rows of a large catalogue are made on a thread of
    // their own while the caller does other work: from BeginReload on until EndReload,
    // which tells the views, the catalogue must not change.
    void BeginReload();
    void EndReload();
    // The catalogue has one entry more, at position, and nothing else moved: the row is
    // inserted, and the texts of rows that changed with it (another entry of the same
    // title now names its file) are told.
    void InsertRow(int position);

private:
    struct Row {
        std::string text;    // what the row shows, UTF-8
        int pathIndex = -1;  // into the catalogue's paths, which are only ever added to
    };
    static std::vector<Row> RowsOf(const TestCatalogue& catalogue);

    const TestCatalogue& m_catalogue;
    // The rows as the views last heard of them, in the catalogue's order: between a change
    // of the catalogue and the model's telling of it, they still answer as before.
    std::vector<Row> m_rows;
    std::future<std::vector<Row>> m_reading;  // the rows BeginReload is making
};

}  // namespace ardo
