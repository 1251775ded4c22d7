#include "assessment/Regrading.h"

#include <algorithm>

#include "assessment/Rescoring.h"
#include "assessment/ResultRecorder.h"

namespace ardo {

std::vector<Regrading::Line> Regrading::Lines(const std::vector<ResultEvent>& events,
                                              const ResultSelection& latest) const {
    const Rescoring rescoring(m_source);
    std::vector<Line> lines;
    for (const ResultEvent& event : events) {
        if (!Rescoring::IsOfTest(event, m_testFile) || !latest.Takes(event)) continue;
        // A protected result whose answers are still shut would be scored as though
        // nothing was answered: it is passed over.
        if (event.testEncoded && event.questions.empty()) continue;
        Line line{event, rescoring.Replacement(event)};
        line.changes = Rescoring::Changes(line.recorded, line.replacement);
        lines.push_back(std::move(line));
    }
    return lines;
}

int Regrading::ChangeCount(const std::vector<Line>& lines) {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const Line& line) { return line.changes; }));
}

int Regrading::Record(const std::vector<Line>& lines, const std::string& resultsFile, bool toServer,
                      ResultSpool spool, int& deferred) {
    deferred = 0;
    ResultRecorder recorder(toServer, std::move(spool));
    int recorded = 0;
    for (const Line& line : lines) {
        if (!line.changes) continue;
        const std::optional<SpooledEvent> record =
            recorder.RegradedRecord(line.replacement, resultsFile);
        if (!record) continue;
        std::string notice;  // set when the results file could not take the row now
        recorder.Write(*record, notice);
        ++recorded;
        if (!notice.empty()) ++deferred;
    }
    return recorded;
}

}  // namespace ardo
