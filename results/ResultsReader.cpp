#include "results/ResultsReader.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>

#include "results/Csv.h"
#include "results/ResultsFile.h"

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
    kColumnCount
};

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The apostrophe that the writer puts before text a spreadsheet would take for a formula.
std::string Unguarded(std::string_view text) {
    if (text.size() >= 2 && text[0] == '\'' &&
        std::string_view("=+-@\t\r").find(text[1]) != std::string_view::npos) {
        text.remove_prefix(1);
    }
    return std::string(text);
}

bool ParseInt(std::string_view text, int& value) {
    text = Trimmed(text);
    if (text.empty()) {
        value = 0;
        return true;
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ParseDecimal(std::string_view text, double& value) {
    std::string copy(Trimmed(text));
    if (copy.empty()) {
        value = 0;
        return true;
    }
    for (char& c : copy) {
        if (c == ',') c = '.';
    }
    if (copy.back() == '%') copy.pop_back();
    const auto result = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    return result.ec == std::errc() && result.ptr == copy.data() + copy.size();
}

// Where each column stands in the rows, found from the header; -1 for a column missing.
bool MapColumns(const std::vector<std::string>& header, std::vector<int>& at) {
    at.assign(kColumnCount, -1);
    const auto& names = ResultsFile::Columns();
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string_view name = Trimmed(header[i]);
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (name == names[c] && at[c] == -1) at[c] = static_cast<int>(i);
        }
    }
    return at[kId] != -1 && at[kEvent] != -1;
}

bool ReadEvent(const std::vector<std::string>& fields, const std::vector<int>& at,
               ResultEvent& event, std::string& problem) {
    const auto cell = [&](int column) -> std::string_view {
        const int i = at[column];
        return i >= 0 && static_cast<std::size_t>(i) < fields.size() ? std::string_view(fields[i])
                                                                     : std::string_view();
    };
    event.id = std::string(Trimmed(cell(kId)));
    if (event.id.empty()) {
        problem = "нет id";
        return false;
    }
    if (!ParseKind(Trimmed(cell(kEvent)), event.kind)) {
        problem = "неизвестное событие «" + std::string(cell(kEvent)) + "»";
        return false;
    }
    event.time = std::string(Trimmed(cell(kTime)));
    event.testTitle = Unguarded(cell(kTitle));
    event.testFile = Unguarded(cell(kFile));
    event.name = Unguarded(cell(kName));
    event.computer = Unguarded(cell(kComputer));
    event.mark = Unguarded(cell(kMark));
    if (!ParseInt(cell(kPoints), event.points) || !ParseInt(cell(kMaximum), event.maxPoints) ||
        !ParseDecimal(cell(kPercent), event.percent) ||
        !ParseInt(cell(kAwayCount), event.awayCount) ||
        !ParseInt(cell(kAwaySeconds), event.awaySeconds)) {
        problem = "число не читается";
        return false;
    }
    // The file keeps one decimal of the percentage; the points give it exactly.
    if (event.maxPoints != 0) {
        event.percent = static_cast<double>(event.points) * 100 / event.maxPoints;
    }
    if (!ResultsReader::ParseQuestions(cell(kQuestions), event.questions)) {
        problem = "столбец вопросов не читается";
        return false;
    }
    return true;
}

}  // namespace

bool ResultsReader::ParseQuestions(std::string_view cell, std::vector<QuestionOutcome>& questions) {
    questions.clear();
    cell = Trimmed(cell);
    questions.reserve(static_cast<std::size_t>(std::count(cell.begin(), cell.end(), ']')));
    while (!cell.empty()) {
        // "number: points/max [answers]"
        const std::size_t colon = cell.find(':');
        const std::size_t slash = cell.find('/', colon);
        const std::size_t open = cell.find('[', slash);
        const std::size_t close = cell.find(']', open);
        if (close == std::string_view::npos) return false;
        QuestionOutcome question;
        if (!ParseInt(cell.substr(0, colon), question.number) ||
            !ParseInt(cell.substr(colon + 1, slash - colon - 1), question.points) ||
            !ParseInt(cell.substr(slash + 1, open - slash - 1), question.maxPoints)) {
            return false;
        }
        question.answers = std::string(Trimmed(cell.substr(open + 1, close - open - 1)));
        questions.push_back(std::move(question));
        cell = Trimmed(cell.substr(close + 1));
        if (cell.empty()) break;
        if (cell.front() != ';') return false;
        cell = Trimmed(cell.substr(1));
    }
    return true;
}

void ResultsReader::ReadText(std::string_view text, const std::string& source, Report& report) {
    CsvReader reader(text);
    std::vector<std::string> fields;
    if (!reader.Next(fields)) return;  // an empty file holds no results
    std::vector<int> at;
    if (!MapColumns(fields, at)) {
        report.problems.push_back(source + ": нет строки заголовка со столбцами «id» и «событие»");
        return;
    }
    // One row a line, as a rule: the events are made room for at once.
    report.events.reserve(report.events.size() +
                          static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    while (reader.Next(fields)) {
        ResultEvent event;
        std::string problem;
        if (ReadEvent(fields, at, event, problem)) {
            report.events.push_back(std::move(event));
        } else {
            report.problems.push_back(source + ", строка " + std::to_string(reader.Line()) + ": " +
                                      problem);
        }
    }
}

bool ResultsReader::ReadFile(const std::string& path, Report& report) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        report.problems.push_back(path + (std::filesystem::exists(path, error)
                                              ? ": не обычный файл"
                                              : ": файл не открывается"));
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report.problems.push_back(path + ": файл не открывается");
        return false;
    }
    std::string bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    ReadText(bytes, path, report);
    return true;
}

}  // namespace ardo
