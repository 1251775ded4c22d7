#pragma once

#include <optional>
#include <string>

#include "assessment/Journal.h"
#include "assessment/ScoredResult.h"
#include "documents/TestSource.h"
#include "results/ResultEvent.h"
#include "results/ResultSpool.h"

namespace ardo {

// Writes the results file rows of a test with a journal: "начат" when its test page is
// written, "завершён", with the journal record, when its result is scored. What a journal
// or a results file cannot take goes to the user's spool, and the result page says so in
// one line.
class ResultRecorder {
public:
    // The spool that takes what cannot be written; the user's own by default. With
    // toServer every event also goes to the spool marked for the results server, from
    // where the program hands it over in the background (by default: when the settings
    // name a server).
    explicit ResultRecorder(ResultSpool spool = ResultSpool(ResultSpool::DefaultFolder()),
                            bool toServer = IsServerSet());

    // Whether the settings name a results server.
    static bool IsServerSet();

    // After the test page of a "StartTest" request was written. Only a test whose first
    // LOG tag names a journal gets a row.
    void RecordStarted(TestSource& source, const std::string& query);
    // For a scored "Ready" request whose journal the test names: appends the journal record
    // and the row, and returns what became of the record (NotAsked, and nothing written,
    // for any other request). When either had to be kept in the spool, notice gets the line
    // the result page shows first (Windows-1251 HTML); otherwise it is left empty.
    // In exam mode (the result holds the absences) the record and the row say how often
    // and how long the test window was left.
    Journal::Outcome RecordFinished(const TestSource& source, const ScoredResult& result,
                                    std::string& notice);

    // The events themselves, with a new id and the current time.
    static ResultEvent StartedEvent(const TestSource& source, const std::string& query);
    static ResultEvent FinishedEvent(const TestSource& source, const ScoredResult& result);

private:
    // Appends the row; when it cannot be, adds the results file to the spooled event's
    // destinations and returns false.
    bool AppendOrSpool(const ResultEvent& event, const std::string& resultsPath,
                       SpooledEvent& spooled);
    // Marks the event for the results server, when there is one.
    void AddServer(SpooledEvent& spooled) const;

    ResultSpool m_spool;
    bool m_toServer = false;
};

}  // namespace ardo
