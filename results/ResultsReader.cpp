#include "results/ResultsReader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "results/Csv.h"
#include "results/IntText.h"
#include "results/ResultsFile.h"
#include "results/SealedQuestions.h"

namespace ardo {

namespace {

enum Column {
    kId,
    kTime,
    kEvent,
    kTitle,
    kFile,
    kName,
    kComputer,
    kPoints,
    kMaximum,
    kPercent,
    kMark,
    kQuestions,
    kAwayCount,
    kAwaySeconds,
    kAttempt,
    kReplaces,
    kMarkPlace,
    kColumnCount
};

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool ParseInt(std::string_view text, int& value) {
    text = Trimmed(text);
    if (text.empty()) {
        value = 0;
        return true;
    }
    const auto result = ReadInt(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ParseDecimal(std::string_view text, double& value) {
    text = Trimmed(text);
    if (text.empty()) {
        value = 0;
        return true;
    }
    if (text.back() == '%') text.remove_suffix(1);
    // A decimal comma, as a spreadsheet with Russian settings writes it, is read as a point.
    std::string withPoint;
    if (text.find(',') != std::string_view::npos) {
        withPoint = text;
        std::replace(withPoint.begin(), withPoint.end(), ',', '.');
        text = withPoint;
    }
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the text is a number that always reads: digits, a decimal point or comma with
// digits after it maybe, and a minus in front maybe, not so long as to leave the range of
// a double.
bool PlainDecimal(std::string_view text) {
    constexpr std::size_t kLongest = 20;
    if (text.size() > kLongest) return false;
    std::size_t i = !text.empty() && text.front() == '-' ? 1 : 0;
    const std::size_t integer = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == integer) return false;
    if (i == text.size()) return true;
    if (text[i] != '.' && text[i] != ',') return false;
    const std::size_t fraction = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i > fraction && i == text.size();
}

// Reads the percentage cell. Where the points give the percentage, only whether the cell
// reads matters, and a plain number is not read at all: reading a double costs more than
// the rest of the row's numbers.
bool ParsePercent(std::string_view text, bool pointsGiveIt, double& value) {
    if (pointsGiveIt) {
        std::string_view number = Trimmed(text);
        if (!number.empty() && number.back() == '%') number.remove_suffix(1);
        if (PlainDecimal(number)) return true;
    }
    return ParseDecimal(text, value);
}

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    return p;
}

// Reads the number that stands before the delimiter, spaces around it allowed and nothing
// read as 0, and passes the delimiter; nullptr when it does not read.
const char* ReadIntBefore(const char* p, const char* end, char delimiter, int& value) {
    p = SkipBlanks(p, end);
    value = 0;
    if (p < end && *p != delimiter) {
        const auto result = ReadInt(p, end, value);
        if (result.ec != std::errc()) return nullptr;
        p = SkipBlanks(result.ptr, end);
    }
    return p < end && *p == delimiter ? p + 1 : nullptr;
}

// Reads the number at p and the text that must follow it; where that ends, or nullptr
// when the number does not start at p or the text does not follow.
const char* ReadIntThen(const char* p, const char* end, std::string_view then, int& value) {
    // Most numbers of a questions cell have one digit or two: those are read without a loop.
    const auto digit = [](char c) { return static_cast<unsigned>(c - '0'); };
    if (end - p >= 3 && digit(p[0]) < 10 && digit(p[2]) >= 10) {
        const bool two = digit(p[1]) < 10;
        value =
            two ? static_cast<int>(digit(p[0]) * 10 + digit(p[1])) : static_cast<int>(digit(p[0]));
        p += two ? 2 : 1;
    } else {
        const auto result = ReadInt(p, end, value);
        if (result.ec != std::errc()) return nullptr;
        p = result.ptr;
    }
    if (static_cast<std::size_t>(end - p) < then.size()) return nullptr;
    // Byte by byte: the texts are a byte or two, too short for a call of memcmp.
    for (const char c : then) {
        if (*p++ != c) return nullptr;
    }
    return p;
}

// Reads the answers of a question at p up to the closing bracket; where they end, or
// nullptr when the bracket is not closed.
const char* ReadAnswers(const char* p, const char* end, QuestionOutcome& question) {
    const char* close = p;
    while (close < end && *close != ']') ++close;
    if (close == end) return nullptr;
    question.answers.assign(Trimmed(std::string_view(p, static_cast<std::size_t>(close - p))));
    return close + 1;
}

// Reads "number: points/max [answers]" at p as ResultsFile writes it, with no other spaces;
// where it ends, or nullptr when it is written otherwise (ReadQuestion reads it then).
const char* ReadWrittenQuestion(const char* p, const char* end, QuestionOutcome& question) {
    p = ReadIntThen(p, end, ": ", question.number);
    if (p != nullptr) p = ReadIntThen(p, end, "/", question.points);
    if (p != nullptr) p = ReadIntThen(p, end, " [", question.maxPoints);
    return p != nullptr ? ReadAnswers(p, end, question) : nullptr;
}

// Reads "number: points/max [answers]" at p; where it ends, or nullptr when it does not read.
const char* ReadQuestion(const char* p, const char* end, QuestionOutcome& question) {
    if (const char* read = ReadWrittenQuestion(p, end, question)) return read;
    p = ReadIntBefore(p, end, ':', question.number);
    if (p != nullptr) p = ReadIntBefore(p, end, '/', question.points);
    if (p != nullptr) p = ReadIntBefore(p, end, '[', question.maxPoints);
    return p != nullptr ? ReadAnswers(p, end, question) : nullptr;
}

// Where each column stands in the rows, found from the header; -1 for a column missing.
bool MapColumns(const std::vector<std::string_view>& header, std::vector<int>& at) {
    at.assign(kColumnCount, -1);
    const auto& names = ResultsFile::Columns();
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string_view name = Trimmed(header[i]);
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (name == names[c] && at[c] == -1) at[c] = static_cast<int>(i);
        }
    }
    // A file begun with an older, shorter header keeps it, and the rows appended to it
    // since carry the columns added later after the old ones, in their order.
    int next = static_cast<int>(header.size());
    for (const Column added : {kAttempt, kReplaces, kMarkPlace}) {
        if (at[added] == -1) at[added] = next++;
    }
    return at[kId] != -1 && at[kEvent] != -1;
}

bool ReadRow(const std::vector<std::string_view>& fields, const std::vector<int>& at,
             ResultsReader::Row& row, std::string& problem) {
    const auto cell = [&](int column) -> std::string_view {
        const int i = at[column];
        return i >= 0 && static_cast<std::size_t>(i) < fields.size() ? fields[i]
                                                                     : std::string_view();
    };
    row.id = Trimmed(cell(kId));
    if (row.id.empty()) {
        problem = "нет id";
        return false;
    }
    if (!ParseKind(Trimmed(cell(kEvent)), row.kind)) {
        problem = "неизвестное событие «" + std::string(cell(kEvent)) + "»";
        return false;
    }
    row.time = Trimmed(cell(kTime));
    row.testTitle = CsvUnguarded(cell(kTitle));
    row.testFile = CsvUnguarded(cell(kFile));
    row.name = CsvUnguarded(cell(kName));
    row.computer = CsvUnguarded(cell(kComputer));
    row.mark = CsvUnguarded(cell(kMark));
    row.attemptId = Trimmed(cell(kAttempt));
    row.replacesId = Trimmed(cell(kReplaces));
    if (!ParseInt(cell(kPoints), row.points) || !ParseInt(cell(kMaximum), row.maxPoints) ||
        !ParsePercent(cell(kPercent), row.maxPoints != 0, row.percent) ||
        !ParseInt(cell(kAwayCount), row.awayCount) ||
        !ParseInt(cell(kAwaySeconds), row.awaySeconds) ||
        !ParseInt(cell(kMarkPlace), row.markPlace)) {
        problem = "число не читается";
        return false;
    }
    // The file keeps one decimal of the percentage; the points give it exactly.
    if (row.maxPoints != 0) row.percent = static_cast<double>(row.points) * 100 / row.maxPoints;
    const std::string_view questions = Trimmed(cell(kQuestions));
    row.testEncoded = SealedQuestions::IsProtected(questions);
    row.sealedQuestions = row.testEncoded ? questions : std::string_view();
    if (row.testEncoded) {
        row.questions.clear();
    } else if (!ResultsReader::ParseQuestions(questions, row.questions)) {
        problem = "столбец вопросов не читается";
        return false;
    }
    return true;
}

// Hands on the rows of a results file as its records are read, the header first.
class RowPass {
public:
    RowPass(const std::string& source, std::vector<std::string>& problems,
            const ResultsReader::RowHandler& take)
        : m_source(source), m_problems(problems), m_take(take) {}

