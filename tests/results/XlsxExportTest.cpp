#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <string>

#include "results/XlsxExport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TimeZone.h"

namespace ardo {
namespace {

// One member of the workbook, as unzip prints it.
std::string Member(const std::string& book, const std::string& member) {
    const std::string command = "unzip -p '" + book + "' '" + member + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::string();
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, got);
    pclose(pipe);
    return text;
}

// The text of a cell of a sheet, whether the book keeps it in the shared strings or in the
// cell itself; "(none)" when the cell holds no text.
std::string CellText(const std::string& book, const std::string& sheet, const std::string& cell) {
    const std::string xml = Member(book, "xl/worksheets/" + sheet);
    std::smatch found;
    const std::regex inlineText("<c r=\"" + cell +
                                "\"[^>]*t=\"inlineStr\"[^>]*><is><t>([^<]*)</t>");
    if (std::regex_search(xml, found, inlineText)) return found[1];
    const std::regex shared("<c r=\"" + cell + "\"[^>]*t=\"s\"[^>]*><v>(\\d+)</v>");
    if (!std::regex_search(xml, found, shared)) return "(none)";
    const std::string strings = Member(book, "xl/sharedStrings.xml");
    const std::regex item("<si><t[^>]*>([^<]*)</t></si>");
    auto it = std::sregex_iterator(strings.begin(), strings.end(), item);
    for (int index = std::stoi(found[1]); index > 0 && it != std::sregex_iterator(); --index) ++it;
    return it == std::sregex_iterator() ? "(none)" : (*it)[1].str();
}

// A number cell: its value as written, and the number format its style gives it.
struct NumberCell {
    std::string value;
    std::string format;
    bool operator==(const NumberCell&) const = default;
};

std::ostream& operator<<(std::ostream& out, const NumberCell& cell) {
    return out << cell.value << " as " << cell.format;
}

NumberCell NumberAt(const std::string& book, const std::string& sheet, const std::string& cell) {
    const std::string xml = Member(book, "xl/worksheets/" + sheet);
    std::smatch found;
    const std::regex number("<c r=\"" + cell + "\"(?: s=\"(\\d+)\")?><v>([^<]*)</v>");
    if (!std::regex_search(xml, found, number)) return {"(none)", ""};
    NumberCell result{found[2], "General"};
    if (!found[1].matched) return result;
    const std::string styles = Member(book, "xl/styles.xml");
    const std::string xfs = styles.substr(styles.find("<cellXfs"));
    const std::regex xfPattern("<xf numFmtId=\"(\\d+)\"");
    auto xf = std::sregex_iterator(xfs.begin(), xfs.end(), xfPattern);
    for (int index = std::stoi(found[1]); index > 0 && xf != std::sregex_iterator(); --index) ++xf;
    if (xf == std::sregex_iterator()) return {result.value, "(no style)"};
    const std::string id = (*xf)[1];
    // The built-in formats libxlsxwriter maps its format strings to.
    const std::map<std::string, std::string> builtIn = {
        {"0", "General"}, {"1", "0"}, {"2", "0.00"}, {"9", "0%"}, {"10", "0.00%"}};
    if (const auto known = builtIn.find(id); known != builtIn.end()) {
        return {result.value, known->second};
    }
    std::smatch code;
    if (std::regex_search(styles, code,
                          std::regex("<numFmt numFmtId=\"" + id + "\" formatCode=\"([^\"]*)\""))) {
        return {result.value, code[1]};
    }
    return {result.value, "(unknown " + id + ")"};
}

ResultEvent Result(const std::string& title, const std::string& name, int q1, int q3) {
    ResultEvent event;
    event.kind = ResultEvent::Kind::Finished;
    event.testTitle = title;
    event.testFile = "/t/" + title + ".q";
    event.name = name;
    event.time = "2026-03-14T09:05:00+03:00";
    event.questions = {{1, q1, 1, "1"}, {3, q3, 2, "2"}};
    event.points = q1 + q3;
    event.maxPoints = 3;
    event.percent = event.points * 100.0 / 3;
    event.mark = event.points == 3 ? "5" : "3";
    return event;
}

TEST(XlsxExportTest, WorkbookReadsBackWithASheetPerTestAndNumberFormats) {
    testing::TempFolder folder;
    const std::string book = folder.File("итоги.xlsx");
    const std::vector<ResultEvent> events = {Result("Дроби: часть 1/2", "Аня", 1, 2),
                                             Result("Дроби: часть 1/2", "Боря", 0, 1),
                                             Result("Глаголы", "Вера", 1, 0)};
    std::string error;
    ASSERT_TRUE(XlsxExport::Write(book, events, error)) << error;

    const std::string workbook = Member(book, "xl/workbook.xml");
    EXPECT_NE(workbook.find("<sheet name=\"Сводка\""), std::string::npos) << workbook;
    EXPECT_NE(workbook.find("<sheet name=\"Дроби_ часть 1_2\""), std::string::npos) << workbook;
    EXPECT_NE(workbook.find("<sheet name=\"Глаголы\""), std::string::npos) << workbook;

    EXPECT_EQ(CellText(book, "sheet2.xml", "B2"), "Аня");
    EXPECT_EQ(CellText(book, "sheet2.xml", "B3"), "Боря");
    // Each question's heading gives the most points it can give, on a line of its own.
    EXPECT_EQ(CellText(book, "sheet2.xml", "J1"), "Вопрос 1\n(макс. 1)");
    EXPECT_EQ(CellText(book, "sheet2.xml", "K1"), "Вопрос 3\n(макс. 2)");
    EXPECT_EQ(CellText(book, "sheet1.xml", "E1"), "Медиана %");
    const std::string styles = Member(book, "xl/styles.xml");
    EXPECT_NE(styles.find("formatCode=\"0.0\""), std::string::npos) << styles;

    // The summary: two results of the fractions test with a mean of (100 + 33.3) / 2.
    const std::string summary = Member(book, "xl/worksheets/sheet1.xml");
    EXPECT_NE(summary.find("<v>2</v>"), std::string::npos);
    EXPECT_NE(summary.find("<v>66.66666666666667</v>"), std::string::npos) << summary;

    // The fractions sheet: Боря's row holds his points per question (0 and 1) and his
    // percentage as a number with its format.
    EXPECT_EQ(NumberAt(book, "sheet2.xml", "F3"), (NumberCell{"33.33333333333334", "0.0"}));
    EXPECT_EQ(NumberAt(book, "sheet2.xml", "J3"), (NumberCell{"0", "0"}));
    EXPECT_EQ(NumberAt(book, "sheet2.xml", "K3"), (NumberCell{"1", "0"}));
    // Under the results, a row apart: the share of full points of each question (one of
    // two got question 1 right).
    EXPECT_EQ(CellText(book, "sheet2.xml", "A5"), "Трудность (доля полных баллов)");
    EXPECT_EQ(NumberAt(book, "sheet2.xml", "J5"), (NumberCell{"0.5", "0%"}));
}

TEST(XlsxExportTest, TypedOrderedAndPairedAnswersHaveAColumnBesideTheirPoints) {
    testing::TempFolder folder;
    const std::string book = folder.File("ответы.xlsx");
    ResultEvent event = Result("Типы", "Аня", 1, 2);
    event.questions = {
        {1, 1, 1, "2"}, {2, 0, 2, "=Лондон & <Париж>"}, {3, 1, 3, ">2,1,3+"}, {4, 2, 2, "~1+,2+"}};
    std::string error;
    ASSERT_TRUE(XlsxExport::Write(book, {event}, error)) << error;
    // A choice question keeps its one column; each of the others gets its answers beside it.
    EXPECT_EQ(CellText(book, "sheet2.xml", "J1"), "Вопрос 1\n(макс. 1)");
    EXPECT_EQ(CellText(book, "sheet2.xml", "K1"), "Вопрос 2\n(макс. 2)");
    EXPECT_EQ(CellText(book, "sheet2.xml", "L1"), "Ответ 2");
    EXPECT_EQ(CellText(book, "sheet2.xml", "M1"), "Вопрос 3\n(макс. 3)");
    EXPECT_EQ(CellText(book, "sheet2.xml", "N1"), "Ответ 3");
    EXPECT_EQ(CellText(book, "sheet2.xml", "P1"), "Ответ 4");
    EXPECT_EQ(CellText(book, "sheet2.xml", "L2"), "Лондон &amp; &lt;Париж&gt;");
    EXPECT_EQ(CellText(book, "sheet2.xml", "N2"), "2, 1, 3✓");
    EXPECT_EQ(CellText(book, "sheet2.xml", "P2"), "1✓, 2✓");
}

// A spreadsheet's date cells know no time zone: each time is written as this computer's
// clock showed it, whatever offset it was recorded with.
TEST(XlsxExportTest, TimesAreDateCellsOnThisComputersClock) {
    const testing::TimeZone fiveHoursEast("<+05>-5");
    testing::TempFolder folder;
    const std::string book = folder.File("время.xlsx");
    std::vector<ResultEvent> events(4, Result("Время", "Аня", 1, 2));
    events[0].time = "2026-03-14T09:05:00+03:00";  // 06:05 UTC, 11:05 here
    events[1].time = "2026-03-14T23:30:00-02:00";  // 01:30 UTC on the 15th, 06:30 here
    events[2].time = "2026-03-14T09:05:00";        // no offset: this computer's own time
    events[3].time = "вчера";
    std::string error;
    ASSERT_TRUE(XlsxExport::Write(book, events, error)) << error;

    // Days since 30 December 1899 and the share of the day gone.
    const struct {
        const char* cell;
        double day;
    } dates[] = {{"A2", 46095 + (11 * 60 + 5) / 1440.0},
                 {"A3", 46096 + (6 * 60 + 30) / 1440.0},
                 {"A4", 46095 + (9 * 60 + 5) / 1440.0}};
    for (const auto& date : dates) {
        const NumberCell cell = NumberAt(book, "sheet2.xml", date.cell);
        EXPECT_EQ(cell.format, "dd.mm.yyyy hh:mm") << date.cell;
        ASSERT_NE(cell.value, "(none)") << date.cell;
        EXPECT_NEAR(std::stod(cell.value), date.day, 1e-9) << date.cell;
    }
    // A time that reads as none is kept as the text it is.
    EXPECT_EQ(CellText(book, "sheet2.xml", "A5"), "вчера");
}

TEST(XlsxExportTest, QuestionHeadingsGiveTheMostPointsEvenWhenTheTestChanged) {
    testing::TempFolder folder;
    const std::string book = folder.File("максимум.xlsx");
    ResultEvent before = Result("Дроби", "Аня", 1, 2);
    ResultEvent after = Result("Дроби", "Боря", 1, 3);
    after.questions[1].maxPoints = 3;  // question 3 was given a point more between sittings
    std::string error;
    ASSERT_TRUE(XlsxExport::Write(book, {before, after}, error)) << error;
    EXPECT_EQ(CellText(book, "sheet2.xml", "J1"), "Вопрос 1\n(макс. 1)");
    EXPECT_EQ(CellText(book, "sheet2.xml", "K1"), "Вопрос 3\n(макс. 2–3)");
}

// Printed, every sheet is landscape A4 as wide as the page, its header row on every page
// and frozen on screen, with a filter over its results and columns as wide as they hold.
TEST(XlsxExportTest, EachSheetIsSetUpToPrint) {
    testing::TempFolder folder;
    const std::string book = folder.File("печать.xlsx");
    const std::string longName = "Константинопольская-Щедрина Александра";  // 38 characters
    std::vector<ResultEvent> events = {Result("Дроби", longName, 1, 2),
                                       Result("Дроби", "Боря", 0, 1),
                                       Result("Глаголы", "Вера", 1, 0)};
    for (ResultEvent& event : events) event.computer = "pc1";
    std::string error;
    ASSERT_TRUE(XlsxExport::Write(book, events, error)) << error;

    const std::string workbook = Member(book, "xl/workbook.xml");
    const struct {
        const char* file;
        const char* name;
        const char* filtered;  // the header row and the rows of results
    } sheets[] = {{"sheet1.xml", "Сводка", "A1:E3"},
                  {"sheet2.xml", "Дроби", "A1:K3"},
                  {"sheet3.xml", "Глаголы", "A1:K2"}};
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        const std::string xml = Member(book, std::string("xl/worksheets/") + sheet.file);
        EXPECT_NE(xml.find("<pageSetUpPr fitToPage=\"1\"/>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<pageSetup paperSize=\"9\" fitToHeight=\"0\" "
                           "orientation=\"landscape\"/>"),
                  std::string::npos)
            << xml;
        EXPECT_NE(xml.find("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                           "state=\"frozen\"/>"),
                  std::string::npos)
            << xml;
        EXPECT_NE(xml.find(std::string("<autoFilter ref=\"") + sheet.filtered + "\"/>"),
                  std::string::npos)
            << xml;
        EXPECT_NE(workbook.find(std::string("name=\"_xlnm.Print_Titles\" localSheetId=\"") +
                                std::to_string(&sheet - sheets) + "\">'" + sheet.name + "'!$1:$1<"),
                  std::string::npos)
            << workbook;
    }

