#pragma once

#include <string>
#include <string_view>

#include "documents/TestSource.h"

namespace ardo {

// The journal named by a test's LOG tag: an HTML file with one record per finished test
// (date and time, title, name, statistics, mark), each followed by "<hr>", and the closing
// "</body></html>" after the last one.
//
// The file is open only while it is prepared or one record is written, under an exclusive
// lock taken on the descriptor that writes, so results of several programs at once (a
// journal on a shared classroom folder) all arrive whole.
class Journal {
public:
    // The 138 bytes a new or nearly empty journal starts with.
    static std::string_view Skeleton();

    // The journal that a LOG tag's file value names for the test at testPath: the value
    // resolved against the test's folder, as a full path. The current directory is only
    // read, never changed.
    static std::string JournalPath(const std::string& testPath, const std::string& logValue);

    // Opens the journal, creating it when missing and never truncating it; one shorter than
    // 16 bytes gets the skeleton written over its start. Closes it again. False when the
    // file did not open.
    static bool PrepareJournal(const std::string& journalPath);

    // Appends the record of a "Ready" request: the request's "log" field resolved against
    // the folder of its "file" field names the journal. The record replaces the journal's
    // closing "</body></html>"; a journal that does not end with it (edited by hand) gets
    // the record after its last byte. False when nothing was written.
    static bool AppendJournalRecord(TestSource& source, const std::string& query);

    // The record itself, ending in "<hr></body></html>".
    static std::string JournalRecord(TestSource& source, const std::string& query);
};

}  // namespace ardo
