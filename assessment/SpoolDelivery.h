#pragma once

#include <functional>
#include <string>
#include <vector>

#include "results/ResultSpool.h"
#include "results/ServerUpload.h"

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

    // What one hand-over of the spool did; the program's window and ardo-tool report it.
    struct HandOver {
        bool toFiles = false;         // the journals and results files were asked for
        Report files;                 // what became of them
        bool serverWork = false;      // the spool held results for the results server
        bool serverAsked = false;     // ... and a server was there to ask
        ServerUpload::Report server;  // what became of those
        int waiting = 0;              // events the spool still keeps, for any destination

        // One line for the teacher while results for the server wait because it could not
        // take them: how many wait, and what went wrong. Empty when nothing waits for it.
        std::string ServerProblem() const;
    };
    // Hands on what the spool keeps: with toFiles to the journals and results files, then
    // to the results server named by its connection string (none when empty). The one
    // hand-over that the program runs after each result and on the teacher's request, and
    // ardo-tool results push runs; it may wait on files and the network, so the program
    // runs it off the window's thread.
    static HandOver HandOn(ResultSpool& spool, const std::string& server, bool toFiles);
};

}  // namespace ardo
