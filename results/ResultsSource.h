#pragma once

#include <string>
#include <vector>

#include "results/ResultEvent.h"

namespace ardo {

class ResultRowStore;

// Where a teacher reads results from: one results file, every results file under the
// test folders, or the results server.
struct ResultsSource {
    enum class Kind { File, TestFolders, Server };

    struct Loaded {
        std::vector<ResultEvent> events;    // each event once, by its id, oldest first
        std::vector<std::string> problems;  // Russian: what could not be read
        std::vector<std::string> files;     // the results files read
        bool failed = false;                // nothing could be read at all
        // What the source looked like: it changes whenever the source does.
        std::string stamp;
        // The source is as the stamp given to Load says: nothing was read again.
        bool unchanged = false;
    };

    Kind kind = Kind::TestFolders;
    std::string file;                  // Kind::File
    std::vector<std::string> folders;  // Kind::TestFolders
    std::string server;                // Kind::Server: the connection string

    // Reads the source, unless it is still as lastStamp (a stamp of an earlier Load) says:
    // a window that looks again every few seconds reads a school's results only when
    // there is something new.
    Loaded Load(const std::string& lastStamp = {}) const;
    // The same reading with the results kept in rows, compactly, each once by its id and
    // oldest first, in place of events (loaded.events stays empty): a window that shows a
    // school's results holds them this way.
    Loaded LoadRows(ResultRowStore& rows, const std::string& lastStamp = {}) const;

    // The results files under the folders and their subfolders (folders whose names begin
    // with "." left out): CSV files whose first line is a results file's header.
    static std::vector<std::string> FindResultsFiles(const std::vector<std::string>& folders);
};

}  // namespace ardo
