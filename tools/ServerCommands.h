#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "assessment/SpoolDelivery.h"

namespace ardo {

// ardo-tool results init-server: creates the results server's tables, or brings them up to
// this program's schema. The server is the settings file's [results] server.
int RunInitServerCommand(const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& err);

// Tells what a hand-over of the spool did with the results for the server, as ardo-tool
// results push does after each request: a success status when they all went or there were
// none; a failure when some wait, or the settings name no server to take them.
int ReportServerPush(const SpoolDelivery::HandOver& handOver, std::ostream& out, std::ostream& err);

}  // namespace ardo