    // Reads what the reader holds; false when the file has no header to go by.
    bool Read(CsvReader& reader) {
        while (reader.Next(m_fields)) {
            if (m_at.empty()) {
                if (!MapColumns(m_fields, m_at)) {
                    m_problems.push_back(m_source +
                                         ": нет строки заголовка со столбцами «id» и «событие»");
                    return false;
                }
            } else if (ReadRow(m_fields, m_at, m_row, m_problem)) {
                m_take(m_row);
            } else {
                m_problems.push_back(ResultsReader::RowProblem(m_source, reader.Line(), m_problem));
            }
        }
        return true;
    }

private:
    const std::string& m_source;
    std::vector<std::string>& m_problems;
    const ResultsReader::RowHandler& m_take;
    std::vector<std::string_view> m_fields;
    std::vector<int> m_at;  // empty until the header is read
    ResultsReader::Row m_row;
    std::string m_problem;
};

// A file is read in pieces of this size, so that a long one is not held whole.
constexpr std::size_t kPieceSize = 1 << 20;

}  // namespace

bool ResultsReader::ParseQuestions(std::string_view cell, std::vector<QuestionOutcome>& questions) {
    cell = Trimmed(cell);
    const char* p = cell.data();
    const char* const end = p + cell.size();
    // The outcomes already there are written over, so that a row read after another costs
    // no allocation.
    std::size_t count = 0;
    bool read = true;
    while (read && p < end) {
        if (count == questions.size()) questions.emplace_back();
        p = ReadQuestion(p, end, questions[count++]);
        read = p != nullptr;
        // "; " and then the next question, as the program writes the cell.
        if (read && end - p > 2 && p[0] == ';' && p[1] == ' ' && p[2] != ' ' && p[2] != '\t') {
            p += 2;
            continue;
        }
        if (read) p = SkipBlanks(p, end);
        if (read && p < end) {
            read = *p == ';';
            p = SkipBlanks(p + 1, end);
        }
    }
    questions.resize(count);
    return read;
}