    // The widths follow the contents: the long name's column takes it whole, the
    // computer's is as wide as its heading, a heading of words may wrap once, and a
    // question's points stand in a narrow column under their heading turned upright.
    const std::string xml = Member(book, "xl/worksheets/sheet2.xml");
    const auto width = [&xml](int column) {
        std::smatch found;
        const std::string at = std::to_string(column);
        if (!std::regex_search(
                xml, found,
                std::regex("<col min=\"" + at + "\" max=\"" + at + "\" width=\"([0-9.]+)\""))) {
            return 0.0;
        }
        return std::stod(found[1]);
    };
    EXPECT_GE(width(2), 38.0);
    EXPECT_GE(width(3), 9.0);  // "Компьютер"
    EXPECT_LT(width(3), 14.0);
    EXPECT_GE(width(9), 10.0);  // "Секунд вне окна" on two lines, "вне окна" the longer
    EXPECT_LT(width(9), 15.0);
    EXPECT_LT(width(10), 9.0);
    const std::regex upright("<c r=\"J1\" s=\"(\\d+)\"");
    std::smatch style;
    ASSERT_TRUE(std::regex_search(xml, style, upright)) << xml;
    const std::string styles = Member(book, "xl/styles.xml");
    const std::string xfs = styles.substr(styles.find("<cellXfs"));
    const std::regex xfPattern("<xf [^>]*?(/>|>.*?</xf>)");
    auto xf = std::sregex_iterator(xfs.begin(), xfs.end(), xfPattern);
    for (int index = std::stoi(style[1]); index > 0 && xf != std::sregex_iterator(); --index) ++xf;
    ASSERT_NE(xf, std::sregex_iterator());
    EXPECT_NE(xf->str().find("textRotation=\"90\""), std::string::npos) << xf->str();
    // The date cell's column holds "14.03.2026 09:05" whole.
    EXPECT_GE(width(1), 16.0);
}

