#include "results/ServerUpload.h"

#include <algorithm>
#include <future>
#include <span>

#include "results/InParallel.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"

namespace ardo {

namespace {

const SpoolDestination kServer{SpoolDestination::Kind::Server, ""};
// Threads that read the spooled rows into events, each given this many rows at least.
constexpr std::size_t kReadThreads = 8;
constexpr std::size_t kRowsPerReader = 256;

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

namespace {

std::vector<std::string> IdsOf(std::span<const ResultEvent> events) {
    std::vector<std::string> ids;
    ids.reserve(events.size());
    for (const ResultEvent& event : events) ids.push_back(event.id);
    return ids;
}

void StrikeOffNow(ResultSpool& spool, std::span<const ResultEvent> events,
                  std::vector<std::string>& problems) {
    spool.MarkDelivered(IdsOf(events), kServer, problems);
}

// A batch being struck off the spool in the background, giving its problems.
using PendingStrikeOff = std::future<std::vector<std::string>>;

// Waits for the batch being struck off, if any, and adds its problems.
void Finish(PendingStrikeOff& running, std::vector<std::string>& problems) {
    if (!running.valid()) return;
    for (std::string& problem : running.get()) problems.push_back(std::move(problem));
}

// Strikes a batch that the server has off the spool while the next one is sent: the
// files' removal waits on the disk, the sending on the server, and neither holds up the
// other. One batch is struck off at a time.
void StartStrikeOff(PendingStrikeOff& running, ResultSpool& spool,
                    std::span<const ResultEvent> events, std::vector<std::string>& problems) {
    Finish(running, problems);
    running = std::async(std::launch::async, [&spool, ids = IdsOf(events)] {
        std::vector<std::string> struckOffProblems;
        spool.MarkDelivered(ids, kServer, struckOffProblems);
        return struckOffProblems;
    });
}

// Each event on its own, for a batch the server refused as a whole: a record it refuses is
// named and the others go on; a server that goes away leaves the rest waiting. Each that
// arrives is struck off the spool, when they come from one.
void SendOneByOne(std::span<const ResultEvent> events, ResultSpool* spool, ResultServer& server,
                  ServerUpload::Report& report) {
    for (const ResultEvent& event : events) {
        if (!report.serverReached) {
            ++report.left;
            continue;
        }
        const ResultServer::Outcome outcome = server.Insert(event);
        if (outcome == ResultServer::Outcome::Failed) {
            report.serverReached = server.IsConnected();
            report.problems.push_back(report.serverReached ? event.id + ": " + server.Error()
                                                           : server.Error());
            ++report.left;
            continue;
        }
        ++(outcome == ResultServer::Outcome::Added ? report.sent : report.alreadyThere);
        if (spool != nullptr) StrikeOffNow(*spool, std::span(&event, 1), report.problems);
    }
}

// A batch in one transaction, struck off the spool once the server has committed it. A
// batch whose commit was not confirmed stays spooled whole and is sent again; the events
// that did arrive are then recognised by their ids.
void SendBatch(std::span<const ResultEvent> events, ResultSpool& spool, ResultServer& server,
               PendingStrikeOff& strikeOff, ServerUpload::Report& report) {
    int added = 0;
    if (server.InsertBatch(events, added)) {
        report.sent += added;
        report.alreadyThere += static_cast<int>(events.size()) - added;
        StartStrikeOff(strikeOff, spool, events, report.problems);
    } else if (!server.IsConnected()) {
        report.serverReached = false;
        report.problems.push_back(server.Error());
        report.left += static_cast<int>(events.size());
    } else {
        Finish(strikeOff, report.problems);
        SendOneByOne(events, &spool, server, report);
    }
}

}  // namespace

ServerUpload::Report ServerUpload::Push(ResultSpool& spool, ResultServer& server) {
    Report report;
    std::vector<SpooledEvent> spooled = spool.Events(report.problems);
    std::erase_if(spooled, [](const SpooledEvent& event) { return !IsForServer(event); });
    // The rows are read several at once, then kept in the spool's order.
    std::vector<ResultEvent> read(spooled.size());
    std::vector<std::string> unread(spooled.size());
    InParallel(spooled.size(), kReadThreads, kRowsPerReader, [&](std::size_t i) {
        if (ReadSpooledRow(spooled[i], read[i], unread[i])) unread[i].clear();
    });
    std::vector<ResultEvent> events;
    events.reserve(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (unread[i].empty()) {
            events.push_back(std::move(read[i]));
        } else {
            report.problems.push_back(std::move(unread[i]));
            ++report.left;
        }
    }
    const std::span<const ResultEvent> all(events);
    PendingStrikeOff strikeOff;
    for (std::size_t first = 0; first < all.size(); first += ServerUpload::kBatchSize) {
        const std::span<const ResultEvent> batch =
            all.subspan(first, std::min(ServerUpload::kBatchSize, all.size() - first));
        if (report.serverReached) {
            SendBatch(batch, spool, server, strikeOff, report);
        } else {
            report.left += static_cast<int>(batch.size());
        }
    }
    Finish(strikeOff, report.problems);
    return report;
}

ServerUpload::Report ServerUpload::Send(std::span<const ResultEvent> events, ResultServer& server) {
    Report report;
    for (std::size_t first = 0; first < events.size(); first += kBatchSize) {
        const std::span<const ResultEvent> batch =
            events.subspan(first, std::min(kBatchSize, events.size() - first));
        if (!report.serverReached) {
            report.left += static_cast<int>(batch.size());
            continue;
        }
        int added = 0;
        if (server.InsertBatch(batch, added)) {
            report.sent += added;
            report.alreadyThere += static_cast<int>(batch.size()) - added;
        } else if (!server.IsConnected()) {
            report.serverReached = false;
            report.problems.push_back(server.Error());
            report.left += static_cast<int>(batch.size());
        } else {
            SendOneByOne(batch, nullptr, server, report);
        }
    }
    return report;
}

}  // namespace ardo
