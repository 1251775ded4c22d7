#include "assessment/Journal.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <sstream>

#include "assessment/PageText.h"
#include "assessment/ResultSections.h"
#include "assessment/TagSearch.h"
#include "platform/FileLock.h"
#include "platform/FilePaths.h"
#include "text/Cp1251.h"
#include "text/HtmlText.h"

namespace ardo {

namespace {

constexpr std::string_view kSkeleton =
    "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=windows-1251\"><title>Журнал</title></head><body><hr></body></html>"_cp1251;
constexpr std::string_view kClosing = "</body></html>";
// A file this short that holds only blanks and line ends is no journal yet and gets the
// skeleton. Anything else may be someone's data and is never written over.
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
// The exam row's words.
constexpr std::string_view kNeverLeft = "Окно теста не покидали"_cp1251;
constexpr std::string_view kLeft = "Окно теста покидали: "_cp1251;
constexpr std::string_view kTimesFew = " раза, всего "_cp1251;
constexpr std::string_view kTimes = " раз, всего "_cp1251;
constexpr std::string_view kMinutes = " мин "_cp1251;
constexpr std::string_view kSeconds = " с"_cp1251;
constexpr std::string_view kRecordAbsences = "<table width=100% bgcolor=#FFE9C7><tr><td>";
constexpr std::string_view kRecordAbsencesEnd = "</td></tr></table>";
constexpr std::string_view kRecordEnd = "<hr></body></html>";
// The start of the rows of the statistics table, as the scoring writes them.
constexpr std::string_view kStatisticsMaximum =
    "<TABLE><TR><TD>Максимально возможное число баллов<TD>"_cp1251;
constexpr std::string_view kStatisticsAchieved = "<TR><TD>Набрано баллов<TD>"_cp1251;

// A score of the statistics table: a whole number that an int holds, blanks around it
// allowed. False, with 0, for anything else.
bool ReadScore(std::string_view text, int& value) {
    value = 0;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (text.starts_with('+')) text.remove_prefix(1);
    int read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = read;
    return true;
}

bool HoldsNearlyNothing(const FileLock& file) {
    const long long size = file.Size();
    if (size < 0 || size > kShortJournal) return false;
    const std::string bytes = file.ReadAt(0, static_cast<std::size_t>(size));
    return bytes.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Opens and locks the journal and gives an empty one its skeleton. False when it did not
// open; the lock is then not held either.
bool OpenJournal(const std::string& journalPath, FileLock& file) {
    if (!file.Open(journalPath)) return false;
    if (HoldsNearlyNothing(file)) file.WriteAt(0, kSkeleton);
    return true;
}

// Writes the record at the journal's end in one write. The record takes the place of the
// closing tags; a journal that does not end with them was edited by hand: its last bytes
// are kept and the record follows them.
bool WriteRecord(const FileLock& file, std::string_view record) {
    const long long size = file.Size();
    if (size < 0) return false;
    long long offset = size;
    if (size >= static_cast<long long>(kClosing.size()) &&
        file.ReadAt(size - static_cast<long long>(kClosing.size()), kClosing.size()) == kClosing) {
        offset = size - static_cast<long long>(kClosing.size());
    }
    return file.WriteAt(offset, record);
}

// The length of what two texts begin with alike.
std::size_t CommonStart(std::string_view a, std::string_view b) {
    return static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first -
        a.begin());
}

// Where a cut copy of the record begins at the journal's end, or npos: a writer killed part
// way through the record's one write leaves its first bytes where the closing tags began,
// with what was left of the closing tags after them when it was cut within their length.
std::size_t CutRecordAt(std::string_view journal, std::string_view record) {
    const std::size_t size = journal.size();
    if (size >= kClosing.size()) {
        const std::size_t at = size - kClosing.size();
        const std::string_view tail = journal.substr(at);
        const std::size_t cut = CommonStart(tail, record);
        if (cut > 0 && tail.substr(cut) == kClosing.substr(cut)) return at;
    }
    const std::string_view start = record.substr(0, kClosing.size());
    for (std::size_t at = journal.rfind(start);
         at != std::string_view::npos && at + record.size() > size;
         at = at == 0 ? std::string_view::npos : journal.rfind(start, at - 1)) {
        if (record.starts_with(journal.substr(at))) return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::string Journal::JournalPath(const std::string& testPath, const std::string& logValue) {
    return PathFromTestName(testPath, logValue);
}

std::string_view Journal::Skeleton() {
    return kSkeleton;
}

bool Journal::PrepareJournal(const std::string& journalPath) {
    FileLock file;
    return OpenJournal(journalPath, file);
}

std::string Journal::FocusAbsenceText(const FocusAbsences& absences) {
    if (absences.count <= 0) return std::string(kNeverLeft);
    // "раза" after 2, 3, 4, 22, 23, ... but not after 12, 13, 14; "раз" otherwise.
    const int lastTwo = absences.count % 100;
    const int last = absences.count % 10;
    const bool few = last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14);
    std::string text(kLeft);
    text += std::to_string(absences.count);
    text += few ? kTimesFew : kTimes;
    const int seconds = absences.seconds < 0 ? 0 : absences.seconds;
    if (seconds >= 60) {
        const int rest = seconds % 60;
        text += std::to_string(seconds / 60);
        text += kMinutes;
        if (rest < 10) text += '0';
        text += std::to_string(rest);
    } else {
        text += std::to_string(seconds);
    }
    text += kSeconds;
    return text;
}

std::string Journal::JournalRecord(const TestSource& source, const ScoredResult& result) {
    std::ostringstream record;
    WriteText(record, kRecordDate);
    WriteDateTime(record);
    WriteText(record, kRecordTitle);
    WriteText(record, source.TestTitle());
    WriteText(record, kRecordName);
    WriteText(record, HtmlEscape(result.name));
    WriteText(record, kRecordNameEnd);
    WriteText(record, kRecordStatistics);
    ResultSections::WriteStatistics(record, result);
    WriteText(record, kRecordMark);
    ResultSections::WriteMark(record, result);
    // The journal is a page anyone with the folder reads: the answers typed, ordered or
    // paired in a protected test, right ones among them, are its answer key.
    if (!source.IsEncoded()) ResultSections::WriteAnswersGiven(record, source, result);
    if (result.absences) {
        WriteText(record, kRecordAbsences);
        WriteText(record, FocusAbsenceText(*result.absences));
        WriteText(record, kRecordAbsencesEnd);
    }
    WriteText(record, kRecordEnd);
    return std::move(record).str();
}

std::string Journal::JournalPathOf(const TestSource& source, const ScoredResult& result) {
    if (result.log.empty() || !TestNamesFile(source, "log", result.log)) return std::string();
    return JournalPath(result.testPath, result.log);
}

Journal::Outcome Journal::AppendJournalRecord(const TestSource& source,
                                              const ScoredResult& result) {
    const std::string journalPath = JournalPathOf(source, result);
    if (journalPath.empty()) return Outcome::NotAsked;
    // The record is composed first, so that the file is open and locked only for the one
    // write that puts it in.
    return AppendRecord(journalPath, JournalRecord(source, result));
}

Journal::Outcome Journal::AppendRecord(const std::string& journalPath, std::string_view record) {
    FileLock file;
    if (!OpenJournal(journalPath, file)) return Outcome::Refused;
    return WriteRecord(file, record) ? Outcome::Written : Outcome::Refused;
}

bool Journal::AppendRecordOnce(const std::string& journalPath, const std::string& record,
                               FileRefusal* why) {
    FileLock file;
    if (!OpenJournal(journalPath, file)) {
        if (why != nullptr) *why = file.Refusal();
        return false;
    }
    const long long size = file.Size();
    if (size < 0) return false;
    // The record holds its date, title, name and scores: found whole, it is this one. Its
    // closing tags are gone once another record follows, so they are not looked for.
    std::string_view body = record;
    if (body.ends_with(kClosing)) body.remove_suffix(kClosing.size());
    const std::string journal = file.ReadAt(0, static_cast<std::size_t>(size));
    if (journal.find(body) != std::string::npos) return true;
    // Cut by a kill as it was written before: written whole over its own first bytes.
    if (const std::size_t cut = CutRecordAt(journal, record); cut != std::string::npos) {
        return file.WriteAt(static_cast<long long>(cut), record);
    }
    return WriteRecord(file, record);
}

std::vector<Journal::Entry> Journal::ReadRecords(std::string_view journal) {
    // The text of one record between two markers, from position p on, which then stands on
    // the second marker (the start of the next part); false when either is missing.
    const auto between = [](std::string_view text, std::size_t& p, std::string_view start,
                            std::string_view end, std::string& value) {
        const std::size_t from = text.find(start, p);
        if (from == std::string_view::npos) return false;
        const std::size_t to = text.find(end, from + start.size());
        if (to == std::string_view::npos) return false;
        value = std::string(text.substr(from + start.size(), to - from - start.size()));
        p = to;
        return true;
    };
    std::vector<Entry> entries;
    for (std::size_t p = journal.find(kRecordDate); p != std::string_view::npos;) {
        const std::size_t next = journal.find(kRecordDate, p + kRecordDate.size());
        const std::string_view record =
            journal.substr(p, next == std::string_view::npos ? std::string_view::npos : next - p);
        p = next;
        Entry entry;
        entry.offset = static_cast<std::size_t>(record.data() - journal.data());
        entry.record = std::string(record);
        std::size_t at = 0;
        std::string statistics;
        // Every record ends with its rule; one without it was cut by a kill as it was
        // written, and its whole copy follows when it was handed on again.
        std::string_view end = record;
        if (end.ends_with(kClosing)) end.remove_suffix(kClosing.size());
        while (!end.empty() && std::isspace(static_cast<unsigned char>(end.back()))) {
            end.remove_suffix(1);
        }
        if (!end.ends_with("<hr>")) continue;
        if (!between(record, at, kRecordDate, kRecordTitle, entry.date) ||
            !between(record, at, kRecordTitle, kRecordName, entry.title) ||
            !between(record, at, kRecordName, kRecordNameEnd, entry.name) ||
            !between(record, at, kRecordStatistics, kRecordMark, statistics)) {
            continue;  // no record of ours
        }
        std::size_t s = 0;
        std::string maximum;
        std::string achieved;
        entry.scored = between(statistics, s, kStatisticsMaximum, "<TR>", maximum) &&
                       between(statistics, s, kStatisticsAchieved, "<TR>", achieved);
        if (entry.scored) {
            for (auto [text, figure] :
                 {std::pair{&maximum, &entry.maximum}, std::pair{&achieved, &entry.achieved}}) {
                if (!ReadScore(*text, *figure) && entry.badNumber.empty()) entry.badNumber = *text;
            }
        }
        std::string_view mark = record.substr(at + kRecordMark.size());
        if (mark.ends_with(kClosing)) mark.remove_suffix(kClosing.size());
        if (mark.ends_with("<hr>")) mark.remove_suffix(4);
        mark = mark.substr(0, mark.find(kRecordAbsences));
        entry.mark = std::string(mark);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace ardo
