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
    for (int row = 0; row < m_results->rowCount(); ++row)
        m_selection.Survey(m_results->EventAt(row));
    invalidateFilter();
}

bool ResultsFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    return !sourceParent.isValid() && m_selection.Takes(m_results->EventAt(sourceRow));
}

bool ResultsFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return m_results->SortsBefore(left.column(), left.row(), right.row());
}

const ResultEvent& ResultsFilterModel::EventAt(const QModelIndex& index) const {
    return m_results->EventAt(mapToSource(index).row());
}

std::vector<const ResultEvent*> ResultsFilterModel::ShownEvents() const {
    std::vector<const ResultEvent*> shown;
    shown.reserve(static_cast<std::size_t>(rowCount()));
    for (int row = 0; row < rowCount(); ++row) shown.push_back(&EventAt(index(row, 0)));
    return shown;
}

EachResult ResultsFilterModel::EachShown() const {
    return [shown = ShownEvents()](const std::function<void(const ResultEvent&)>& take) {
        for (const ResultEvent* event : shown) take(*event);
    };
}

}  // namespace ardo
