#include "results/CsvExport.h"

#include <ctime>
#include <optional>
#include <string_view>

#include "documents/ReplaceFile.h"
#include "results/EventStamp.h"
#include "results/ResultsFile.h"

namespace ardo {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A row of the results file with one more cell at its end.
void WriteWithCell(std::ostream& out, std::string_view row, std::string_view cell) {
    if (row.ends_with(kLineEnd)) row.remove_suffix(kLineEnd.size());
    out << row << ';' << cell << kLineEnd;
}

// The time as this computer's clock showed it, in the form a spreadsheet takes for a date
// in any language ("2026-03-14 09:05:00"); empty when the time reads as none.
std::string SpreadsheetTime(const std::string& isoTime) {
    const std::optional<std::tm> local = LocalCalendarTime(isoTime);
    if (!local) return std::string();
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &*local);
    return std::string(text, length);
}

}  // namespace

std::string_view CsvExport::SpreadsheetTimeColumn() {
    return "дата и время";
}

bool CsvExport::Write(const std::string& path, const std::vector<ResultEvent>& events,
                      std::string& error) {
    return WriteEach(
        path,
        [&events](const std::function<void(const ResultEvent&)>& take) {
            for (const ResultEvent& event : events) take(event);
        },
        error);
}

bool CsvExport::WriteEach(const std::string& path, const EachResult& results, std::string& error) {
    const bool written = ReplaceFile(path, [&results](std::ostream& out) {
        WriteWithCell(out, ResultsFile::FileHead(), SpreadsheetTimeColumn());
        results([&out](const ResultEvent& event) {
            WriteWithCell(out, ResultsFile::Row(event), SpreadsheetTime(event.time));
        });
    });
    if (!written) {
        error = "файл не записывается (нет папки, нет прав, не обычный файл): " + path;
    }
    return written;
}

}  // namespace ardo
