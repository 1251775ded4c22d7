#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assessment/FocusAbsences.h"
#include "assessment/ScoredResult.h"
#include "documents/TestSource.h"
#include "platform/FileOpening.h"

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
    // What became of the record of a "Ready" request.
    enum class Outcome {
        NotAsked,  // the request names no journal of its test: none was meant to be written
        Written,   // the record is in the journal
        Refused,   // the journal could not take it (no such folder, a link, no lock, ...)
    };

    // One record read back from a journal, its texts as they stand there (Windows-1251
    // HTML).
    struct Entry {
        std::string record;  // the record's bytes, "<hr>" included
        std::string date;    // "dd/mm/yyyy hh:mm"
        std::string title;
        std::string name;     // HTML-escaped, as written
        bool scored = false;  // the statistics table was there (not the zero-maximum warning)
        int maximum = 0;
        int achieved = 0;
        std::string mark;        // the mark section: the mark's text or the warning written there
        std::size_t offset = 0;  // where the record begins in the journal
        // A score as written that is no whole number an int holds (a hand-edited record);
        // empty when both read. Its figure is then 0.
        std::string badNumber;
    };

    // The records of a journal, in order. Text that is no record (a hand-edited part) is
    // passed over, and so is a record without the rule it ends with, which a kill cut.
    static std::vector<Entry> ReadRecords(std::string_view journal);

    // The 138 bytes a new or nearly empty journal starts with.
    static std::string_view Skeleton();

    // The journal that a LOG tag's file value (Windows-1251 text) names for the test at
    // testPath: the value as a file name resolved against the test's folder, as a full
    // path. The current directory is only read, never changed.
    static std::string JournalPath(const std::string& testPath, const std::string& logValue);

    // Opens the journal, creating it when missing and never truncating it; one that holds
    // nothing but up to 15 blanks or line ends gets the skeleton written over its start,
    // anything else is left as it is. Closes it again. False when the file did not open
    // (a symbolic link at its place is refused).
    static bool PrepareJournal(const std::string& journalPath);

    // The journal a scored result is to be recorded in: the request's "log" field resolved
    // against the folder of its "file" field. Empty when the request names none, or one
    // that none of the test's own LOG tags names.
    static std::string JournalPathOf(const TestSource& source, const ScoredResult& result);

    // Appends the record of a scored result to the journal JournalPathOf names. The record
    // replaces the journal's closing "</body></html>"; a journal that does not end with it
    // (edited by hand) gets the record after its last byte.
    static Outcome AppendJournalRecord(const TestSource& source, const ScoredResult& result);

    // Appends a record composed earlier (one kept in the spool) to the journal at
    // journalPath, unless the journal holds it already. False when it was not written.
    // why, when given, says what kept a journal that did not open from taking it.
    static bool AppendRecordOnce(const std::string& journalPath, const std::string& record,
                                 FileRefusal* why = nullptr);

    // Appends a composed record to the journal at journalPath.
    static Outcome AppendRecord(const std::string& journalPath, std::string_view record);

    // The record itself, ending in "<hr></body></html>". In exam mode (the result holds the
    // absences) a row after the mark says how often and how long the test window was left.
    static std::string JournalRecord(const TestSource& source, const ScoredResult& result);

    // That row's text: "Окно теста не покидали" or "Окно теста покидали: 2 раза, всего 1 мин 05 с".
    static std::string FocusAbsenceText(const FocusAbsences& absences);
};

}  // namespace ardo
