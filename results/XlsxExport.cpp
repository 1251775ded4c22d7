#include "results/XlsxExport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <unordered_map>

#include "documents/ReplaceFile.h"
#include "platform/ErrorText.h"
#include "results/AnswerCell.h"
#include "results/EventStamp.h"
#include "results/XlsxwriterLibrary.h"
#include "text/Cp1251.h"

namespace ardo {

namespace {

constexpr std::size_t kSheetNameLength = 31;
// A cut at a word is taken when it keeps at least this much of the name.
constexpr std::size_t kShortestCutAtWord = 12;
// Columns are as wide as their contents, within these bounds (in characters).
constexpr double kNarrowestColumn = 4;
constexpr double kWidestColumn = 40;
// The summary's few columns may take a long title whole.
constexpr double kWidestSummaryColumn = 64;
// The header row holds two lines of a heading; turned upright, a question's heading needs
// the height of its longer line.
constexpr double kHeaderRowHeight = 30;
constexpr double kUprightHeaderRowHeight = 72;
// An upright heading's two lines and the filter's button, in characters across.
constexpr double kUprightHeadingWidth = 5.5;
// Room for the filter's button beside a heading.
constexpr double kFilterButton = 2;
constexpr uint8_t kPaperA4 = 9;
// More tests than this are written in memory (see Write).
constexpr std::size_t kMostSheetsWrittenAsTheyCome = 200;

// The library's functions for the writing below: WriteEach has opened it before any of it.
const XlsxwriterLibrary& Lxw() {
    return XlsxwriterLibrary::Shared();
}

struct Formats {
    lxw_format* heading = nullptr;  // bold, wrapped at its line ends
    lxw_format* upright = nullptr;  // the same turned to read upwards, for narrow columns
    lxw_format* label = nullptr;    // bold, for the figures under a sheet's rows
    // A text set in from the left, after a column of numbers, which stand to the right.
    lxw_format* indented = nullptr;
    lxw_format* time = nullptr;  // a date cell with the time of day
    lxw_format* integer = nullptr;
    lxw_format* percent = nullptr;   // a percentage as its number: 87.5
    lxw_format* share = nullptr;     // a share from 0 to 1, shown as a percentage
    lxw_format* fraction = nullptr;  // a figure from -1 to 1
};

Formats MakeFormats(lxw_workbook* book) {
    Formats formats;
    formats.heading = Lxw()->workbook_add_format(book);
    Lxw()->format_set_bold(formats.heading);
    Lxw()->format_set_text_wrap(formats.heading);
    Lxw()->format_set_align(formats.heading, LXW_ALIGN_VERTICAL_TOP);
    formats.integer = Lxw()->workbook_add_format(book);
    Lxw()->format_set_num_format(formats.integer, "0");
    formats.percent = Lxw()->workbook_add_format(book);
    Lxw()->format_set_num_format(formats.percent, "0.0");
    formats.share = Lxw()->workbook_add_format(book);
    Lxw()->format_set_num_format(formats.share, "0%");
    formats.fraction = Lxw()->workbook_add_format(book);
    Lxw()->format_set_num_format(formats.fraction, "0.00");
    formats.upright = Lxw()->workbook_add_format(book);
    Lxw()->format_set_bold(formats.upright);
    Lxw()->format_set_text_wrap(formats.upright);
    Lxw()->format_set_rotation(formats.upright, 90);
    Lxw()->format_set_align(formats.upright, LXW_ALIGN_LEFT);
    Lxw()->format_set_align(formats.upright, LXW_ALIGN_VERTICAL_BOTTOM);
    formats.label = Lxw()->workbook_add_format(book);
    Lxw()->format_set_bold(formats.label);
    formats.time = Lxw()->workbook_add_format(book);
    Lxw()->format_set_num_format(formats.time, "dd.mm.yyyy hh:mm");
    Lxw()->format_set_align(formats.time, LXW_ALIGN_LEFT);
    formats.indented = Lxw()->workbook_add_format(book);
    Lxw()->format_set_indent(formats.indented, 1);
    return formats;
}

// The UTF-8 characters of text, counted by their lead bytes.
std::size_t CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The widest contents of each column of a sheet so far, in characters, so that each
// column is made as wide as what it holds once its rows are written.
class ColumnWidths {
public:
    explicit ColumnWidths(double widest = kWidestColumn) : m_widest(widest) {}

