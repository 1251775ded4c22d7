#pragma once

#include <QDate>
#include <QSortFilterProxyModel>
#include <QString>

#include <vector>

#include "results/ResultEvent.h"

namespace ardo {

class ResultsTableModel;

// The results the table shows: those of one test (or of all), within a date range, whose
// test-taker's name holds the typed text (in any letter case); sorted by any column.
class ResultsFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit ResultsFilterModel(ResultsTableModel* results, QObject* parent = nullptr);

    // A test's key (ResultAnalysis::TestKey); empty for every test.
    void SetTest(const QString& testKey);
    // The first and the last day shown; a null date leaves that end open.
    void SetDateRange(const QDate& from, const QDate& to);
    void SetName(const QString& text);

    // The results shown, in the order shown.
    std::vector<ResultEvent> ShownEvents() const;
    const ResultEvent& EventAt(const QModelIndex& index) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    ResultsTableModel* m_results;
    QString m_testKey;
    QDate m_from;
    QDate m_to;
    QString m_name;
};

}  // namespace ardo
