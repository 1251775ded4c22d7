#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "results/XlsxExport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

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
    EXPECT_EQ(CellText(book, "sheet2.xml", "J1"), "Вопрос 1");
    EXPECT_EQ(CellText(book, "sheet2.xml", "K1"), "Вопрос 3");
    EXPECT_EQ(CellText(book, "sheet1.xml", "E1"), "Медиана %");
    const std::string styles = Member(book, "xl/styles.xml");
    EXPECT_NE(styles.find("formatCode=\"0.0\""), std::string::npos) << styles;

    // The summary: two results of the fractions test with a mean of (100 + 33.3) / 2.
    const std::string summary = Member(book, "xl/worksheets/sheet1.xml");
    EXPECT_NE(summary.find("<v>2</v>"), std::string::npos);
    EXPECT_NE(summary.find("<v>66.66666666666667</v>"), std::string::npos) << summary;

    // The fractions sheet: Боря's row holds his points per question (0 and 1) and his
    // percentage as a number with its format.
    const std::string sheet = Member(book, "xl/worksheets/sheet2.xml");
    const std::regex percent("<c r=\"F3\" s=\"(\\d+)\"><v>33.33333333333334</v></c>");
    EXPECT_TRUE(std::regex_search(sheet, percent)) << sheet;
    EXPECT_NE(sheet.find("<c r=\"J3\" s=\"2\"><v>0</v></c>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<c r=\"K3\" s=\"2\"><v>1</v></c>"), std::string::npos) << sheet;
    // Under the results, a row apart: the share of full points of each question (one of
    // two got question 1 right).
    EXPECT_EQ(CellText(book, "sheet2.xml", "A5"), "Трудность (доля полных баллов)");
    EXPECT_NE(sheet.find("<c r=\"J5\" s=\"4\"><v>0.5</v></c>"), std::string::npos) << sheet;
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
    EXPECT_EQ(CellText(book, "sheet2.xml", "J1"), "Вопрос 1");
    EXPECT_EQ(CellText(book, "sheet2.xml", "K1"), "Вопрос 2");
    EXPECT_EQ(CellText(book, "sheet2.xml", "L1"), "Ответ 2");
    EXPECT_EQ(CellText(book, "sheet2.xml", "M1"), "Вопрос 3");
    EXPECT_EQ(CellText(book, "sheet2.xml", "N1"), "Ответ 3");
    EXPECT_EQ(CellText(book, "sheet2.xml", "P1"), "Ответ 4");
    EXPECT_EQ(CellText(book, "sheet2.xml", "L2"), "Лондон &amp; &lt;Париж&gt;");
    EXPECT_EQ(CellText(book, "sheet2.xml", "N2"), "2, 1, 3✓");
    EXPECT_EQ(CellText(book, "sheet2.xml", "P2"), "1✓, 2✓");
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

}  // namespace
}  // namespace ardo
