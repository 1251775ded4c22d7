#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "results/ResultEvent.h"
#include "results/ResultRowStore.h"

namespace ardo {

// The finished results as a table: one row per result, one column per figure. The rows
// refer to the results of the store they were given, which they keep, rather than copy
// them, and a cell's text is made only when it is asked for (the rows in view); what each
// column sorts by is worked out once per store (numbers as numbers, the time as a time,
// texts in the language's order), not at each comparison.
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
        kDuration,
        kColumnCount
    };
    using Events = std::shared_ptr<const ResultRowStore>;

    explicit ResultsTableModel(QObject* parent = nullptr);

    // Shows these results; events that are not finished results are left out.
    void SetEvents(Events events);
    void SetEvents(const std::shared_ptr<const std::vector<ResultEvent>>& events);
    // The row's result, made an event.
    ResultEvent EventAt(int row) const { return m_events->EventAt(StoreRow(row)); }
    // Where the row's result is in the store.
    std::size_t StoreRow(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    const ResultRowStore& Rows() const { return *m_events; }
    const Events& Store() const { return m_events; }
    // Whether the row sorts before the other one by the column.
    bool SortsBefore(int column, int row, int other) const;

    // The moment an event's time names; invalid when it does not read.
    static QDateTime EventTime(const ResultEvent& event);
    // A percentage as the window writes it: "66,7 %".
    static QString PercentText(double percent);
    // How long an attempt took: "7:05" (minutes and seconds), "1:02:05" past an hour.
    static QString DurationText(long long seconds);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // No time or duration, which no time or duration read from a file can be.
    static constexpr std::int64_t kUnknown = std::numeric_limits<std::int64_t>::min();

    QVariant DisplayValue(std::size_t at, int column) const;
    std::int64_t Duration(std::size_t row) const {
        return m_durations.empty() ? kUnknown : m_durations[row];
    }
    // The place of each row's text of the column among the column's texts.
    const std::vector<std::uint32_t>& TextRanks(int column) const;

    Events m_events;
    std::vector<std::uint32_t> m_rows;  // the finished events' places in m_events
    // Each row's time in seconds, kUnknown where it does not read.
    std::vector<std::int64_t> m_times;
    // How long each row's attempt took, in seconds; kUnknown where its start is not known,
    // and empty while no row's is (results written before attempts were linked).
    std::vector<std::int64_t> m_durations;
    mutable std::array<std::vector<std::uint32_t>, kColumnCount> m_textRanks;
};

}  // namespace ardo
