#include "results/XlsxExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <map>

#include "text/Cp1251.h"

namespace ardo {

namespace {

constexpr std::size_t kSheetNameLength = 31;

struct Formats {
    lxw_format* heading = nullptr;
    lxw_format* integer = nullptr;
    lxw_format* percent = nullptr;   // a percentage as its number: 87.5
    lxw_format* share = nullptr;     // a share from 0 to 1, shown as a percentage
    lxw_format* fraction = nullptr;  // a figure from -1 to 1
};

Formats MakeFormats(lxw_workbook* book) {
    Formats formats;
    formats.heading = workbook_add_format(book);
    format_set_bold(formats.heading);
    formats.integer = workbook_add_format(book);
    format_set_num_format(formats.integer, "0");
    formats.percent = workbook_add_format(book);
    format_set_num_format(formats.percent, "0.0");
    formats.share = workbook_add_format(book);
    format_set_num_format(formats.share, "0%");
    formats.fraction = workbook_add_format(book);
    format_set_num_format(formats.fraction, "0.00");
    return formats;
}

void WriteHeadings(lxw_worksheet* sheet, lxw_row_t row, const std::vector<std::string>& headings,
                   const Formats& formats) {
    for (std::size_t c = 0; c < headings.size(); ++c) {
        worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c), headings[c].c_str(),
                               formats.heading);
    }
}

// The UTF-8 characters of text, counted by their lead bytes.
std::size_t CharacterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// At most count characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count) {
            return text.substr(0, i);
        }
    }
    return text;
}

// Sheet names are compared without regard to case, Cyrillic letters included.
std::string Folded(const std::string& text) {
    std::string folded;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(text, i, c);
        if (length == 0) {
            folded += text[i++];
            continue;
        }
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c >= 0x0410 && c <= 0x042F) c += 0x20;
        if (c >= 0x0400 && c <= 0x040F) c += 0x50;
        folded += std::to_string(static_cast<unsigned>(c)) + ",";
        i += length;
    }
    return folded;
}

void WriteSummarySheet(lxw_worksheet* sheet, const std::vector<TestAnalysis>& tests,
                       const Formats& formats) {
    WriteHeadings(sheet, 0, {"Тест", "Файл теста", "Прошли", "Средний %", "Медиана %"}, formats);
    lxw_row_t row = 1;
    for (const TestAnalysis& test : tests) {
        worksheet_write_string(sheet, row, 0, test.testTitle.c_str(), nullptr);
        worksheet_write_string(sheet, row, 1, test.testFile.c_str(), nullptr);
        worksheet_write_number(sheet, row, 2, test.summary.count, formats.integer);
        worksheet_write_number(sheet, row, 3, test.summary.meanPercent, formats.percent);
        worksheet_write_number(sheet, row, 4, test.summary.medianPercent, formats.percent);
        ++row;
    }
    ++row;
    WriteHeadings(sheet, row++, {"Тест", "Оценка", "Сколько"}, formats);
    for (const TestAnalysis& test : tests) {
        for (const auto& [mark, count] : test.summary.marks) {
            worksheet_write_string(sheet, row, 0, test.testTitle.c_str(), nullptr);
            worksheet_write_string(sheet, row, 1, mark.c_str(), nullptr);
            worksheet_write_number(sheet, row, 2, count, formats.integer);
            ++row;
        }
    }
    worksheet_set_column(sheet, 0, 1, 32, nullptr);
    worksheet_set_column(sheet, 2, 4, 12, nullptr);
}