    void Fit(lxw_col_t column, std::string_view text) {
        std::size_t widest = 0;
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            widest = std::max(widest, CharacterCount(text.substr(start, end - start)));
            start = end + 1;
        }
        Fit(column, static_cast<double>(widest));
    }
    void Fit(lxw_col_t column, double characters) {
        if (column >= m_widths.size()) m_widths.resize(column + 1, 0);
        m_widths[column] = std::max(m_widths[column], characters);
    }
    // A heading of one line may wrap once, at the space that leaves the shorter longer
    // line; one of several lines keeps them. Beside it stands the filter's button.
    void FitHeading(lxw_col_t column, std::string_view text) {
        std::size_t widest = CharacterCount(text);
        if (text.find('\n') != std::string_view::npos) {
            widest = 0;
            for (std::size_t start = 0; start <= text.size();) {
                const std::size_t end = std::min(text.find('\n', start), text.size());
                widest = std::max(widest, CharacterCount(text.substr(start, end - start)));
                start = end + 1;
            }
        } else {
            for (std::size_t space = text.find(' '); space != std::string_view::npos;
                 space = text.find(' ', space + 1)) {
                widest = std::min(widest, std::max(CharacterCount(text.substr(0, space)),
                                                   CharacterCount(text.substr(space + 1))));
            }
        }
        Fit(column, static_cast<double>(widest) + kFilterButton);
    }
    lxw_col_t Count() const { return static_cast<lxw_col_t>(m_widths.size()); }
    // Sets the widths, with a margin that keeps a number to the right apart from a text to
    // the left of the next column.
    void Apply(lxw_worksheet* sheet) const {
        for (lxw_col_t c = 0; c < Count(); ++c) {
            const double width = std::clamp(m_widths[c] + 2, kNarrowestColumn, m_widest);
            Lxw()->worksheet_set_column(sheet, c, c, width, nullptr);
        }
    }

private:
    double m_widest;
    std::vector<double> m_widths;
};

// A sheet laid out for paper: landscape A4, as wide as the page, its header row frozen on
// screen and repeated on every page, and the sheet's name and the page numbers in the
// margins.
void SetUpForPrinting(lxw_worksheet* sheet) {
    Lxw()->worksheet_set_paper(sheet, kPaperA4);
    Lxw()->worksheet_set_landscape(sheet);
    Lxw()->worksheet_set_margins(sheet, 0.4, 0.4, 0.6, 0.6);
    Lxw()->worksheet_fit_to_pages(sheet, 1, 0);
    Lxw()->worksheet_repeat_rows(sheet, 0, 0);
    Lxw()->worksheet_freeze_panes(sheet, 1, 0);
    Lxw()->worksheet_set_header(sheet, "&L&A");
    Lxw()->worksheet_set_footer(sheet, "&RСтраница &P из &N");
}

void WriteHeadings(lxw_worksheet* sheet, lxw_row_t row, const std::vector<std::string>& headings,
                   const Formats& formats, ColumnWidths& widths) {
    for (std::size_t c = 0; c < headings.size(); ++c) {
        const auto column = static_cast<lxw_col_t>(c);
        Lxw()->worksheet_write_string(sheet, row, column, headings[c].c_str(), formats.heading);
        widths.FitHeading(column, headings[c]);
    }
}

// A heading turned upright over a column of short numbers, so that many questions fit
// across a page.
void WriteUprightHeading(lxw_worksheet* sheet, lxw_col_t column, const std::string& heading,
                         const Formats& formats, ColumnWidths& widths) {
    Lxw()->worksheet_write_string(sheet, 0, column, heading.c_str(), formats.upright);
    widths.Fit(column, kUprightHeadingWidth);
}

void WriteText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const std::string& text,
               ColumnWidths& widths, lxw_format* format = nullptr) {
    Lxw()->worksheet_write_string(sheet, row, column, text.c_str(), format);
    widths.Fit(column, text);
    // The indented text takes room for its indent.
    if (format != nullptr) widths.Fit(column, static_cast<double>(CharacterCount(text)) + 2);
}

// The characters of a whole number written out, its sign included, counted without writing
// it: a sheet's every number cell asks.
std::size_t WholeDigits(long long value) {
    std::size_t digits = value < 0 ? 2 : 1;
    unsigned long long rest = value < 0 ? 0 - static_cast<unsigned long long>(value)
                                        : static_cast<unsigned long long>(value);
    for (; rest >= 10; rest /= 10) ++digits;
    return digits;
}

