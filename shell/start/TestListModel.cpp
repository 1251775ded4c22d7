#include "shell/start/TestListModel.h"

#include <QFile>

#include <utility>

#include "catalogue/TestCatalogue.h"

namespace ardo {

TestListModel::TestListModel(const TestCatalogue& catalogue, QObject* parent)
    : QAbstractListModel(parent), m_catalogue(catalogue), m_rows(RowsOf(catalogue)) {}

std::vector<TestListModel::Row> TestListModel::RowsOf(const TestCatalogue& catalogue) {
    std::vector<std::string> texts = catalogue.ListTexts();
    std::vector<Row> rows;
    rows.reserve(texts.size());
    for (int i = 0; i < catalogue.Count(); ++i) {
        rows.push_back({std::move(texts[i]), catalogue.At(i).pathIndex});
    }
    return rows;
}

int TestListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant TestListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.model() != this || index.row() >= rowCount()) return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromStdString(row.text);
        case Qt::UserRole:
            return row.pathIndex;
        case Qt::ToolTipRole:
            return QFile::decodeName(QByteArray::fromStdString(m_catalogue.Paths()[row.pathIndex]));
        default:
            return {};
    }
}

void TestListModel::Reload() {
    BeginReload();
    EndReload();
}

void TestListModel::BeginReload() {
    // On a thread of its own where one can be had, else at EndReload.
    m_reading = std::async(std::launch::async | std::launch::deferred,
                           [&catalogue = m_catalogue] { return RowsOf(catalogue); });
}

void TestListModel::EndReload() {
    if (!m_reading.valid()) return;
    std::vector<Row> rows = m_reading.get();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TestListModel::InsertRow(int position) {
    std::vector<std::string> texts = m_catalogue.ListTexts();
    // First the rows listed before whose texts the new entry changed (one of the same title
    // now shows its file's name), then the new row itself.
    int first = -1;
    int last = -1;
    for (int row = 0; row < rowCount(); ++row) {
        std::string& text = texts[row < position ? row : row + 1];
        if (m_rows[row].text == text) continue;
        m_rows[row].text = std::move(text);
        if (first < 0) first = row;
        last = row;
    }
    if (first >= 0) emit dataChanged(index(first), index(last), {Qt::DisplayRole, Qt::EditRole});
    beginInsertRows(QModelIndex(), position, position);
    m_rows.insert(m_rows.begin() + position,
                  Row{std::move(texts[position]), m_catalogue.At(position).pathIndex});
    endInsertRows();
}

}  // namespace ardo
