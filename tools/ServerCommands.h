#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ardo {

// ardo-tool results init-server: creates the results server's tables, or brings them up to
// this program's schema. The server is the settings file's [results] server.
int RunInitServerCommand(const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& err);

// The server part of ardo-tool results push: every event of the spool that is not yet on
// the results server goes there. Without a server in the settings there is nothing to do.
int PushSpoolToServer(std::ostream& out, std::ostream& err);

}  // namespace ardo
