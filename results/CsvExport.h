#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "results/ResultEvent.h"

namespace ardo {

// Writes results as a table for a spreadsheet: a results file of its own (the byte order
// mark, the header, a row per event), so it opens as a results file does and reads back as
// one. One column more at the end gives each time as a spreadsheet reads a date: the
// results file's own time names its offset from UTC, which no spreadsheet reads, so it is
// taken for text. The file is replaced whole or left as it was.
class CsvExport {
public:
    // The name of that last column.
    static std::string_view SpreadsheetTimeColumn();
    // False, with the reason in error (Russian), when the file could not be written.
    static bool Write(const std::string& path, const std::vector<ResultEvent>& events,
                      std::string& error);
    // The same, each row written as its result comes.
    static bool WriteEach(const std::string& path, const EachResult& results, std::string& error);
};

}  // namespace ardo
