#include "results/CsvExport.h"

#include "documents/ReplaceFile.h"
#include "results/ResultsFile.h"

namespace ardo {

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
        out << ResultsFile::FileHead();
        results([&out](const ResultEvent& event) { out << ResultsFile::Row(event); });
    });
    if (!written) {
        error = "файл не записывается (нет папки, нет прав, не обычный файл): " + path;
    }
    return written;
}

}  // namespace ardo
