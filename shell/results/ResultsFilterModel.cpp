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

void ResultsFilterModel::SetTest(const QString& testKey) {
    m_testKey = testKey;
    invalidateFilter();
}

void ResultsFilterModel::SetDateRange(const QDate& from, const QDate& to) {
    m_from = from;
    m_to = to;
    invalidateFilter();
}

void ResultsFilterModel::SetName(const QString& text) {
    m_name = text.trimmed();
    invalidateFilter();
}

bool ResultsFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex row = m_results->index(sourceRow, 0, sourceParent);
    if (!m_testKey.isEmpty() &&
        m_results->data(row, ResultsTableModel::kTestKeyRole).toString() != m_testKey) {
        return false;
    }
    const QDate date = m_results->data(row, ResultsTableModel::kDateRole).toDate();
    if (m_from.isValid() && (!date.isValid() || date < m_from)) return false;
    if (m_to.isValid() && (!date.isValid() || date > m_to)) return false;
    if (!m_name.isEmpty()) {
        const QString name =
            m_results
                ->data(m_results->index(sourceRow, ResultsTableModel::kName, sourceParent),
                       Qt::DisplayRole)
                .toString();
        if (!name.contains(m_name, Qt::CaseInsensitive)) return false;
    }
    return true;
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
