#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ardo {

// What one asked question gave in a scored result.
struct QuestionOutcome {
    int number = 0;       // the question's number in the test (its ordinal)
    int points = 0;       // points got
    int maxPoints = 0;    // the most it could give
    std::string answers;  // the answers ticked, e.g. "2" or "1,3" ("" if none)
};

// The same outcome with its answers in the text it was read from, good while that text is:
// a long pass over stored results reads them without a copy.
struct QuestionView {
    int number = 0;
    int points = 0;
    int maxPoints = 0;
    std::string_view answers;
};

// One event of a test with a journal: a test page written or a result scored. The same
// record goes to the results file, the spool and the results server.
struct ResultEvent {
    enum class Kind { Started, Finished };  // "начат", "завершён"
    std::string id;                         // UUID v4 (libuuid)
    std::string time;                       // local time, ISO 8601 with offset
    Kind kind = Kind::Started;
    std::string testTitle;          // UTF-8 (text from the core is Windows-1251: convert)
    std::string testFile;           // the test's path, file-system bytes
    std::string name;               // the test-taker, UTF-8
    std::string computer;           // host name
    int points = 0, maxPoints = 0;  // Finished only
    double percent = 0;
    std::string mark;  // the mark's text: tags stripped, entities decoded, UTF-8
    // Where the mark stands among the test's marks from the lowest up (1 for the lowest),
    // so that marks can be sorted and averaged whatever their words; 0 for no mark, and
    // in records written before it was kept.
    int markPlace = 0;
    std::vector<QuestionOutcome> questions;
    // A result of a test in a protected form (encoded or sealed): its per-question cell is
    // stored only in the form SealedQuestions makes of it, which sealedQuestions holds; the
    // questions are known only where it was opened with the test's password (or where the
    // result was scored).
    bool testEncoded = false;
    std::string sealedQuestions;
    int awayCount = 0;    // exam mode: times the test window lost the focus
    int awaySeconds = 0;  // exam mode: total time away
    // A finished result: the id of the Started event of the same attempt ("" in records
    // written before attempts were linked, and for results imported from a journal).
    std::string attemptId;
    // A result scored again after its test was corrected: the id of the result it replaces,
    // which stays recorded beside it; "" for a result as the pupil got it.
    std::string replacesId;
};

// Hands results one at a time to take, in their order: what a long results file is
// written out from without being held whole. It may be asked more than once and gives the
// same results each time.
using EachResult = std::function<void(const std::function<void(const ResultEvent&)>& take)>;

// The event's name as the results file writes it: "начат" or "завершён".
std::string_view KindText(ResultEvent::Kind kind);
// The kind named by its text; false when the text names none.
bool ParseKind(std::string_view text, ResultEvent::Kind& kind);

}  // namespace ardo