// A number, its column as wide as its whole digits and a decimal or two.
void WriteNumber(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, double value,
                 lxw_format* format, ColumnWidths& widths) {
    Lxw()->worksheet_write_number(sheet, row, column, value, format);
    widths.Fit(column, static_cast<double>(WholeDigits(static_cast<long long>(value)) +
                                           (value == std::floor(value) ? 0 : 2)));
}

// The time of a result as a date cell on this computer's clock; a time that does not read
// as one stays the text it is.
void WriteTime(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const std::string& time,
               const Formats& formats, ColumnWidths& widths) {
    const std::optional<std::tm> local = LocalCalendarTime(time);
    if (!local) {
        WriteText(sheet, row, column, time, widths);
        return;
    }
    lxw_datetime cell{};
    cell.year = local->tm_year + 1900;
    cell.month = local->tm_mon + 1;
    cell.day = local->tm_mday;
    cell.hour = local->tm_hour;
    cell.min = local->tm_min;
    cell.sec = local->tm_sec;
    Lxw()->worksheet_write_datetime(sheet, row, column, &cell, formats.time);
    widths.Fit(column, std::string_view("31.12.2026 23:59"));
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

// At most count characters of a name, cut after a whole word where one ends far enough in,
// without the spaces and punctuation the cut leaves at its end (a "_" stands for a
// character a sheet name may not hold).
std::string ShortenedAtWord(const std::string& name, std::size_t count) {
    std::string cut = FirstCharacters(name, count);
    if (cut.size() == name.size()) return cut;
    const bool midWord = name[cut.size()] != ' ';
    const std::size_t space = cut.rfind(' ');
    if (midWord && space != std::string::npos &&
        CharacterCount(std::string_view(cut).substr(0, space)) >= kShortestCutAtWord) {
        cut.resize(space);
    }
    while (!cut.empty() && std::string_view(" ,.;-_").find(cut.back()) != std::string_view::npos) {
        cut.pop_back();
    }
    return cut.empty() ? FirstCharacters(name, count) : cut;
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
    ColumnWidths widths(kWidestSummaryColumn);
    SetUpForPrinting(sheet);
    Lxw()->worksheet_set_row(sheet, 0, kHeaderRowHeight, nullptr);
    WriteHeadings(sheet, 0, {"Тест", "Файл теста", "Прошли", "Средний %", "Медиана %"}, formats,
                  widths);
    lxw_row_t row = 1;
    for (const TestAnalysis& test : tests) {
        WriteText(sheet, row, 0, test.testTitle, widths);
        WriteText(sheet, row, 1, test.testFile, widths);
        WriteNumber(sheet, row, 2, test.summary.count, formats.integer, widths);
        WriteNumber(sheet, row, 3, test.summary.meanPercent, formats.percent, widths);
        WriteNumber(sheet, row, 4, test.summary.medianPercent, formats.percent, widths);
        ++row;
    }
    Lxw()->worksheet_autofilter(sheet, 0, 0, row - 1, 4);
    ++row;
    WriteHeadings(sheet, row++, {"Тест", "Оценка", "Сколько"}, formats, widths);
    for (const TestAnalysis& test : tests) {
        for (const auto& [mark, count] : test.summary.marks) {
            WriteText(sheet, row, 0, test.testTitle, widths);
            WriteText(sheet, row, 1, mark, widths);
            WriteNumber(sheet, row, 2, count, formats.integer, widths);
            ++row;
        }
    }
    widths.Apply(sheet);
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

// The least and the most points each question of a test could give, by question number:
// the same unless the test changed between its results.
using QuestionMaxima = std::map<int, std::pair<int, int>>;

// A question's heading: its number, and under it the most points it gives.
std::string QuestionHeading(int number, const QuestionMaxima& maxima) {
    std::string heading = "Вопрос " + std::to_string(number);
    const auto found = maxima.find(number);
    if (found == maxima.end()) return heading;
    const auto [least, most] = found->second;
    const std::string range =
        least == most ? std::to_string(most) : std::to_string(least) + "–" + std::to_string(most);
    return heading + "\n(макс. " + range + ")";
}

// A test's sheet while its rows are written: the column of each question and the row that
// comes next.
struct TestSheet {
    lxw_worksheet* sheet = nullptr;
    ColumnWidths widths;
    std::map<int, lxw_col_t> columns;  // by question number
    // The questions whose answers are typed, ordered or paired: the answers given stand in
    // a column of their own beside the points, since no answer number tells them.
    std::map<int, lxw_col_t> answerColumns;
    lxw_row_t next = 1;
};

TestSheet StartTestSheet(lxw_worksheet* sheet, const TestAnalysis& test,
                         const QuestionMaxima& maxima, const Formats& formats) {
    TestSheet started;
    started.sheet = sheet;
    SetUpForPrinting(sheet);
    Lxw()->worksheet_set_row(
        sheet, 0, test.questions.empty() ? kHeaderRowHeight : kUprightHeaderRowHeight, nullptr);
    const std::vector<std::string> headings = {"Время",  "Тестируемый",    "Компьютер",
                                               "Баллы",  "Максимум",       "Процент",
                                               "Оценка", "Уходов из окна", "Секунд вне окна"};
    WriteHeadings(sheet, 0, headings, formats, started.widths);
    lxw_col_t next = static_cast<lxw_col_t>(headings.size());
    for (const QuestionAnalysis& question : test.questions) {
        started.columns[question.number] = next;
        WriteUprightHeading(sheet, next++, QuestionHeading(question.number, maxima), formats,
                            started.widths);
        if (!question.typedAnswers.empty() || !question.placedShares.empty()) {
            started.answerColumns[question.number] = next;
            const std::string heading = "Ответ " + std::to_string(question.number);
            Lxw()->worksheet_write_string(sheet, 0, next, heading.c_str(), formats.heading);
            started.widths.FitHeading(next++, heading);
        }
    }
    return started;
}

void WriteResultRow(TestSheet& test, const ResultEvent& event, const Formats& formats) {
    lxw_worksheet* sheet = test.sheet;
    ColumnWidths& widths = test.widths;
    const lxw_row_t row = test.next++;
    WriteTime(sheet, row, 0, event.time, formats, widths);
    WriteText(sheet, row, 1, event.name, widths);
    WriteText(sheet, row, 2, event.computer, widths);
    WriteNumber(sheet, row, 3, event.points, formats.integer, widths);
    WriteNumber(sheet, row, 4, event.maxPoints, formats.integer, widths);
    WriteNumber(sheet, row, 5, event.percent, formats.percent, widths);
    WriteText(sheet, row, 6, event.mark, widths, formats.indented);
    WriteNumber(sheet, row, 7, event.awayCount, formats.integer, widths);
    WriteNumber(sheet, row, 8, event.awaySeconds, formats.integer, widths);
    for (const QuestionOutcome& question : event.questions) {
        const auto column = test.columns.find(question.number);
        if (column == test.columns.end()) continue;
        WriteNumber(sheet, row, column->second, question.points, formats.integer, widths);
        const auto answers = test.answerColumns.find(question.number);
        if (answers == test.answerColumns.end()) continue;
        WriteText(sheet, row, answers->second, AnswersGivenText(question), widths,
                  formats.indented);
    }
}

// The item analysis under the question columns, a row at a time: a sheet written as its
// rows come takes no cell above the row it is at. The filter and the widths are set once
// the rows are known.
void FinishTestSheet(TestSheet& test, const TestAnalysis& analysis, const Formats& formats) {
    Lxw()->worksheet_autofilter(test.sheet, 0, 0, test.next - 1, test.widths.Count() - 1);
    test.widths.Apply(test.sheet);
    const lxw_row_t difficulty = test.next + 1;
    Lxw()->worksheet_write_string(test.sheet, difficulty, 0, "Трудность (доля полных баллов)",
                                  formats.label);
    for (const QuestionAnalysis& question : analysis.questions) {
        Lxw()->worksheet_write_number(test.sheet, difficulty, test.columns[question.number],
                                      question.difficulty, formats.share);
    }
    Lxw()->worksheet_write_string(test.sheet, difficulty + 1, 0,
                                  "Различение (верхние − нижние 27 %)", formats.label);
    for (const QuestionAnalysis& question : analysis.questions) {
        Lxw()->worksheet_write_number(test.sheet, difficulty + 1, test.columns[question.number],
                                      question.discrimination, formats.fraction);
    }
}

// The figures of the summary and of the item analysis, from a first pass over the results;
// count is how many results that pass saw, so that a second pass writes the same ones.
struct FirstPass {
    std::vector<TestAnalysis> tests;
    std::unordered_map<std::string, QuestionMaxima> maxima;  // by ResultAnalysis::TestKey
    std::size_t count = 0;
};

FirstPass AnalyseAll(const EachResult& results) {
    ResultAnalysis analysis;
    FirstPass pass;
    results([&analysis, &pass](const ResultEvent& event) {
        ++pass.count;
        if (event.kind != ResultEvent::Kind::Finished) return;
        analysis.Add(event.testTitle, event.testFile, event.percent, event.mark, event.questions);
        QuestionMaxima& maxima = pass.maxima[ResultAnalysis::TestKey(event)];
        for (const QuestionOutcome& question : event.questions) {
            const auto [at, added] = maxima.try_emplace(
                question.number, std::pair{question.maxPoints, question.maxPoints});
            if (added) continue;
            at->second.first = std::min(at->second.first, question.maxPoints);
            at->second.second = std::max(at->second.second, question.maxPoints);
        }
    });
    pass.tests = analysis.Tests();
    return pass;
}

// The workbook of the results at path; false, with the reason in error, when it could not
// be written.
bool WriteBook(const std::string& path, const EachResult& results, std::string& error) {
    const FirstPass pass = AnalyseAll(results);
    const std::vector<TestAnalysis>& tests = pass.tests;
    const std::size_t count = pass.count;
    // Each sheet written as its rows come keeps a temporary file open until the book is
    // closed: a book of very many tests is made in memory instead.
    lxw_workbook_options options{};
    options.constant_memory = tests.size() <= kMostSheetsWrittenAsTheyCome ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = Lxw()->workbook_new_opt(path.c_str(), &options);
    if (book == nullptr) {
        error = XlsxExport::CloseProblem(LXW_ERROR_MEMORY_MALLOC_FAILED, 0);
        return false;
    }
    const Formats formats = MakeFormats(book);
    std::vector<std::string> taken = {"Сводка"};
    WriteSummarySheet(Lxw()->workbook_add_worksheet(book, "Сводка"), tests, formats);

    std::vector<TestSheet> sheets;
    std::unordered_map<std::string, std::size_t> sheetOf;  // by ResultAnalysis::TestKey
    for (const TestAnalysis& test : tests) {
        const std::string name = XlsxExport::SheetName(test.testTitle, taken);
        lxw_worksheet* sheet = Lxw()->workbook_add_worksheet(book, name.c_str());
        if (sheet == nullptr) continue;
        sheetOf.emplace(test.key, sheets.size());
        const auto maxima = pass.maxima.find(test.key);
        sheets.push_back(StartTestSheet(
            sheet, test, maxima != pass.maxima.end() ? maxima->second : QuestionMaxima(), formats));
    }
    std::size_t seen = 0;
    results([&](const ResultEvent& event) {
        if (seen++ >= count || event.kind != ResultEvent::Kind::Finished) return;
        const auto sheet = sheetOf.find(ResultAnalysis::TestKey(event));
        if (sheet != sheetOf.end()) WriteResultRow(sheets[sheet->second], event, formats);
    });
    for (const TestAnalysis& test : tests) {
        const auto sheet = sheetOf.find(test.key);
        if (sheet != sheetOf.end()) FinishTestSheet(sheets[sheet->second], test, formats);
    }
    errno = 0;
    const lxw_error result = Lxw()->workbook_close(book);
    if (result != LXW_NO_ERROR) {
        error = XlsxExport::CloseProblem(result, errno);
        return false;
    }
    return true;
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
    std::string candidate = ShortenedAtWord(name, kSheetNameLength);
    for (int n = 2;; ++n) {
        const bool used = std::any_of(taken.begin(), taken.end(), [&](const std::string& other) {
            return Folded(other) == Folded(candidate);
        });
        if (!used) break;
        const std::string suffix = " (" + std::to_string(n) + ")";
        candidate = ShortenedAtWord(name, kSheetNameLength - CharacterCount(suffix)) + suffix;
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
    if (!Lxw().Loaded()) {
        error = "книга не записывается: " + path + " (" + Lxw().Error() + ")";
        return false;
    }
    // The book is made beside the output and put in its place once whole, so that a book
    // that cannot be finished leaves the file that was there as it was.
    bool begun = false;
    const auto write = [&](const std::string& temporary) {
        begun = true;
        return WriteBook(temporary, results, error);
    };
    int systemError = 0;
    if (ReplaceFileNamed(path, write, systemError)) return true;
    if (!error.empty()) {
        error = "книга не записывается: " + path + " (" + error + ")";
    } else if (!begun) {
        error = "книга не записывается: " + path + " (" +
                (systemError != 0 ? CloseProblem(LXW_ERROR_CREATING_XLSX_FILE, systemError)
                                  : std::string("не обычный файл")) +
                ")";
    } else {
        error = "книга не записывается: " + path +
                " (не ставится на место файла: " + ErrorText(systemError) + ")";
    }
    return false;
}

}  // namespace ardo
