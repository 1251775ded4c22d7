#include "results/XlsxExport.h"
#include "results/AnswerCell.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <unordered_map>

#include "platform/ErrorText.h"
#include "text/Cp1251.h"

namespace ardo {

namespace {

constexpr std::size_t kSheetNameLength = 31;
// More tests than this are written in memory (see Write).
constexpr std::size_t kMostSheetsWrittenAsTheyCome = 200;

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

// The answers of a typed, ordered or paired question as a teacher reads them: the text
// typed, or the place or pair given to each answer in turn, a right one marked "✓".
std::string AnswersGivenText(const QuestionOutcome& question) {
    if (AnswerCell::KindOf(question.answers) == AnswerCell::Kind::Typed) {
        return AnswerCell::TypedText(question.answers);
    }
    std::string text;
    for (const AnswerCell::Placed& answer : AnswerCell::PlacedAnswers(question.answers)) {
        if (!text.empty()) text += ", ";
        text += answer.given > 0 ? std::to_string(answer.given) : "—";
        if (answer.right) text += "✓";
    }
    return text;
}

// A test's sheet while its rows are written: the column of each question and the row that
// comes next.
struct TestSheet {
    lxw_worksheet* sheet = nullptr;
    std::map<int, lxw_col_t> columns;  // by question number
    // The questions whose answers are typed, ordered or paired: the answers given stand in
    // a column of their own beside the points, since no answer number tells them.
    std::map<int, lxw_col_t> answerColumns;
    lxw_row_t next = 1;
};

TestSheet StartTestSheet(lxw_worksheet* sheet, const TestAnalysis& test, const Formats& formats) {
    TestSheet started;
    started.sheet = sheet;
    std::vector<std::string> headings = {"Время",  "Тестируемый",    "Компьютер",
                                         "Баллы",  "Максимум",       "Процент",
                                         "Оценка", "Уходов из окна", "Секунд вне окна"};
    lxw_col_t next = static_cast<lxw_col_t>(headings.size());
    for (const QuestionAnalysis& question : test.questions) {
        started.columns[question.number] = next++;
        headings.push_back("Вопрос " + std::to_string(question.number));
        if (!question.typedAnswers.empty() || !question.placedShares.empty()) {
            started.answerColumns[question.number] = next++;
            headings.push_back("Ответ " + std::to_string(question.number));
        }
    }
    WriteHeadings(sheet, 0, headings, formats);
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_set_column(sheet, 0, 2, 20, nullptr);
    return started;
}

void WriteResultRow(TestSheet& test, const ResultEvent& event, const Formats& formats) {
    lxw_worksheet* sheet = test.sheet;
    const lxw_row_t row = test.next++;
    worksheet_write_string(sheet, row, 0, event.time.c_str(), nullptr);
    worksheet_write_string(sheet, row, 1, event.name.c_str(), nullptr);
    worksheet_write_string(sheet, row, 2, event.computer.c_str(), nullptr);
    worksheet_write_number(sheet, row, 3, event.points, formats.integer);
    worksheet_write_number(sheet, row, 4, event.maxPoints, formats.integer);
    worksheet_write_number(sheet, row, 5, event.percent, formats.percent);
    worksheet_write_string(sheet, row, 6, event.mark.c_str(), nullptr);
    worksheet_write_number(sheet, row, 7, event.awayCount, formats.integer);
    worksheet_write_number(sheet, row, 8, event.awaySeconds, formats.integer);
    for (const QuestionOutcome& question : event.questions) {
        const auto column = test.columns.find(question.number);
        if (column == test.columns.end()) continue;
        worksheet_write_number(sheet, row, column->second, question.points, formats.integer);
        const auto answers = test.answerColumns.find(question.number);
        if (answers == test.answerColumns.end()) continue;
        worksheet_write_string(sheet, row, answers->second, AnswersGivenText(question).c_str(),
                               nullptr);
    }
}

// The item analysis under the question columns, a row at a time: a sheet written as its
// rows come takes no cell above the row it is at.
void WriteItemAnalysis(TestSheet& test, const TestAnalysis& analysis, const Formats& formats) {
    const lxw_row_t difficulty = test.next + 1;
    worksheet_write_string(test.sheet, difficulty, 0, "Трудность (доля полных баллов)",
                           formats.heading);
    for (const QuestionAnalysis& question : analysis.questions) {
        worksheet_write_number(test.sheet, difficulty, test.columns[question.number],
                               question.difficulty, formats.share);
    }
    worksheet_write_string(test.sheet, difficulty + 1, 0, "Различение (верхние − нижние 27 %)",
                           formats.heading);
    for (const QuestionAnalysis& question : analysis.questions) {
        worksheet_write_number(test.sheet, difficulty + 1, test.columns[question.number],
                               question.discrimination, formats.fraction);
    }
}

// The figures of the summary and of the item analysis, from a first pass over the results;
// count is how many results that pass saw, so that a second pass writes the same ones.
std::vector<TestAnalysis> AnalyseAll(const EachResult& results, std::size_t& count) {
    ResultAnalysis analysis;
    count = 0;
    results([&analysis, &count](const ResultEvent& event) {
        ++count;
        if (event.kind != ResultEvent::Kind::Finished) return;
        analysis.Add(event.testTitle, event.testFile, event.percent, event.mark, event.questions);
    });
    return analysis.Tests();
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

std::string XlsxExport::CloseProblem(int result, int systemError) {
    // The library's own texts are English: the errors a teacher can act on are named here.
    const std::string why = systemError != 0 ? ": " + ErrorText(systemError) : std::string();
    switch (result) {
        case LXW_ERROR_CREATING_XLSX_FILE:
            return "файл не создаётся" + why;
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
            return "не записывается временный файл" + why;
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return "не хватает памяти";
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return "не дописывается файл книги" + why;
        default:
            return "внутренняя ошибка библиотеки libxlsxwriter, код " + std::to_string(result);
    }
}

bool XlsxExport::Write(const std::string& path, const std::vector<ResultEvent>& events,
                       std::string& error) {
    return WriteEach(
        path,
        [&events](const std::function<void(const ResultEvent&)>& take) {
            for (const ResultEvent& event : events) take(event);
        },
        error);
}

bool XlsxExport::WriteEach(const std::string& path, const EachResult& results, std::string& error) {
    std::size_t count = 0;
    const std::vector<TestAnalysis> tests = AnalyseAll(results, count);
    // Each sheet written as its rows come keeps a temporary file open until the book is
    // closed: a book of very many tests is made in memory instead.
    lxw_workbook_options options{};
    options.constant_memory = tests.size() <= kMostSheetsWrittenAsTheyCome ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    if (book == nullptr) {
        error = "книга не создаётся: " + path;
        return false;
    }
    const Formats formats = MakeFormats(book);
    std::vector<std::string> taken = {"Сводка"};
    WriteSummarySheet(workbook_add_worksheet(book, "Сводка"), tests, formats);

    std::vector<TestSheet> sheets;
    std::unordered_map<std::string, std::size_t> sheetOf;  // by ResultAnalysis::TestKey
    for (const TestAnalysis& test : tests) {
        const std::string name = SheetName(test.testTitle, taken);
        lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
        if (sheet == nullptr) continue;
        sheetOf.emplace(test.key, sheets.size());
        sheets.push_back(StartTestSheet(sheet, test, formats));
    }
    std::size_t seen = 0;
    results([&](const ResultEvent& event) {
        if (seen++ >= count || event.kind != ResultEvent::Kind::Finished) return;
        const auto sheet = sheetOf.find(ResultAnalysis::TestKey(event));
        if (sheet != sheetOf.end()) WriteResultRow(sheets[sheet->second], event, formats);
    });
    for (const TestAnalysis& test : tests) {
        const auto sheet = sheetOf.find(test.key);
        if (sheet != sheetOf.end()) WriteItemAnalysis(sheets[sheet->second], test, formats);
    }
    errno = 0;
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        error = "книга не записывается: " + path + " (" + CloseProblem(result, errno) + ")";
        return false;
    }
    return true;
}

}  // namespace ardo
