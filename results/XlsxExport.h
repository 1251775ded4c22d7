#pragma once

#include <string>
#include <vector>

#include "results/ResultAnalysis.h"
#include "results/ResultEvent.h"

namespace ardo {

// Writes results as a spreadsheet workbook (XLSX): a summary sheet with a row per test and
// the distribution of its marks, then one sheet per test with a row per finished result, a
// column per question (the points got) and, under the results, each question's difficulty
// and discrimination. Percentages, points and shares carry number formats, so the sheets
// calculate and sort as numbers.
class XlsxExport {
public:
    // False, with the reason in error (Russian), when the workbook could not be written.
    static bool Write(const std::string& path, const std::vector<ResultEvent>& events,
                      std::string& error);
    // The same from results handed over twice: once for the figures, which come first, then
    // for the rows, which are written as they come, so that a long file is not held whole.
    static bool WriteEach(const std::string& path, const EachResult& results, std::string& error);
    // Why the workbook was not written, in Russian: the library's result of closing it
    // and the system's error number at that moment (0 for none).
    static std::string CloseProblem(int result, int systemError);
    // A sheet name the format accepts: no []:*?/\, at most 31 characters, none taken yet.
    static std::string SheetName(const std::string& title, std::vector<std::string>& taken);
};

}  // namespace ardo
