#pragma once

#include <QSortFilterProxyModel>

#include <vector>

#include "results/ResultEvent.h"
#include "results/ResultSelection.h"

namespace ardo {

class ResultsTableModel;

// The results the table shows: those the selection takes (a test or all, a range of days,
// a part of the name in any letter case, the latest of a regraded result, the attempts
// chosen), sorted by any column. The selection is set again whenever the results change.
class ResultsFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit ResultsFilterModel(ResultsTableModel* results, QObject* parent = nullptr);

    void SetSelection(ResultSelection selection);

    // The results shown, in the order shown, by their places in the table's store (good
    // until its events are set again).
    std::vector<std::size_t> ShownRows() const;
    // The same results one at a time, each made an event as it is taken, for a long export.
    EachResult EachShown() const;
    ResultEvent EventAt(const QModelIndex& index) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    ResultsTableModel* m_results;
    ResultSelection m_selection;
    mutable ResultsReader::Row m_row;  // the row filtered last, kept for its room
};

}  // namespace ardo