TEST(XlsxExportTest, SheetNamesAreValidAndDistinct) {
    std::vector<std::string> taken = {"Сводка"};
    EXPECT_EQ(XlsxExport::SheetName("сводка", taken), "сводка (2)");
    EXPECT_EQ(XlsxExport::SheetName("A[b]*?", taken), "A_b___");
    EXPECT_EQ(XlsxExport::SheetName("a[b]*?", taken), "a_b___ (2)");
    EXPECT_EQ(XlsxExport::SheetName("''", taken), "Тест");
    const std::string longTitle(40, 'x');
    EXPECT_EQ(XlsxExport::SheetName(longTitle, taken), std::string(31, 'x'));
    EXPECT_EQ(XlsxExport::SheetName(longTitle, taken), std::string(27, 'x') + " (2)");
    const std::string cyrillic = "Очень длинное название теста по истории";
    EXPECT_EQ(XlsxExport::SheetName(cyrillic, taken), "Очень длинное название теста по");
}

// A long title is cut after a whole word, not inside one, and what tells two such cuts
// apart stays in the name.
TEST(XlsxExportTest, LongSheetNamesAreShortenedAtAWord) {
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        // Cut inside "математике": the name ends before it.
        {"Контрольная работа по математике за первое полугодие", "Контрольная работа по"},
        // The punctuation the cut leaves at the end goes too, a replaced character as well.
        {"Итоговый тест, вариант второй: дроби и проценты", "Итоговый тест, вариант второй"},
        // A cut at a word that keeps a fair part of the name...
        {"Электроэнцефалографический контроль", "Электроэнцефалографический"},
        // ...but not one that would leave only a short first word.
        {"Тест электроэнцефалографического контроля", "Тест электроэнцефалографическог"},
        // One word of more than 31 letters.
        {"Превысокомногорассмотрительствующий", "Превысокомногорассмотрительству"},
        // Short enough: as it is.
        {"Глаголы", "Глаголы"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> taken = {"Сводка"};
        EXPECT_EQ(XlsxExport::SheetName(c.title, taken), c.name) << c.title;
    }
    // Two titles alike in their first words: the second gets its number after a word.
    std::vector<std::string> taken = {"Сводка"};
    EXPECT_EQ(XlsxExport::SheetName("Контрольная работа по математике, 5 класс", taken),
              "Контрольная работа по");
    EXPECT_EQ(XlsxExport::SheetName("Контрольная работа по математике, 6 класс", taken),
              "Контрольная работа по (2)");
    EXPECT_EQ(XlsxExport::SheetName("Контрольная работа по математике, 7 класс", taken),
              "Контрольная работа по (3)");
}

