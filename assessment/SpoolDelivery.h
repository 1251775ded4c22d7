#pragma once

#include <functional>
#include <string>
#include <vector>

#include "results/ResultSpool.h"

namespace ardo {

// Hands the spooled events on to the journals and results files that could not take them
// when they were made, each exactly once: a destination that already holds the event (by
// its id, or the journal by its whole record) is struck off without a second copy. The
// results server is a destination of its own, handed to the function that speaks to it.
class SpoolDelivery {
public:
    struct Report {
        int delivered = 0;                  // destinations that now have their event
        int waiting = 0;                    // events still in the spool
        std::vector<std::string> problems;  // Russian, one per destination not reached
    };
    // Delivers one event to the server; false, with the reason, when it did not arrive.
    using ServerDelivery = std::function<bool(const SpooledEvent&, std::string& error)>;

    // Without a server delivery, events bound for the server stay where they are.
    static Report Deliver(ResultSpool& spool, const ServerDelivery& server = {});
};

}  // namespace ardo
