#include "results/CsvExport.h"

#include "documents/ReplaceFile.h"
#include "results/ResultsFile.h"

namespace ardo {

bool CsvExport::Write(const std::string& path, const std::vector<ResultEvent>& events,
                      std::string& error) {
    const bool written = ReplaceFile(path, [&events](std::ostream& out) {
        out << ResultsFile::FileHead();
        for (const ResultEvent& event : events) out << ResultsFile::Row(event);
    });
    if (!written) {
        error = "файл не записывается (нет папки, нет прав, не обычный файл): " + path;
    }
    return written;
}

}  // namespace ardo
