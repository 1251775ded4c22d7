#pragma once

#include <array>
#include <vector>

#include "results/ResultAnalysis.h"
#include "results/ResultEvent.h"

class QChart;

namespace ardo {

// The two charts of the results summary, drawn with Qt Charts.
class ResultsCharts {
public:
    // Ten bins of ten percentage points each, the last taking 100 % too; a result below
    // 0 % (negative scores) counts in the first, one above 100 % in the last.
    static std::array<int, 10> PercentBins(const std::vector<const ResultEvent*>& finished);

    // The bin of one percentage.
    static std::size_t PercentBin(double percent);
    // A histogram of the results' percentages.
    static QChart* PercentHistogram(const std::vector<const ResultEvent*>& finished);
    // The same of results already counted in their bins.
    static QChart* PercentHistogram(const std::array<int, 10>& bins);
    // How many got each mark.
    static QChart* MarksChart(const ResultSummary& summary);
};

}  // namespace ardo