void WriteTestSheet(lxw_worksheet* sheet, const TestAnalysis& test,
                    const std::vector<const ResultEvent*>& results, const Formats& formats) {
    std::vector<std::string> headings = {"Время",  "Тестируемый",    "Компьютер",
                                         "Баллы",  "Максимум",       "Процент",
                                         "Оценка", "Уходов из окна", "Секунд вне окна"};
    const lxw_col_t firstQuestion = static_cast<lxw_col_t>(headings.size());
    std::map<int, lxw_col_t> columns;
    for (const QuestionAnalysis& question : test.questions) {
        columns[question.number] = static_cast<lxw_col_t>(firstQuestion + columns.size());
        headings.push_back("Вопрос " + std::to_string(question.number));
    }
    WriteHeadings(sheet, 0, headings, formats);

    lxw_row_t row = 1;
    for (const ResultEvent* event : results) {
        worksheet_write_string(sheet, row, 0, event->time.c_str(), nullptr);
        worksheet_write_string(sheet, row, 1, event->name.c_str(), nullptr);
        worksheet_write_string(sheet, row, 2, event->computer.c_str(), nullptr);
        worksheet_write_number(sheet, row, 3, event->points, formats.integer);
        worksheet_write_number(sheet, row, 4, event->maxPoints, formats.integer);
        worksheet_write_number(sheet, row, 5, event->percent, formats.percent);
        worksheet_write_string(sheet, row, 6, event->mark.c_str(), nullptr);
        worksheet_write_number(sheet, row, 7, event->awayCount, formats.integer);
        worksheet_write_number(sheet, row, 8, event->awaySeconds, formats.integer);
        for (const QuestionOutcome& question : event->questions) {
            worksheet_write_number(sheet, row, columns[question.number], question.points,
                                   formats.integer);
        }
        ++row;
    }

    // The item analysis under the question columns.
    ++row;
    worksheet_write_string(sheet, row, 0, "Трудность (доля полных баллов)", formats.heading);
    worksheet_write_string(sheet, row + 1, 0, "Различение (верхние − нижние 27 %)",
                           formats.heading);
    for (const QuestionAnalysis& question : test.questions) {
        worksheet_write_number(sheet, row, columns[question.number], question.difficulty,
                               formats.share);
        worksheet_write_number(sheet, row + 1, columns[question.number], question.discrimination,
                               formats.fraction);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_set_column(sheet, 0, 2, 20, nullptr);
}

}  // namespace

std::string XlsxExport::SheetName(const std::string& title, std::vector<std::string>& taken) {
    std::string name;
    for (const char c : title) {
        name += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '_';
    }
    // A name may not start or end with an apostrophe, nor be empty.
    while (!name.empty() && name.front() == '\'') name.erase(0, 1);
    while (!name.empty() && name.back() == '\'') name.pop_back();
    if (name.empty()) name = "Тест";
    std::string candidate = FirstCharacters(name, kSheetNameLength);
    for (int n = 2;; ++n) {
        const bool used = std::any_of(taken.begin(), taken.end(), [&](const std::string& other) {
            return Folded(other) == Folded(candidate);
        });
        if (!used) break;
        const std::string suffix = " (" + std::to_string(n) + ")";
        candidate = FirstCharacters(name, kSheetNameLength - CharacterCount(suffix)) + suffix;
    }
    taken.push_back(candidate);
    return candidate;
}

bool XlsxExport::Write(const std::string& path, const std::vector<ResultEvent>& events,
                       std::string& error) {
    lxw_workbook* book = workbook_new(path.c_str());
    if (book == nullptr) {
        error = "книга не создаётся: " + path;
        return false;
    }
    const Formats formats = MakeFormats(book);
    std::vector<std::string> taken = {"Сводка"};
    const std::vector<TestAnalysis> tests = ResultAnalysis::AnalyseTests(events);
    WriteSummarySheet(workbook_add_worksheet(book, "Сводка"), tests, formats);

    for (const TestAnalysis& test : tests) {
        std::vector<const ResultEvent*> results;
        for (const ResultEvent& event : events) {
            if (event.kind == ResultEvent::Kind::Finished &&
                ResultAnalysis::TestKey(event) == test.key) {
                results.push_back(&event);
            }
        }
        const std::string name = SheetName(test.testTitle, taken);
        lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
        if (sheet != nullptr) WriteTestSheet(sheet, test, results, formats);
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        error = "книга не записывается: " + path + " (" + lxw_strerror(result) + ")";
        return false;
    }
    return true;
}

}  // namespace ardo
