#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>

#include <vector>

#include "results/ResultEvent.h"

namespace ardo {

// The finished results as a table: one row per result, one column per figure. Each cell
// also gives the value to sort by (kSortRole: numbers as numbers, the time as a time).
class ResultsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        kTime,
        kName,
        kTest,
        kPoints,
        kMaxPoints,
        kPercent,
        kMark,
        kComputer,
        kAwayCount,
        kAwaySeconds,
        kColumnCount
    };
    static constexpr int kSortRole = Qt::UserRole;

    explicit ResultsTableModel(QObject* parent = nullptr);

    // Shows these results; events that are not finished results are left out.
    void SetEvents(const std::vector<ResultEvent>& events);
    const ResultEvent& EventAt(int row) const {
        return m_rows[static_cast<std::size_t>(row)].event;
    }

    // The moment an event's time names; invalid when it does not read.
    static QDateTime EventTime(const ResultEvent& event);
    // A percentage as the window writes it: "66,7 %".
    static QString PercentText(double percent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        ResultEvent event;
        QDateTime time;
    };
    QVariant DisplayValue(const Row& row, int column) const;
    QVariant SortValue(const Row& row, int column) const;

    std::vector<Row> m_rows;
};

}  // namespace ardo
