#pragma once

#include <QAbstractProxyModel>

#include <cstdint>
#include <functional>
#include <vector>

#include "results/ResultEvent.h"
#include "results/ResultSelection.h"
#include "shell/results/ResultsTableModel.h"

namespace ardo {

// The results the table shows: those the selection takes (a test or all, a range of days,
// a part of the name in any letter case, the latest of a regraded result, the attempts
// chosen), sorted by any column. The selection is set again whenever the results change.
// The rows are filtered and sorted by the keys the table works out once (a general proxy
// would make two indexes at each of the million comparisons a hundred thousand rows
// take). Rows that sort the same keep the table's order when the rows are new, and the
// order they were in when they are sorted again; a row a changed selection brings in
// goes after those that sort the same as it.
class ResultsFilterModel : public QAbstractProxyModel {
    Q_OBJECT

public:
    explicit ResultsFilterModel(ResultsTableModel* results, QObject* parent = nullptr);

    void SetSelection(ResultSelection selection);
    // Shows these results, chosen by this selection.
    void SetRows(ResultsTableModel::Events events, ResultSelection selection);

    // The results shown, in the order shown, by their places in the table's store (good
    // until its events are set again).
    std::vector<std::uint32_t> ShownRows() const;
    // The same results one at a time, each made an event as it is taken, for a long export.
    EachResult EachShown() const;
    ResultEvent EventAt(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // The selection shown every row; whether it takes a row of the table.
    void Survey();
    bool Takes(int row) const;
    // Whether a row of the table comes before another in the order shown.
    bool ShownBefore(int row, int other) const;
    // The rows the selection takes, in the table's order, then sorted.
    void Choose();
    void Sort();
    void Place();  // m_placed after m_shown
    // The rows the selection takes now, those shown before kept in their order.
    void ChooseAgain();
    // The same, the views' places kept on the rows they were on.
    void ChooseKeepingPlaces();
    // Runs reorder between the layout's signals, the persistent places (the selection, the
    // current row) following their rows.
    void KeepingPlaces(const std::function<void()>& reorder);

    ResultsTableModel* m_results;
    ResultSelection m_selection;
    std::vector<int> m_shown;   // the table's rows shown, in the order shown
    std::vector<int> m_placed;  // each table row's place in m_shown, -1 where not shown
    int m_sortColumn = -1;      // none until a view asks
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    mutable ResultsReader::Row m_row;  // the row asked about last, kept for its room
};

}  // namespace ardo