ResultEvent ResultsReader::EventOf(const Row& row) {
    ResultEvent event;
    CopyInto(row, event);
    return event;
}

void ResultsReader::CopyInto(const Row& row, ResultEvent& event) {
    event.id = row.id;
    event.time = row.time;
    event.kind = row.kind;
    event.testTitle = row.testTitle;
    event.testFile = row.testFile;
    event.name = row.name;
    event.computer = row.computer;
    event.points = row.points;
    event.maxPoints = row.maxPoints;
    event.percent = row.percent;
    event.mark = row.mark;
    event.questions = row.questions;
    event.testEncoded = row.testEncoded;
    event.sealedQuestions = row.sealedQuestions;
    event.awayCount = row.awayCount;
    event.awaySeconds = row.awaySeconds;
    event.attemptId = row.attemptId;
    event.replacesId = row.replacesId;
    event.markPlace = row.markPlace;
}

void ResultsReader::ReadRows(std::string_view text, const std::string& source,
                             std::vector<std::string>& problems, const RowHandler& take) {
    CsvReader reader(text);
    RowPass(source, problems, take).Read(reader);
}

bool ResultsReader::ReadFileRows(const std::string& path, std::vector<std::string>& problems,
                                 const RowHandler& take) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        problems.push_back(path + (std::filesystem::exists(path, error) ? ": не обычный файл"
                                                                        : ": файл не открывается"));
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.push_back(path + ": файл не открывается");
        return false;
    }
    std::string piece(kPieceSize, '\0');
    // Reads after the kept bytes at the start of the piece; true when the file ended.
    const auto readOn = [&in, &piece](std::size_t kept, std::size_t& size) {
        in.read(piece.data() + kept, static_cast<std::streamsize>(piece.size() - kept));
        const auto got = static_cast<std::size_t>(in.gcount());
        size = kept + got;
        return kept + got < piece.size();
    };
    std::size_t size = 0;
    bool last = readOn(0, size);
    CsvReader reader(std::string_view(piece.data(), size), 0,
                     last ? CsvReader::Text::Whole : CsvReader::Text::FirstPiece);
    RowPass pass(path, problems, take);
    while (pass.Read(reader) && !last) {
        // What is left of the piece moves to its start; a record longer than the piece makes
        // it grow.
        const std::string_view unread = reader.Unread();
        const std::size_t kept = unread.size();
        std::memmove(piece.data(), unread.data(), kept);
        if (kept == piece.size()) piece.resize(piece.size() * 2);
        last = readOn(kept, size);
        reader.Continue(std::string_view(piece.data(), size), last);
    }
    return true;
}

