#include "shell/results/ResultsFilterModel.h"

#include "shell/results/ResultsTableModel.h"

namespace ardo {

ResultsFilterModel::ResultsFilterModel(ResultsTableModel* results, QObject* parent)
    : QSortFilterProxyModel(parent), m_results(results) {
    setSourceModel(results);
    setSortRole(ResultsTableModel::kSortRole);
    setSortLocaleAware(true);
    setSortCaseSensitivity(Qt::CaseInsensitive);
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

const ResultEvent& ResultsFilterModel::EventAt(const QModelIndex& index) const {
    return m_results->EventAt(mapToSource(index).row());
}

std::vector<ResultEvent> ResultsFilterModel::ShownEvents() const {
    std::vector<ResultEvent> shown;
    shown.reserve(static_cast<std::size_t>(rowCount()));
    for (int row = 0; row < rowCount(); ++row) shown.push_back(EventAt(index(row, 0)));
    return shown;
}

}  // namespace ardo
