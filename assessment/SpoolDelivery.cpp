#include "assessment/SpoolDelivery.h"

#include "assessment/Journal.h"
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

}  // namespace ardo
