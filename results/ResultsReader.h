#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "results/ResultEvent.h"

namespace ardo {

// Reads results files back: what ResultsFile writes, and the same file after another tool
// saved it (quoted everywhere, "," or a tab between fields, LF line ends, no byte order
// mark, columns moved). Columns are found by the names of the header row; a missing
// optional column reads as empty. A row that does not read is reported by its line and
// left out; the rest is read all the same, and the file itself is never changed.
class ResultsReader {
public:
    struct Report {
        std::vector<ResultEvent> events;
        std::vector<std::string> problems;  // Russian, one per row left out
    };

    // Reads the text of one results file; source names it in the problems.
    static void ReadText(std::string_view text, const std::string& source, Report& report);
    // Reads a file; false, with the reason in report.problems, when it does not open.
    static bool ReadFile(const std::string& path, Report& report);

    // The per-question cell as ResultsFile writes it; false when it does not read.
    static bool ParseQuestions(std::string_view cell, std::vector<QuestionOutcome>& questions);
};

}  // namespace ardo
