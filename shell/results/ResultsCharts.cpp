#include "shell/results/ResultsCharts.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace ardo {

namespace {

// A bar chart with one bar per category; the value axis counts whole results. Lying bars
// leave room for long category names.
QChart* CountChart(const QString& title, const QString& barName, const QStringList& categories,
                   const QList<int>& counts, const QColor& colour, bool lying,
                   const QString& axisTitle) {
    auto* bars = new QBarSet(barName);
    bars->setColor(colour);
    int highest = 0;
    for (const int count : counts) {
        *bars << count;
        highest = std::max(highest, count);
    }
    QAbstractBarSeries* series =
        lying ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries) : new QBarSeries;
    series->append(bars);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    bars->setLabelColor(Qt::white);

    auto* chart = new QChart;
    chart->setTitle(title);
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(categories);
    chart->addAxis(categoryAxis, lying ? Qt::AlignLeft : Qt::AlignBottom);
    series->attachAxis(categoryAxis);
    auto* countAxis = new QValueAxis;
    countAxis->setLabelFormat(QStringLiteral("%d"));
    countAxis->setRange(0, std::max(1, highest + 1));
    countAxis->setTickCount(std::min(highest + 2, 11));
    // Whole numbers at the ticks: a tick between two counts gets no label that "%d" can
    // write, and the axis shows "…" for every one.
    countAxis->applyNiceNumbers();
    countAxis->setTitleText(QStringLiteral("Результатов"));
    categoryAxis->setTitleText(axisTitle);
    chart->addAxis(countAxis, lying ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(countAxis);
    return chart;
}

}  // namespace

std::array<int, 10> ResultsCharts::PercentBins(const std::vector<const ResultEvent*>& finished) {
    std::array<int, 10> bins{};
    for (const ResultEvent* event : finished) ++bins[PercentBin(event->percent)];
    return bins;
}

std::size_t ResultsCharts::PercentBin(double percent) {
    return static_cast<std::size_t>(std::clamp(static_cast<int>(percent / 10), 0, 9));
}

QChart* ResultsCharts::PercentHistogram(const std::vector<const ResultEvent*>& finished) {
    return PercentHistogram(PercentBins(finished));
}

QChart* ResultsCharts::PercentHistogram(const std::array<int, 10>& bins) {
    QStringList categories;
    QList<int> counts;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        // Short names, so that they stay whole under narrow bars: "0+", "10+", ... "90+".
        const int from = static_cast<int>(i) * 10;
        categories << QStringLiteral("%1+").arg(from);
        counts << bins[i];
    }
    return CountChart(QStringLiteral("Распределение процентов"), QStringLiteral("Результатов"),
                      categories, counts, QColor(0x3A, 0x7B, 0xD5), false,
                      QStringLiteral("Процент"));
}

QChart* ResultsCharts::MarksChart(const ResultSummary& summary) {
    QStringList categories;
    QList<int> counts;
    for (const auto& [mark, count] : summary.marks) {
        categories << (mark.empty() ? QStringLiteral("без оценки") : QString::fromStdString(mark));
        counts << count;
    }
    return CountChart(QStringLiteral("Оценки"), QStringLiteral("Получили"), categories, counts,
                      QColor(0x4C, 0xAF, 0x50), true, QString());
}

}  // namespace ardo
