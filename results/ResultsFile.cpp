#include "results/ResultsFile.h"

#include <charconv>
#include <filesystem>
#include <unordered_set>

#include "platform/FileLock.h"
#include "results/Csv.h"
#include "text/NumberText.h"
#include "text/Utf8Text.h"

namespace ardo {

namespace {

constexpr char kSeparator = ';';
constexpr std::string_view kLineEnd = "\r\n";

// A name typed as "=HYPERLINK(...)" must stay a name when a spreadsheet opens the file.
void AppendTextCell(std::string& row, std::string_view text) {
    if (CsvGuardNeeded(text)) {
        AppendCsvField(row, CsvGuarded(text), kSeparator);
    } else {
        AppendCsvField(row, text, kSeparator);
    }
}

void AppendInt(std::string& text, int value) {
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, error == std::errc() ? end : digits);
}

std::string DecimalCell(double value) {
    std::string text = WriteFixed(value, 1);
    for (char& c : text) {
        if (c == '.') c = ',';
    }
    return text;
}

// Opens and locks the file for appending. False, with the reason, when it cannot be.
bool OpenForAppend(const std::string& path, FileLock& file, std::string& error) {
    // The lock refuses a symbolic link and anything that is no regular file.
    if (!file.Open(path)) {
        error = "файл результатов " + path + ": " + RefusalText(file.Refusal());
        return false;
    }
    return true;
}

// Whether a last line without its end is a row that a kill cut as it was written: in a file
// of the program's own columns, a line that begins as the program's rows do (an event id and
// the separator) and whose quotes are not closed or whose fields are fewer. Its event is in
// its writer's spool, which hands it on again whole. Any other line is someone's own and
// stays.
bool IsCutRow(std::string_view file, std::string_view line) {
    constexpr std::size_t kIdSize = 36;
    if (!file.starts_with(ResultsFile::FileHead()) || line.size() <= kIdSize ||
        line[kIdSize] != kSeparator || line.substr(0, kIdSize).find_first_of("\";") != line.npos) {
        return false;
    }
    bool quoted = false;
    std::size_t separators = 0;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == kSeparator && !quoted) ++separators;
    }
    return quoted || separators + 1 < ResultsFile::Columns().size();
}

bool WriteRow(const FileLock& file, std::string_view row, const std::string& path,
              std::string& error) {
    long long size = file.Size();
    if (size < 0) {
        error = "размер файла результатов не читается: " + path;
        return false;
    }
    std::string bytes;
    if (size == 0) {
        bytes = ResultsFile::FileHead();
    } else if (file.ReadAt(size - 1, 1) != "\n") {
        const std::string text = file.ReadAt(0, static_cast<std::size_t>(size));
        const std::size_t start = text.rfind('\n') + 1;  // 0 when there is none
        const std::string_view last = std::string_view(text).substr(start);
        // The start of a row written now is that row cut, whole as it is or not.
        const bool ownStart =
            row.starts_with(last) || row.find("\n" + std::string(last)) != row.npos;
        if (ownStart || IsCutRow(text, last)) {
            // Nothing but the cut row's own bytes goes: the file ends where it began.
            size = static_cast<long long>(start);
            if (!file.Truncate(size)) {
                error = "запись в файл результатов не удалась: " + path;
                return false;
            }
        } else {
            // A last line without its end (a hand-edited file): the row starts on a line of
            // its own, so the two never merge.
            bytes.append(kLineEnd);
        }
    }
    bytes.append(row);
    if (!file.WriteAt(size, bytes)) {
        error = "запись в файл результатов не удалась: " + path;
        return false;
    }
    return true;
}

}  // namespace

const std::vector<std::string_view>& ResultsFile::Columns() {
    static const std::vector<std::string_view> columns = {"id",
                                                          "время",
                                                          "событие",
                                                          "тест",
                                                          "файл теста",
                                                          "тестируемый",
                                                          "компьютер",
                                                          "баллы",
                                                          "максимум",
                                                          "процент",
                                                          "оценка",
                                                          "вопросы",
                                                          "уходов из окна",
                                                          "секунд вне окна",
                                                          "попытка",
                                                          "заменяет",
                                                          "место оценки"};
    return columns;
}

std::string ResultsFile::HeaderRow() {
    std::string row;
    for (const std::string_view column : Columns()) {
        if (!row.empty()) row += kSeparator;
        row += CsvField(column, kSeparator);
    }
    row.append(kLineEnd);
    return row;
}

std::string ResultsFile::FileHead() {
    return std::string(kUtf8ByteOrderMark) + HeaderRow();
}

