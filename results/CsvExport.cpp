#include "results/CsvExport.h"

#include <ctime>
#include <optional>
#include <span>
#include <string_view>

#include "documents/ReplaceFile.h"
#include "results/EventStamp.h"
#include "results/ResultsFile.h"

namespace ardo {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A row of the results file with one more cell at its end, written in one piece.
void WriteWithCell(std::ostream& out, std::string row, std::string_view cell) {
    if (std::string_view(row).ends_with(kLineEnd)) row.resize(row.size() - kLineEnd.size());
    row += ';';
    row += cell;
    row += kLineEnd;
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
}

// Two digits of a number below 100 at text.
void PutTwoDigits(char* text, int number) {
    text[0] = static_cast<char>('0' + number / 10);
    text[1] = static_cast<char>('0' + number % 10);
}

// The time as this computer's clock showed it, in the form a spreadsheet takes for a date
// in any language ("2026-03-14 09:05:00"), written into text; empty when the time reads as
// none. Every row asks, so the usual four-digit year is written without strftime.
std::string_view SpreadsheetTime(const std::string& isoTime, std::span<char, 32> text) {
    const std::optional<std::tm> local = LocalCalendarTime(isoTime);
    if (!local) return {};
    const int year = local->tm_year + 1900;
    if (year < 1000 || year > 9999) {
        const std::size_t length =
            std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &*local);
        return {text.data(), length};
    }
    char* at = text.data();
    PutTwoDigits(at, year / 100);
    PutTwoDigits(at + 2, year % 100);
    at[4] = '-';
    PutTwoDigits(at + 5, local->tm_mon + 1);
    at[7] = '-';
    PutTwoDigits(at + 8, local->tm_mday);
    at[10] = ' ';
    PutTwoDigits(at + 11, local->tm_hour);
    at[13] = ':';
    PutTwoDigits(at + 14, local->tm_min);
    at[16] = ':';
    PutTwoDigits(at + 17, local->tm_sec);
    return {text.data(), 19};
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
            char time[32];
            WriteWithCell(out, ResultsFile::Row(event), SpreadsheetTime(event.time, time));
        });
    });
    if (!written) {
        error = "файл не записывается (нет папки, нет прав, не обычный файл): " + path;
    }
    return written;
}

}  // namespace ardo
