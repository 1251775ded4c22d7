#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempFolder.h"
#include "tests/tool/support/ToolRun.h"

namespace ardo {
namespace {

using testing::RunTool;
using testing::TempFolder;

const std::string kClean =
    "<html><head><title>T</title></head><mark score=\"0\">2</mark><body>\n"
    "<division><question>Q<answer score=\"1\">A<answer score=\"0\">B</division></body></html>";

TEST(CheckCommandTest, PrintsFindingsAsCompilersDoAndExitsBySeverity) {
    TempFolder folder;
    const std::string clean = folder.Write("clean.q", kClean);
    const std::string warned =
        folder.Write("warned.q",
                     "<html><head><title> </title></head><mark score=\"0\">2</mark><body>\n"
                     "<division><question>Q<answer score=\"1\">A<answer score=\"0\">B</division>"
                     "</body></html>");
    const std::string broken = folder.Write("broken.q", "<title>T</title>\n<answer score=1>");

    const testing::ToolRun ok = RunTool({"check", clean});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "Проверено файлов: 1; ошибок: 0, предупреждений: 0, замечаний: 0.\n");

    const testing::ToolRun warning = RunTool({"check", warned});
    EXPECT_EQ(warning.status, 1);
    EXPECT_TRUE(warning.out.starts_with(warned + ":1:13: предупреждение: Название теста пусто"))
        << warning.out;

    const testing::ToolRun errors = RunTool({"check", clean, broken});
    EXPECT_EQ(errors.status, 2);
    EXPECT_NE(errors.out.find(broken + ":1:1: ошибка: В тесте нет ни одной оценки"),
              std::string::npos)
        << errors.out;
    EXPECT_TRUE(
        errors.out.ends_with("Проверено файлов: 2; ошибок: 2, предупреждений: 0, "
                             "замечаний: 0.\n"))
        << errors.out;

    const testing::ToolRun json = RunTool({"check", "--format", "json", broken});
    EXPECT_EQ(json.status, 2);
    EXPECT_TRUE(json.out.starts_with("{\"findings\": [\n  {\"file\": \"" + broken +
                                     "\", \"line\": 1, \"column\": 1, \"severity\": \"error\", "
                                     "\"code\": \"no-body\""))
        << json.out;
}

TEST(CheckCommandTest, EncodedTestTakesItsPasswordFromStandardInput) {
    const std::string sample = std::string(ARDO_FIXTURES) + "/../../samples/history-russia.q";
    const testing::ToolRun right = RunTool({"check", "--password-stdin", sample}, "istoriya\n");
    EXPECT_EQ(right.status, 0) << right.out;
    EXPECT_EQ(right.out, "Проверено файлов: 1; ошибок: 0, предупреждений: 0, замечаний: 0.\n");
    EXPECT_EQ(right.out.find("istoriya"), std::string::npos);

    const testing::ToolRun none = RunTool({"check", "--password-stdin", sample});
    EXPECT_EQ(none.status, 0);
    EXPECT_NE(none.out.find(":1:1: замечание: Тест зашифрован"), std::string::npos) << none.out;
}

// A sealed test is checked only with its password, and then in full.
TEST(CheckCommandTest, SealedTestIsCheckedWithItsPassword) {
    TempFolder folder;
    const std::string test = folder.Write("sealed.q", kClean);
    ASSERT_EQ(RunTool({"encrypt", "--strong", "--password-stdin", test, test}, "secret\n").status,
              0);

    const testing::ToolRun right = RunTool({"check", "--password-stdin", test}, "secret\n");
    EXPECT_EQ(right.status, 0) << right.out;
    EXPECT_EQ(right.out, "Проверено файлов: 1; ошибок: 0, предупреждений: 0, замечаний: 0.\n");

    const testing::ToolRun none = RunTool({"check", "--password-stdin", test});
    EXPECT_EQ(none.status, 0);
    EXPECT_NE(none.out.find(":1:1: замечание: Тест зашифрован надёжно: без пароля"),
              std::string::npos)
        << none.out;

    const testing::ToolRun wrong = RunTool({"check", "--password-stdin", test}, "secreT\n");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.out.find(":1:1: ошибка: Пароль неверен."), std::string::npos) << wrong.out;
}

TEST(CheckCommandTest, WrongCommandLines) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"check"},
                                                      {"check", "--format", "xml", "a.q"},
                                                      {"check", "--format"},
                                                      {"check", "--password", "x", "a.q"}}) {
        const testing::ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("check"), std::string::npos);
    }
}

}  // namespace
}  // namespace ardo
