#include "assessment/Journal.h"

#include <filesystem>
#include <sstream>

#include "assessment/PageText.h"
#include "assessment/ResultPageWriter.h"
#include "assessment/TagSearch.h"
#include "documents/FieldString.h"
#include "platform/FileLock.h"
#include "platform/FilePaths.h"
#include "text/Cp1251.h"

namespace ardo {

namespace {

constexpr std::string_view kSkeleton =
    "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=windows-1251\"><title>Журнал</title></head><body><hr></body></html>"_cp1251;
constexpr std::string_view kClosing = "</body></html>";
// A file this short holds no journal yet and gets the skeleton.
constexpr long long kShortJournal = 15;

constexpr std::string_view kRecordDate =
    "<table><tr><td bgcolor=#D7E3FF><b>ДАТА:</b></td><td width=100% bgcolor=#B6FEB1><b>"_cp1251;
constexpr std::string_view kRecordTitle =
    "</b></td></tr><tr><td bgcolor=#D7E3FF><b>ТЕСТ:</b></td><td bgcolor=#B6FEB1><b>"_cp1251;
constexpr std::string_view kRecordName =
    "</b></td></tr><tr><td bgcolor=#D7E3FF><b>ТЕСТИРУЕМЫЙ:</b></td><td bgcolor=#B6FEB1><b>"_cp1251;
constexpr std::string_view kRecordNameEnd = "</b></td></tr></table>";
constexpr std::string_view kRecordStatistics =
    "<table width=100% bgcolor=#D7E3FF><tr><td>Статистика:</td></tr></table>"_cp1251;
constexpr std::string_view kRecordMark =
    "<table width=100% bgcolor=#D7E3FF><tr><td>Оценка:</td></tr></table>"_cp1251;
constexpr std::string_view kRecordEnd = "<hr></body></html>";

// Opens and locks the journal and gives a short one its skeleton. False when it did not
// open; the lock is then not held either.
bool OpenJournal(const std::string& journalPath, FileLock& file) {
    if (!file.Open(journalPath)) return false;
    const long long size = file.Size();
    if (size >= 0 && size <= kShortJournal) file.WriteAt(0, kSkeleton);
    return true;
}

// True when the test names this journal in one of its LOG tags. The request's "log" field
// comes from such a tag, and checking it keeps a forged request from appending to any
// file it likes.
bool TestNamesJournal(const TestSource& source, const std::string& log) {
    for (int p = FindNextTag(source, -1, "log"); p != -1; p = FindNextTag(source, p, "log")) {
        if (source.FindAttribute(p, "file") && source.AttributeValue(p, "file") == log) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string Journal::JournalPath(const std::string& testPath, const std::string& logValue) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path fullTestPath = fs::absolute(testPath, error);
    const std::string folder = DirectoryOf(error ? testPath : fullTestPath.string());
    return fs::path(ResolveAgainst(folder, logValue)).lexically_normal().string();
}

std::string_view Journal::Skeleton() {
    return kSkeleton;
}

bool Journal::PrepareJournal(const std::string& journalPath) {
    FileLock file;
    return OpenJournal(journalPath, file);
}

std::string Journal::JournalRecord(TestSource& source, const std::string& query) {
    const FieldString fields(query);
    ResultPageWriter scoring(source, std::string());
    std::ostringstream record;
    WriteText(record, kRecordDate);
    WriteDateTime(record);
    WriteText(record, kRecordTitle);
    WriteText(record, source.TestTitle());
    WriteText(record, kRecordName);
    WriteText(record, HtmlEscape(fields.FieldValue("name")));
    WriteText(record, kRecordNameEnd);
    WriteText(record, kRecordStatistics);
    const ResultPageWriter::SubmittedFields answers(query);
    scoring.EvaluateAnswers(record, answers, ResultPageWriter::EvaluationMode::Statistics);
    WriteText(record, kRecordMark);
    scoring.EvaluateAnswers(record, answers, ResultPageWriter::EvaluationMode::Mark);
    WriteText(record, kRecordEnd);
    return std::move(record).str();
}

bool Journal::AppendJournalRecord(TestSource& source, const std::string& query) {
    const FieldString fields(query);
    const std::string log = fields.FieldValue("log");
    if (log.empty() || !TestNamesJournal(source, log)) return false;
    const std::string journalPath = JournalPath(fields.FieldValue("file"), log);

    // The record is composed first, so that the file is open and locked only for the one
    // write that puts it in.
    const std::string record = JournalRecord(source, query);
    FileLock file;
    if (!OpenJournal(journalPath, file)) return false;
    const long long size = file.Size();
    if (size < 0) return false;
    // The record takes the place of the closing tags. A journal that does not end with
    // them was edited by hand: its last bytes are kept and the record follows them.
    long long offset = size;
    if (size >= static_cast<long long>(kClosing.size()) &&
        file.ReadAt(size - static_cast<long long>(kClosing.size()), kClosing.size()) == kClosing) {
        offset = size - static_cast<long long>(kClosing.size());
    }
    return file.WriteAt(offset, record);
}

}  // namespace ardo
