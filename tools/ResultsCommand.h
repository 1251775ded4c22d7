#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ardo {

// ardo-tool results SUBCOMMAND ...: the results files headless.
//   summary [--format text|json] [--attempts CHOICE] FILE...
//                                          summary and item analysis per test
//   export --xlsx|--csv OUT [--test TITLE] [--name TEXT] [--from DATE] [--to DATE]
//          [--attempts all|best|first|last] FILE...
//                                          the finished results of the test of that title,
//                                          whose name holds the text in any letter case,
//                                          from one day to another (YYYY-MM-DD), as the
//                                          results window's filters choose them; both
//                                          take the latest of a regraded result
//   regrade [--write] [--password-stdin] TEST FILE...
//                                          the test's results scored again, old and new
//                                          side by side; --write records the new ones
//   import-journal JOURNAL [RESULTS]       an HTML journal's records as results rows
//   push [FILE...]                         hands spooled records on, to the server too;
//                                          with files, sends their events to the server
//   init-server                            creates the results server's tables
int RunResultsCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);

}  // namespace ardo