TEST(XlsxExportTest, AFolderThatCannotTakeTheBookIsAnError) {
    const std::string path = "/nonexistent-folder/x.xlsx";
    std::string error;
    EXPECT_FALSE(XlsxExport::Write(path, {}, error));
    ASSERT_NE(error.find(path), std::string::npos) << error;
    // The reason in Russian: none of the library's English ("Usually a permissions error").
    EXPECT_NE(error.find("файл не создаётся: нет такого файла или папки"), std::string::npos)
        << error;
    std::string reason = error;
    reason.erase(reason.find(path), path.size());
    EXPECT_FALSE(std::regex_search(reason, std::regex("[A-Za-z]{3,}"))) << error;
}

// A book that cannot be finished leaves the file that was there as it was, with nothing
// beside it: in a folder the user may not write in (for anyone but root, whom permissions
// do not stop), and when the writing stops half-way (a limit on a file's size, which
// stops root as well). A book that can be finished takes the file's place and keeps its
// permissions.
TEST(XlsxExportTest, ABookThatCannotBeFinishedLeavesTheOldFileAsItWas) {
    testing::TempFolder folder;
    const std::string book = folder.File("итоги.xlsx");
    const std::string old = "the book written last week";
    // Many tests, each sheet small and the book as a whole not.
    std::vector<ResultEvent> events;
    for (int n = 0; n < 6000; ++n) {
        events.push_back(Result("Тест " + std::to_string(n % 40),
                                "Ученик " + std::to_string(n * 7919 % 100003), n % 2, n % 3));
    }
    struct Case {
        const char* what;
        bool forRoot;
        std::function<bool(std::string&)> write;
    };
    const Case cases[] = {
        {"a folder that may not be written in", false,
         [&](std::string& error) {
             chmod(folder.Path().c_str(), 0555);
             const bool written = XlsxExport::Write(book, events, error);
             chmod(folder.Path().c_str(), 0755);
             return written;
         }},
        {"a write stopped half-way", true,
         [&](std::string& error) {
             rlimit saved{};
             getrlimit(RLIMIT_FSIZE, &saved);
             rlimit limited = saved;
             limited.rlim_cur = 256 * 1024;
             const auto handler = std::signal(SIGXFSZ, SIG_IGN);
             setrlimit(RLIMIT_FSIZE, &limited);
             const bool written = XlsxExport::Write(book, events, error);
             setrlimit(RLIMIT_FSIZE, &saved);
             std::signal(SIGXFSZ, handler);
             return written;
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        if (geteuid() == 0 && !test.forRoot) continue;
        testing::WriteBytes(book, old);
        std::string error;
        EXPECT_FALSE(test.write(error));
        EXPECT_NE(error.find(book), std::string::npos) << error;
        const std::string left = testing::ReadBytes(book);
        EXPECT_TRUE(left == old) << "the file now holds " << left.size() << " other bytes";
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"итоги.xlsx"});
    }

    ASSERT_EQ(chmod(book.c_str(), 0640), 0);
    std::string error;
    ASSERT_TRUE(XlsxExport::Write(book, events, error)) << error;
    EXPECT_NE(Member(book, "xl/workbook.xml").find("<sheet name=\"Тест 39\""), std::string::npos);
    struct stat status {};
    ASSERT_EQ(stat(book.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace ardo
