#include "shell/results/ResultsFilterModel.h"

#include "shell/results/ResultsTableModel.h"

namespace ardo {

ResultsFilterModel::ResultsFilterModel(ResultsTableModel* results, QObject* parent)
    : QSortFilterProxyModel(parent), m_results(results) {
    setSourceModel(results);
}

void ResultsFilterModel::SetSelection(ResultSelection selection) {
    m_selection = std::move(selection);
    // A regraded result hides the one it replaces, and an attempts choice compares a
    // pupil's results: the selection sees them all first.
    m_selection.ClearSurvey();
    ResultsReader::Row result;
    for (int row = 0; row < m_results->rowCount(); ++row) {
        m_results->Rows().ReadRow(m_results->StoreRow(row), result, false);
        m_selection.Survey(result);
    }
    invalidateFilter();
}

bool ResultsFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (sourceParent.isValid()) return false;
    m_results->Rows().ReadRow(m_results->StoreRow(sourceRow), m_row, false);
    return m_selection.Takes(m_row);
}

bool ResultsFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return m_results->SortsBefore(left.column(), left.row(), right.row());
}

ResultEvent ResultsFilterModel::EventAt(const QModelIndex& index) const {
    return m_results->EventAt(mapToSource(index).row());
}

std::vector<std::size_t> ResultsFilterModel::ShownRows() const {
    std::vector<std::size_t> shown;
    shown.reserve(static_cast<std::size_t>(rowCount()));
    for (int row = 0; row < rowCount(); ++row) {
        shown.push_back(m_results->StoreRow(mapToSource(index(row, 0)).row()));
    }
    return shown;
}

EachResult ResultsFilterModel::EachShown() const {
    return [shown = ShownRows(),
            rows = m_results->Store()](const std::function<void(const ResultEvent&)>& take) {
        for (const std::size_t at : shown) take(rows->EventAt(at));
    };
}

}  // namespace ardo
