#include "assessment/SpoolDelivery.h"

#include "assessment/Journal.h"
#include "results/ResultServer.h"
#include "results/ResultsFile.h"

namespace ardo {

namespace {

bool DeliverTo(const SpooledEvent& event, const SpoolDestination& destination,
               const SpoolDelivery::ServerDelivery& server, std::string& error) {
    switch (destination.kind) {
        case SpoolDestination::Kind::ResultsFile:
            return ResultsFile::AppendRowOnce(destination.target, event.row, event.id, error);
        case SpoolDestination::Kind::Journal: {
            FileRefusal why = FileRefusal::Failed;
            if (Journal::AppendRecordOnce(destination.target, event.journalRecord, &why)) {
                return true;
            }
            error = "журнал " + destination.target + ": " + RefusalText(why);
            return false;
        }
        case SpoolDestination::Kind::Server:
            return server(event, error);
    }
    return false;
}

// A problem as one line of a status bar: the server's messages come in several.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
    return text;
}

}  // namespace

SpoolDelivery::Report SpoolDelivery::Deliver(ResultSpool& spool, const ServerDelivery& server) {
    Report report;
    spool.ClearLeftovers();
    for (const SpooledEvent& event : spool.Events(report.problems)) {
        bool left = false;
        for (const SpoolDestination& destination : event.destinations) {
            // The server's events wait for the part that speaks to it, without a word.
            if (destination.kind == SpoolDestination::Kind::Server && !server) {
                left = true;
                continue;
            }
            std::string error;
            if (DeliverTo(event, destination, server, error) &&
                spool.MarkDelivered(event.id, destination, error)) {
                ++report.delivered;
            } else {
                left = true;
                report.problems.push_back(event.id + ": " + error);
            }
        }
        if (left) ++report.waiting;
    }
    return report;
}

SpoolDelivery::HandOver SpoolDelivery::HandOn(ResultSpool& spool, const std::string& server,
                                              bool toFiles) {
    HandOver handOver;
    handOver.toFiles = toFiles;
    if (toFiles) handOver.files = Deliver(spool);
    handOver.serverWork = ServerUpload::HasWork(spool);
    handOver.serverAsked = handOver.serverWork && !server.empty();
    if (handOver.serverAsked) {
        ResultServer connection(server);
        handOver.server = ServerUpload::Push(spool, connection);
    }
    std::vector<std::string> unread;
    handOver.waiting = static_cast<int>(spool.Events(unread).size());
    return handOver;
}

std::string SpoolDelivery::HandOver::ServerProblem() const {
    if (!serverAsked || server.left == 0) return std::string();
    // A server out of reach names itself last; otherwise the first record it refused.
    std::string problem = server.problems.empty() ? std::string("причина не сообщена")
                                                  : (server.serverReached ? server.problems.front()
                                                                          : server.problems.back());
    return "Ждут отправки на сервер результатов: " + std::to_string(server.left) + ". " +
           OneLine(std::move(problem)) + ".";
}

}  // namespace ardo
