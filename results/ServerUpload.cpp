#include "results/ServerUpload.h"

#include <algorithm>

#include "results/ResultsFile.h"
#include "results/ResultsReader.h"

namespace ardo {

namespace {

const SpoolDestination kServer{SpoolDestination::Kind::Server, ""};

bool IsForServer(const SpooledEvent& event) {
    return std::any_of(event.destinations.begin(), event.destinations.end(),
                       [](const SpoolDestination& destination) {
                           return destination.kind == SpoolDestination::Kind::Server;
                       });
}

// The spooled row read back into an event, as any results file row is read.
bool ReadSpooledRow(const SpooledEvent& spooled, ResultEvent& event, std::string& problem) {
    ResultsReader::Report report;
    ResultsReader::ReadText(ResultsFile::HeaderRow() + spooled.row, spooled.id, report);
    if (report.events.size() != 1 || report.events.front().id != spooled.id) {
        problem =
            report.problems.empty() ? spooled.id + ": запись не читается" : report.problems.front();
        return false;
    }
    event = std::move(report.events.front());
    return true;
}

}  // namespace

bool ServerUpload::HasWork(const ResultSpool& spool) {
    std::vector<std::string> ignored;
    const std::vector<SpooledEvent> events = spool.Events(ignored);
    return std::any_of(events.begin(), events.end(), IsForServer);
}

ServerUpload::Report ServerUpload::Push(ResultSpool& spool, ResultServer& server) {
    Report report;
    for (const SpooledEvent& spooled : spool.Events(report.problems)) {
        if (!IsForServer(spooled)) continue;
        if (!report.serverReached) {
            ++report.left;
            continue;
        }
        ResultEvent event;
        std::string problem;
        if (!ReadSpooledRow(spooled, event, problem)) {
            report.problems.push_back(problem);
            ++report.left;
            continue;
        }
        const ResultServer::Outcome outcome = server.Insert(event);
        if (outcome == ResultServer::Outcome::Failed) {
            // A server out of reach is tried again next time, with every event still
            // waiting; a record it refuses is named and the others go on.
            report.serverReached = server.IsConnected();
            report.problems.push_back(report.serverReached ? spooled.id + ": " + server.Error()
                                                           : server.Error());
            ++report.left;
            continue;
        }
        ++(outcome == ResultServer::Outcome::Added ? report.sent : report.alreadyThere);
        if (!spool.MarkDelivered(spooled.id, kServer, problem)) {
            report.problems.push_back(problem);
        }
    }
    return report;
}

}  // namespace ardo
