#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "results/ResultEvent.h"

namespace ardo {

// The results file: a CSV file beside a journal, named after it ("log.htm" gives
// "log.csv"), with one row per event of the tests that write that journal. UTF-8 with a
// byte order mark, ";" between fields and RFC 4180 quoting, so that a double click opens it
// in a spreadsheet with Russian regional settings; decimal fractions have a comma.
//
// Rows are only ever appended, each whole in one write under an exclusive lock taken on the
// descriptor that writes, so many computers writing to one file on a shared folder lose
// nothing and interleave nothing. Nothing already in the file is ever rewritten.
class ResultsFile {
public:
    // The names of the columns, in the order of the header row.
    static const std::vector<std::string_view>& Columns();
    // The header row with its line end; the byte order mark comes before it in the file.
    static std::string HeaderRow();
    // How every results file begins: the byte order mark, then the header row.
    static std::string FileHead();
    // One event as a row, ending in CRLF.
    static std::string Row(const ResultEvent& event);
    // The per-question detail as one cell: "3: 2/2 [1,3]; 5: 0/1 []", each asked question
    // with its number in the test, points got / the most it could give, answers ticked.
    static std::string QuestionsCell(const std::vector<QuestionOutcome>& questions);

    // The results file that belongs to a journal.
    static std::string PathBesideJournal(const std::string& journalPath);

    // Appends one row; an empty file gets the byte order mark and the header first, in the
    // same write. A symbolic link, a folder or anything else that is no regular file is
    // refused, and so is a file whose lock is not granted. False, with the reason in
    // error (Russian, for the user), when the row was not written.
    static bool AppendRow(const std::string& path, std::string_view row, std::string& error);
    // The same, unless a row with this event id is in the file already: then nothing is
    // written, alreadyThere (when given) is set, and the call succeeds. This is how a record
    // handed on again (after a crash between writing it and forgetting it) still arrives
    // exactly once.
    static bool AppendRowOnce(const std::string& path, std::string_view row, const std::string& id,
                              std::string& error, bool* alreadyThere = nullptr);

    // A row with the id of its event.
    struct IdentifiedRow {
        std::string id;
        std::string row;
    };
    // AppendRowOnce for many rows at once: the file is read once and the new rows are
    // written in one write, each unless a row with its id is in the file or came before it
    // in rows. Returns the number written, or -1 (with error) when none could be.
    static int AppendRowsOnce(const std::string& path, const std::vector<IdentifiedRow>& rows,
                              std::string& error);
};

}  // namespace ardo
