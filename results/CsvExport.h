#pragma once

#include <string>
#include <vector>

#include "results/ResultEvent.h"

namespace ardo {

// Writes results as a table for a spreadsheet: a results file of its own (the byte order
// mark, the header, a row per event), so it opens as a results file does and reads back as
// one. The file is replaced whole or left as it was.
class CsvExport {
public:
    // False, with the reason in error (Russian), when the file could not be written.
    static bool Write(const std::string& path, const std::vector<ResultEvent>& events,
                      std::string& error);
    // The same, each row written as its result comes.
    static bool WriteEach(const std::string& path, const EachResult& results, std::string& error);
};

}  // namespace ardo
