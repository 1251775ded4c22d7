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
    // With toServer (the settings name a results server) every event also goes to the
    // spool marked for the results server, from where the program hands it over in the
    // background. The spool takes what cannot be written; the user's own by default.
    explicit ResultRecorder(bool toServer,
                            ResultSpool spool = ResultSpool(ResultSpool::DefaultFolder()));

    // The record of a test event, composed but not yet written: the event as a results
    // file row, the journal's record, and every destination it is to reach (the results
    // file beside the journal, the journal for a finished test, the server when there is
    // one). A test whose first LOG tag names no journal, and a finished test whose request
    // names none of the test's journals, has the server alone for its destination; without
    // a server it has no record at all. A finished result carries attemptId, the id of its
    // attempt's started record ("" when that had none).
    std::optional<SpooledEvent> StartedRecord(const TestSource& source,
                                              const std::string& query) const;
    std::optional<SpooledEvent> FinishedRecord(const TestSource& source, const ScoredResult& result,
                                               const std::string& attemptId = {}) const;

    // The results file a test's results go to: beside the journal its first LOG tag names;
    // empty for a test without one.
    static std::string ResultsFileOf(const TestSource& source, const std::string& testPath);

    // The record of a regrade's result (Rescoring::Replacement): into the results file it
    // is to join beside the one it replaces (none when empty, as for results read from the
    // server), and to the server when there is one; none when it has nowhere to go.
    std::optional<SpooledEvent> RegradedRecord(const ResultEvent& replacement,
                                               const std::string& resultsFile) const;

    // Writes a composed record: into the spool first (synced), then to the journal and the
    // results file, struck off the spool at each that takes it. Returns what became of the
    // journal record (NotAsked for a record without one). When the journal or the results
    // file could not take it, notice gets the line the result page shows first
    // (Windows-1251 HTML): where the spool keeps it, or why it could not. Otherwise notice
    // is left alone. May wait up to the file lock's time for each file.
    Journal::Outcome Write(const SpooledEvent& record, std::string& notice);

    // Composes and writes in one: after the test page of a "StartTest" request, and for a
    // scored "Ready" request. In exam mode (the result holds the absences) the record and
    // the row say how often and how long the test window was left.
    void RecordStarted(const TestSource& source, const std::string& query);
    Journal::Outcome RecordFinished(const TestSource& source, const ScoredResult& result,
                                    std::string& notice, const std::string& attemptId = {});

    // The events themselves, with a new id and the current time.
    static ResultEvent StartedEvent(const TestSource& source, const std::string& query);
    static ResultEvent FinishedEvent(const TestSource& source, const ScoredResult& result);

private:
    // Marks the event for the results server, when there is one.
    void AddServer(SpooledEvent& spooled) const;

    ResultSpool m_spool;
    bool m_toServer = false;
};

}  // namespace ardo
