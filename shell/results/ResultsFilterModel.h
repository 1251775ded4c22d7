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

    // The results shown, in the order shown.
    std::vector<ResultEvent> ShownEvents() const;
    const ResultEvent& EventAt(const QModelIndex& index) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    ResultsTableModel* m_results;
    ResultSelection m_selection;
};

}  // namespace ardo
