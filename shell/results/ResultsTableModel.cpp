#include "shell/results/ResultsTableModel.h"

#include <QLocale>

namespace ardo {

namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace

ResultsTableModel::ResultsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

QDateTime ResultsTableModel::EventTime(const ResultEvent& event) {
    return QDateTime::fromString(Text(event.time), Qt::ISODate);
}

QString ResultsTableModel::PercentText(double percent) {
    return QLocale(QLocale::Russian).toString(percent, 'f', 1) + QStringLiteral(" %");
}

void ResultsTableModel::SetEvents(const std::vector<ResultEvent>& events) {
    beginResetModel();
    m_rows.clear();
    for (const ResultEvent& event : events) {
        if (event.kind != ResultEvent::Kind::Finished) continue;
        m_rows.push_back({event, EventTime(event)});
    }
    endResetModel();
}

int ResultsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ResultsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return DisplayValue(row, index.column());
        case kSortRole:
            return SortValue(row, index.column());
        case Qt::TextAlignmentRole:
            return index.column() >= kPoints && index.column() <= kPercent
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant();
        default:
            return {};
    }
}

QVariant ResultsTableModel::DisplayValue(const Row& row, int column) const {
    const ResultEvent& event = row.event;
    switch (column) {
        case kTime:
            return row.time.isValid() ? row.time.toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                                      : Text(event.time);
        case kName:
            return Text(event.name);
        case kTest:
            return Text(event.testTitle);
        case kPoints:
            return event.points;
        case kMaxPoints:
            return event.maxPoints;
        case kPercent:
            return PercentText(event.percent);
        case kMark:
            return Text(event.mark);
        case kComputer:
            return Text(event.computer);
        case kAwayCount:
            return event.awayCount;
        case kAwaySeconds:
            return event.awaySeconds;
        default:
            return {};
    }
}

QVariant ResultsTableModel::SortValue(const Row& row, int column) const {
    switch (column) {
        case kTime:
            return row.time.isValid() ? QVariant(row.time) : QVariant(Text(row.event.time));
        case kPercent:
            return row.event.percent;
        default:
            return DisplayValue(row, column);
    }
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case kTime:
            return QStringLiteral("Время");
        case kName:
            return QStringLiteral("Тестируемый");
        case kTest:
            return QStringLiteral("Тест");
        case kPoints:
            return QStringLiteral("Баллы");
        case kMaxPoints:
            return QStringLiteral("Максимум");
        case kPercent:
            return QStringLiteral("Процент");
        case kMark:
            return QStringLiteral("Оценка");
        case kComputer:
            return QStringLiteral("Компьютер");
        case kAwayCount:
            return QStringLiteral("Уходов из окна");
        case kAwaySeconds:
            return QStringLiteral("Секунд вне окна");
        default:
            return {};
    }
}

}  // namespace ardo