namespace {

void AppendQuestionsCell(std::string& cell, const std::vector<QuestionOutcome>& questions) {
    bool first = true;
    for (const QuestionOutcome& question : questions) {
        if (!first) cell += "; ";
        first = false;
        AppendInt(cell, question.number);
        cell += ": ";
        AppendInt(cell, question.points);
        cell += '/';
        AppendInt(cell, question.maxPoints);
        cell += " [";
        cell += question.answers;
        cell += ']';
    }
}

}  // namespace

std::string ResultsFile::QuestionsCell(const std::vector<QuestionOutcome>& questions) {
    std::string cell;
    AppendQuestionsCell(cell, questions);
    return cell;
}

// The row is made in one string, cell after cell, no cell a string of its own: an export
// writes one per result.
std::string ResultsFile::Row(const ResultEvent& event) {
    const bool finished = event.kind == ResultEvent::Kind::Finished;
    std::string row;
    row.reserve(256);
    const auto field = [&row](std::string_view text) {
        AppendCsvField(row, text, kSeparator);
        row += kSeparator;
    };
    const auto textCell = [&row](std::string_view text) {
        AppendTextCell(row, text);
        row += kSeparator;
    };
    field(event.id);
    field(event.time);
    row += KindText(event.kind);
    row += kSeparator;
    textCell(event.testTitle);
    textCell(event.testFile);
    textCell(event.name);
    textCell(event.computer);
    if (finished) {
        AppendInt(row, event.points);
        row += kSeparator;
        AppendInt(row, event.maxPoints);
        row += kSeparator;
        row += DecimalCell(event.percent);
        row += kSeparator;
        textCell(event.mark);
        // A protected test's answer key is never written in the clear.
        if (event.testEncoded) {
            AppendCsvField(row, event.sealedQuestions, kSeparator);
        } else {
            const std::size_t start = row.size();
            AppendQuestionsCell(row, event.questions);
            QuoteCsvFieldAtEnd(row, start, kSeparator);
        }
        row += kSeparator;
    } else {
        row.append(5, kSeparator);
    }
    if (finished || event.awayCount != 0 || event.awaySeconds != 0) {
        AppendInt(row, event.awayCount);
        row += kSeparator;
        AppendInt(row, event.awaySeconds);
    } else {
        row += kSeparator;
    }
    row += kSeparator;
    AppendCsvField(row, event.attemptId, kSeparator);
    row += kSeparator;
    AppendCsvField(row, event.replacesId, kSeparator);
    row += kSeparator;
    if (finished && event.markPlace > 0) AppendInt(row, event.markPlace);
    row.append(kLineEnd);
    return row;
}

std::string ResultsFile::PathBesideJournal(const std::string& journalPath) {
    std::filesystem::path path(journalPath);
    // A journal that is itself called *.csv keeps its name and gets a second extension.
    if (path.extension() == ".csv") return journalPath + ".csv";
    return path.replace_extension(".csv").string();
}

bool ResultsFile::AppendRow(const std::string& path, std::string_view row, std::string& error) {
    FileLock file;
    return OpenForAppend(path, file, error) && WriteRow(file, row, path, error);
}

bool ResultsFile::AppendRowOnce(const std::string& path, std::string_view row,
                                const std::string& id, std::string& error, bool* alreadyThere) {
    const int written = AppendRowsOnce(path, {{id, std::string(row)}}, error);
    if (written == 0 && alreadyThere != nullptr) *alreadyThere = true;
    return written >= 0;
}

int ResultsFile::AppendRowsOnce(const std::string& path, const std::vector<IdentifiedRow>& rows,
                                std::string& error) {
    FileLock file;
    if (!OpenForAppend(path, file, error)) return -1;
    const long long size = file.Size();
    if (size < 0) {
        error = "размер файла результатов не читается: " + path;
        return -1;
    }
    // The id is the first field of its row, so it follows a line end (or the header's). A
    // last line without its end is no whole row: a kill may have cut it as it was written.
    std::unordered_set<std::string> ids;
    const std::string text = file.ReadAt(0, static_cast<std::size_t>(size));
    for (std::size_t line = text.find('\n'); line != std::string::npos;
         line = text.find('\n', line + 1)) {
        const std::size_t end = text.find_first_of(";\n", line + 1);
        if (end != std::string::npos && text[end] == kSeparator &&
            text.find('\n', end) != text.npos) {
            ids.emplace(text, line + 1, end - line - 1);
        }
    }
    std::string added;
    int count = 0;
    for (const IdentifiedRow& row : rows) {
        if (!ids.insert(row.id).second) continue;
        added += row.row;
        ++count;
    }
    if (count > 0 && !WriteRow(file, added, path, error)) return -1;
    return count;
}

}  // namespace ardo
