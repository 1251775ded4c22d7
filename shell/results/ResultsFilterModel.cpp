#include "shell/results/ResultsFilterModel.h"

#include <algorithm>

namespace ardo {

ResultsFilterModel::ResultsFilterModel(ResultsTableModel* results, QObject* parent)
    : QAbstractProxyModel(parent), m_results(results) {
    setSourceModel(results);
    connect(results, &QAbstractItemModel::modelAboutToBeReset, this,
            &ResultsFilterModel::beginResetModel);
    connect(results, &QAbstractItemModel::modelReset, this, [this] {
        Choose();
        endResetModel();
    });
    connect(results, &QAbstractItemModel::headerDataChanged, this,
            &ResultsFilterModel::headerDataChanged);
}

void ResultsFilterModel::SetSelection(ResultSelection selection) {
    m_selection = std::move(selection);
    ChooseKeepingPlaces();
}

void ResultsFilterModel::SetRows(ResultsTableModel::Events events, ResultSelection selection) {
    m_selection = std::move(selection);
    m_results->SetEvents(std::move(events));  // chosen as the table is reset
}

void ResultsFilterModel::Survey() {
    const ResultRowStore& rows = m_results->Rows();
    // A regraded result hides the one it replaces, and an attempts choice compares a
    // pupil's results: the selection sees them all first.
    m_selection.ClearSurvey();
    ResultsReader::Row row;
    for (int at = 0; at < m_results->rowCount(); ++at) {
        rows.ReadRow(m_results->StoreRow(at), row, false);
        m_selection.Survey(row);
    }
}

bool ResultsFilterModel::Takes(int row) const {
    m_results->Rows().ReadRow(m_results->StoreRow(row), m_row, false);
    return m_selection.Takes(m_row);
}

bool ResultsFilterModel::ShownBefore(int row, int other) const {
    if (m_sortColumn < 0 || m_sortColumn >= m_results->columnCount()) return row < other;
    return m_sortOrder == Qt::AscendingOrder ? m_results->SortsBefore(m_sortColumn, row, other)
                                             : m_results->SortsBefore(m_sortColumn, other, row);
}

void ResultsFilterModel::Choose() {
    Survey();
    m_shown.clear();
    for (int at = 0; at < m_results->rowCount(); ++at) {
        if (Takes(at)) m_shown.push_back(at);
    }
    Sort();
}

void ResultsFilterModel::Sort() {
    const auto before = [this](int a, int b) { return ShownBefore(a, b); };
    // Rows read in time order are shown in it as a rule: they are looked through once, not
    // sorted in a million comparisons that move none of them.
    if (!std::is_sorted(m_shown.begin(), m_shown.end(), before)) {
        std::stable_sort(m_shown.begin(), m_shown.end(), before);
    }
    Place();
}

void ResultsFilterModel::Place() {
    m_placed.assign(static_cast<std::size_t>(m_results->rowCount()), -1);
    for (std::size_t place = 0; place < m_shown.size(); ++place) {
        m_placed[static_cast<std::size_t>(m_shown[place])] = static_cast<int>(place);
    }
}

void ResultsFilterModel::ChooseAgain() {
    Survey();
    // The rows still taken keep their order; a row taken now goes after those that sort
    // the same as it, the rows that go to one place in the table's order.
    std::vector<int> kept;
    kept.reserve(m_shown.size());
    for (const int row : m_shown) {
        if (Takes(row)) kept.push_back(row);
    }
    std::vector<std::pair<std::size_t, int>> added;
    for (int at = 0; at < m_results->rowCount(); ++at) {
        if (m_placed[static_cast<std::size_t>(at)] >= 0 || !Takes(at)) continue;
        const auto place = std::upper_bound(kept.begin(), kept.end(), at,
                                            [this](int a, int b) { return ShownBefore(a, b); });
        added.emplace_back(static_cast<std::size_t>(place - kept.begin()), at);
    }
    std::stable_sort(added.begin(), added.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_shown.clear();
    m_shown.reserve(kept.size() + added.size());
    auto next = added.begin();
    for (std::size_t place = 0; place <= kept.size(); ++place) {
        for (; next != added.end() && next->first == place; ++next) m_shown.push_back(next->second);
        if (place < kept.size()) m_shown.push_back(kept[place]);
    }
    Place();
}

void ResultsFilterModel::ChooseKeepingPlaces() {
    KeepingPlaces([this] { ChooseAgain(); });
}

void ResultsFilterModel::sort(int column, Qt::SortOrder order) {
    if (column == m_sortColumn && order == m_sortOrder) return;
    m_sortColumn = column;
    m_sortOrder = order;
    // Rows that sort the same keep the order they were in.
    KeepingPlaces([this] { Sort(); });
}

void ResultsFilterModel::KeepingPlaces(const std::function<void()>& reorder) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList places = persistentIndexList();
    QModelIndexList sources;
    sources.reserve(places.size());
    for (const QModelIndex& place : places) sources << mapToSource(place);
    reorder();
    QModelIndexList moved;
    moved.reserve(places.size());
    for (const QModelIndex& source : sources) moved << mapFromSource(source);
    changePersistentIndexList(places, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ResultsFilterModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int ResultsFilterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_results->columnCount();
}

QModelIndex ResultsFilterModel::index(int row, int column, const QModelIndex& parent) const {
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex ResultsFilterModel::parent(const QModelIndex&) const {
    return {};
}

QModelIndex ResultsFilterModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || proxyIndex.model() != this ||
        proxyIndex.row() >= static_cast<int>(m_shown.size())) {
        return {};
    }
    return m_results->index(m_shown[static_cast<std::size_t>(proxyIndex.row())],
                            proxyIndex.column());
}

QModelIndex ResultsFilterModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.row() >= static_cast<int>(m_placed.size())) {
        return {};
    }
    const int place = m_placed[static_cast<std::size_t>(sourceIndex.row())];
    return place < 0 ? QModelIndex() : index(place, sourceIndex.column());
}

QVariant ResultsFilterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) return m_results->headerData(section, orientation, role);
    return QAbstractProxyModel::headerData(section, orientation, role);
}

ResultEvent ResultsFilterModel::EventAt(const QModelIndex& index) const {
    return m_results->EventAt(mapToSource(index).row());
}

std::vector<std::uint32_t> ResultsFilterModel::ShownRows() const {
    std::vector<std::uint32_t> shown;
    shown.reserve(m_shown.size());
    for (const int row : m_shown) {
        shown.push_back(static_cast<std::uint32_t>(m_results->StoreRow(row)));
    }
    return shown;
}

EachResult ResultsFilterModel::EachShown() const {
    return [shown = ShownRows(),
            rows = m_results->Store()](const std::function<void(const ResultEvent&)>& take) {
        for (const std::uint32_t at : shown) take(rows->EventAt(at));
    };
}

}  // namespace ardo
