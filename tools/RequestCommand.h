#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ardo {

// `ardo-tool request [--now SECONDS] [--module PATH] QUERY`: runs one request through the
// dispatcher as the browser window would, and prints what the windows are asked to do, one
// line per event ("show PATH", "hide", "blank", "restore", "message TEXT"), then the three
// flags. QUERY is the text after "?" of the sentinel URL, percent-encoded as the engine
// hands it over. --now pins the clock (the date on pages and the seed of the draw);
// --module sets the program path of "res://" addresses, by default the ardo program beside
// ardo-tool.
//
// arguments are the arguments after "request". Returns the exit status: 0, or 2 for a usage
// error.
int RunRequestCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ardo
