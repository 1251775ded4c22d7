#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "results/ResultServer.h"
#include "results/ResultSpool.h"

namespace ardo {

// Hands the spool's events that are not yet on the results server over to it. An event is
// struck off the spool only once the server has it; one sent before whose confirmation was
// lost is recognised by its id there, so every event arrives exactly once however often
// this runs, and several may run at once (the program after each event, ardo-tool push).
class ServerUpload {
public:
    struct Report {
        int sent = 0;                       // now on the server
        int alreadyThere = 0;               // were there before; struck off the spool
        int left = 0;                       // still in the spool for the server
        std::vector<std::string> problems;  // Russian, one per event or file that failed
        bool serverReached = true;          // false: the rest waits for the next time, and the
                                            // server's error is the last problem
    };

    // Events sent in one transaction: few enough that a batch the server refuses is quickly
    // sent again one by one and that striking it off the spool goes on beside the sending
    // of the next, many enough that the round trips do not add up.
    static constexpr std::size_t kBatchSize = 500;

    static Report Push(ResultSpool& spool, ResultServer& server);
    // Sends events kept nowhere but where they were read from (a results file, a journal),
    // in the same batches; one the server has already is recognised by its id and counted
    // as there. left counts those not on the server after all.
    static Report Send(std::span<const ResultEvent> events, ResultServer& server);
    // Whether the spool holds anything for the server.
    static bool HasWork(const ResultSpool& spool);
};

}  // namespace ardo
