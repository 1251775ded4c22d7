#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "results/ResultEvent.h"

namespace ardo {

// Reads results files back: what ResultsFile writes, and the same file after another tool
// saved it (quoted everywhere, "," or a tab between fields, LF line ends, no byte order
// mark, columns moved). Columns are found by the names of the header row; a missing
// optional column reads as empty, except that the columns added since the first header
// (the attempt, the replaced id, the mark's place), where the header names none of them,
// are the fields after the header's last (rows appended to a file begun with a shorter
// header). A row that does not read is reported by its line and
// left out; the rest is read all the same, and the file itself is never changed.
class ResultsReader {
public:
    struct Report {
        std::vector<ResultEvent> events;
        std::vector<std::string> problems;  // Russian, one per row left out
    };

    // One row as it is read: an event whose texts point into the file's text, good only
    // while the row is handed on. A pass that keeps figures alone reads a long file this
    // way without making an event of every row.
    struct Row {
        std::string_view id;
        std::string_view time;
        ResultEvent::Kind kind = ResultEvent::Kind::Started;
        std::string_view testTitle;
        std::string_view testFile;
        std::string_view name;
        std::string_view computer;
        int points = 0, maxPoints = 0;
        double percent = 0;
        std::string_view mark;
        std::vector<QuestionOutcome> questions;
        bool testEncoded = false;
        std::string_view sealedQuestions;  // a protected cell, as stored; questions are empty
        int awayCount = 0;
        int awaySeconds = 0;
        std::string_view attemptId;
        std::string_view replacesId;
        int markPlace = 0;
    };
    using RowHandler = std::function<void(const Row&)>;

    // Reads the text of one results file; source names it in the problems.
    static void ReadText(std::string_view text, const std::string& source, Report& report);
    // Reads a file; false, with the reason in report.problems, when it does not open.
    static bool ReadFile(const std::string& path, Report& report);

    // The same reading, each row that reads handed to take in turn; what does not read
    // goes to problems as above.
    static void ReadRows(std::string_view text, const std::string& source,
                         std::vector<std::string>& problems, const RowHandler& take);
    static bool ReadFileRows(const std::string& path, std::vector<std::string>& problems,
                             const RowHandler& take);

    // Where the rows of a results file stand, as its header gives them: what a reading of
    // a long file in parts hands each part.
    struct Layout {
        char separator = 0;
        std::vector<int> columns;     // where each column stands in the rows
        std::uint64_t rowsBegin = 0;  // where the bytes after the header begin
        int rowsLine = 1;             // the line that begins there
    };
    // Reads the header of a results file; false where the file does not open or does not
    // begin with a header to go by (ReadFileRows tells why).
    static bool ReadLayout(const std::string& path, Layout& layout);

    // What a part of a file gave besides its rows.
    struct Part {
        // Where the first record at or after the part's end begins; the file's size where
        // no record does.
        std::uint64_t end = 0;
        int lines = 0;  // the lines from the part's start to there
        // Each row left out: its line, counted from 1 at the part's start, and why.
        std::vector<std::pair<int, std::string>> problems;
        bool opened = true;
    };
    // Reads the rows of the file that begin from begin, where a record begins, to before
    // end, each handed to take in turn.
    static Part ReadFilePart(const std::string& path, const Layout& layout, std::uint64_t begin,
                             std::uint64_t end, const RowHandler& take);
    // How a row left out is named among the problems.
    static std::string RowProblem(const std::string& source, int line, const std::string& why);

    // The event a row holds, its texts copied.
    static ResultEvent EventOf(const Row& row);
    // The same into an event kept from row to row, whose texts take the next row's in the
    // room they already have.
    static void CopyInto(const Row& row, ResultEvent& event);

    // The per-question cell as ResultsFile writes it; false when it does not read.
    static bool ParseQuestions(std::string_view cell, std::vector<QuestionOutcome>& questions);
};

}  // namespace ardo
