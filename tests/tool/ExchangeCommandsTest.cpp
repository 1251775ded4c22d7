#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestFiles.h"
#include "tests/tool/support/ToolRun.h"

namespace ardo {
namespace {

using testing::FileExists;
using testing::ReadBytes;
using testing::RunTool;
using testing::TempFolder;
using testing::ToolRun;

const std::string kSample = std::string(ARDO_FIXTURES) + "/../../samples/history-russia.q";

TEST(ExchangeCommandsTest, ImportedTestPassesTheCheckerAndNamesWhatItLeftOut) {
    TempFolder folder;
    const std::string gift =
        folder.Write("bank.gift",
                     "$CATEGORY: $course$/top/Дроби\n\nПоловина? {=1/2 ~1/3}\n\n"
                     "Сопоставьте {=a -> 1 =b -> 2}\n\nЧетверть? {=1/4 ~1/5}\n");
    const std::string test = folder.File("дроби.q");
    const ToolRun imported = RunTool({"import", gift, test});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err, gift + ":5: предупреждение: вопрос на соответствие пропущен\n");
    EXPECT_EQ(RunTool({"title", test}).out, "Дроби\n");
    const ToolRun checked = RunTool({"check", test});
    EXPECT_EQ(checked.status, 0) << checked.out;

    const std::string aiken = folder.Write("bank.txt", "Q\nA. a\nB. b\nANSWER: B\n");
    EXPECT_EQ(RunTool({"import", aiken, folder.File("a.q")}).status, 0);
    EXPECT_EQ(RunTool({"title", folder.File("a.q")}).out, "bank\n");
    EXPECT_EQ(RunTool({"check", folder.File("a.q")}).status, 0);
}

TEST(ExchangeCommandsTest, ImportErrorNamesItsLineAndWritesNothing) {
    TempFolder folder;
    const std::string aiken = folder.Write("bank.txt", "Q1\nA. a\nB. b\nANSWER: A\n\nQ2\nA. x\n");
    const ToolRun run = RunTool({"import", "--format", "aiken", aiken, folder.File("t.q")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              aiken + ":6: ошибка: у вопроса нет строки «ANSWER: буква» после вариантов\n");
    EXPECT_FALSE(FileExists(folder.File("t.q")));

    const ToolRun missing = RunTool({"import", folder.File("none.gift"), folder.File("t.q")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(FileExists(folder.File("t.q")));
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"import", aiken},
                                                  {"import", "--format", "csv", aiken, "t.q"},
                                                  {"export", aiken, "x.gift"},
                                                  {"export", "--format", "aiken", aiken, "x"}}) {
        EXPECT_EQ(RunTool(wrong).status, 2);
    }
}

TEST(ExchangeCommandsTest, EncodedTestIsExportedOnlyForItsPassword) {
    TempFolder folder;
    const std::string gift = folder.File("history.gift");
    const ToolRun wrong =
        RunTool({"export", "--format", "gift", "--password-stdin", kSample, gift}, "wrong\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "Неверный пароль\n");
    EXPECT_FALSE(FileExists(gift));

    const ToolRun right =
        RunTool({"export", "--format", "gift", "--password-stdin", kSample, gift}, "istoriya\n");
    EXPECT_EQ(right.status, 0) << right.err;
    EXPECT_NE(right.err.find("замечание: оценки теста"), std::string::npos) << right.err;
    const std::string bank = ReadBytes(gift);
    EXPECT_NE(bank.find("// История России"), std::string::npos) << bank;
    EXPECT_NE(bank.find("\t="), std::string::npos);

    // The bank comes back as a test that asks the same questions.
    const std::string xml = folder.File("history.xml");
    EXPECT_EQ(RunTool({"export", "--format", "moodle-xml", "--password-stdin", kSample, xml},
                      "istoriya\n")
                  .status,
              0);
    EXPECT_EQ(RunTool({"import", xml, folder.File("back.q")}).status, 0);
    EXPECT_EQ(RunTool({"check", folder.File("back.q")}).status, 0)
        << RunTool({"check", folder.File("back.q")}).out;
}

}  // namespace
}  // namespace ardo