std::string ResultsReader::RowProblem(const std::string& source, int line, const std::string& why) {
    return source + ", строка " + std::to_string(line) + ": " + why;
}

bool ResultsReader::ReadLayout(const std::string& path, Layout& layout) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    std::string piece(kPieceSize, '\0');
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto size = static_cast<std::size_t>(in.gcount());
    CsvReader reader(std::string_view(piece.data(), size), 0,
                     size < piece.size() ? CsvReader::Text::Whole : CsvReader::Text::FirstPiece);
    std::vector<std::string_view> header;
    if (!reader.Next(header) || !MapColumns(header, layout.columns)) return false;
    layout.separator = reader.Separator();
    layout.rowsBegin = size - reader.Unread().size();
    layout.rowsLine = reader.NextLine();
    return true;
}

ResultsReader::Part ResultsReader::ReadFilePart(const std::string& path, const Layout& layout,
                                                std::uint64_t begin, std::uint64_t end,
                                                const RowHandler& take) {
    Part part;
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(begin));
    if (!in) {
        part.opened = false;
        return part;
    }
    std::string piece(kPieceSize, '\0');
    const auto readOn = [&in, &piece](std::size_t kept, std::size_t& size) {
        in.read(piece.data() + kept, static_cast<std::streamsize>(piece.size() - kept));
        size = kept + static_cast<std::size_t>(in.gcount());
        return size < piece.size();
    };
    std::uint64_t pieceBegin = begin;  // where in the file the piece begins
    std::size_t size = 0;
    bool last = readOn(0, size);
    CsvReader reader(std::string_view(piece.data(), size), layout.separator,
                     last ? CsvReader::Text::Whole : CsvReader::Text::FirstPiece);
    std::vector<std::string_view> fields;
    Row row;
    std::string problem;
    while (true) {
        if (reader.SkipBlankLines()) {
            const std::uint64_t at = pieceBegin + (size - reader.Unread().size());
            if (at >= end) {
                part.end = at;
                break;
            }
            if (reader.Next(fields)) {
                if (ReadRow(fields, layout.columns, row, problem)) {
                    take(row);
                } else {
                    part.problems.emplace_back(reader.Line(), problem);
                }
                continue;
            }
        }
        if (last) {
            part.end = pieceBegin + size;
            break;
        }
        // What is left of the piece moves to its start, as ReadFileRows does it.
        const std::string_view unread = reader.Unread();
        const std::size_t kept = unread.size();
        std::memmove(piece.data(), unread.data(), kept);
        pieceBegin += size - kept;
        if (kept == piece.size()) piece.resize(piece.size() * 2);
        last = readOn(kept, size);
        reader.Continue(std::string_view(piece.data(), size), last);
    }
    part.lines = reader.NextLine() - 1;
    return part;
}

void ResultsReader::ReadText(std::string_view text, const std::string& source, Report& report) {
    // One row a line, as a rule: the events are made room for at once.
    report.events.reserve(report.events.size() +
                          static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    ReadRows(text, source, report.problems,
             [&report](const Row& row) { report.events.push_back(EventOf(row)); });
}

bool ResultsReader::ReadFile(const std::string& path, Report& report) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    bool first = true;
    return ReadFileRows(path, report.problems, [&](const Row& row) {
        // Once the file has shown itself a results file, room is made for its events at
        // once, as for rows of some 200 bytes (a finished row is longer, a start shorter).
        if (first && !error) report.events.reserve(report.events.size() + size / 200);
        first = false;
        report.events.push_back(EventOf(row));
    });
}

}  // namespace ardo
