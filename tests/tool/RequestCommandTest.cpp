#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

struct ToolOutput {
    int status = -1;
    std::string out;
    std::string err;
};

using ardo::testing::ReadBytes;

// Runs ardo-tool with the arguments (each one quoted for the shell), the given line on its
// standard input, and collects its standard output and error.
ToolOutput Tool(const std::string& arguments, const std::string& inputLine = "") {
    ToolOutput run;
    std::string errors = (fs::temp_directory_path() / "ardo-tool-err-XXXXXX").string();
    const int fd = mkstemp(errors.data());
    if (fd < 0) return run;
    close(fd);
    const std::string command = "printf '%s\\n' '" + inputLine + "' | '" + ARDO_TOOL + "' " +
                                arguments + " 2>'" + errors + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadBytes(errors);
    fs::remove(errors);
    return run;
}

class RequestCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        setenv("ARDO_DEBUG_TRACE", m_folder.File("trace.txt").c_str(), 1);
    }

    std::string Copy(const std::string& fixture) { return CopyFixture(m_folder, fixture); }

    ardo::testing::TempFolder m_folder;
};

TEST_F(RequestCommandTest, StartTestPrintsTheShownPageAndTheFlags) {
    const std::string test = Copy("assessment/draw.q");
    const ToolOutput run =
        Tool("request --now 1078650300 --module /opt/x/ardo 'action=StartTest&file=" + test +
             "&name=Ann'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "show " + test + ".htm\nm_strPagePath=" + test +
                           ".htm\nm_bTestRunning=true\nm_bShown=true\n");

    // --now pins the date on the page and the draw: the same second gives the same page.
    const std::string page = ReadBytes(test + ".htm");
    EXPECT_NE(page.find("07/03/2004 09:05"), std::string::npos);
    EXPECT_NE(page.find("src=\"res:///opt/x/ardo/GIF/ready.gif\""), std::string::npos);
    Tool("request --now 1078650300 --module /opt/x/ardo 'action=StartTest&file=" + test +
         "&name=Ann'");
    EXPECT_EQ(ReadBytes(test + ".htm"), page);
}

TEST_F(RequestCommandTest, TheModulePathDefaultsToTheProgramBesideTheTool) {
    const std::string test = Copy("assessment/draw.q");
    Tool("request 'action=StartTest&file=" + test + "'");
    const std::string program = (fs::path(ARDO_TOOL).parent_path() / "ardo").string();
    EXPECT_NE(ReadBytes(test + ".htm").find("src=\"res://" + program + "/GIF/ready.gif\""),
              std::string::npos);
}

// A Ready is taken as the answer of the test page of its file, as the window would take it.
TEST_F(RequestCommandTest, ReadyWritesTheResultPageAndTheJournalRecord) {
    const std::string test = Copy("assessment/quiz.q");
    const ToolOutput run =
        Tool("request 'action=Ready&file=" + test + "&log=log.htm&name=Ann&1=1&Q1=1'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "show " + test + ".htm\nm_strPagePath=" + test +
                           ".htm\nm_bTestRunning=false\nm_bShown=true\n");
    EXPECT_NE(ReadBytes(test + ".htm").find(" %</table>"), std::string::npos);  // the statistics
    EXPECT_NE(ReadBytes(m_folder.File("log.htm")).find("<b>Ann</b>"), std::string::npos);
}

TEST_F(RequestCommandTest, PrintsWindowEventsAndMessagesInUtf8) {
    const std::string test = Copy("assessment/nolog.q");
    EXPECT_EQ(Tool("request 'action=ShowLog&file=" + test + "'").out,
              "hide\nrestore\nmessage Для выбранного теста файла журнала не существует\n"
              "m_strPagePath=\nm_bTestRunning=false\nm_bShown=false\n");
    EXPECT_EQ(Tool("request action=Continue").out,
              "hide\nblank\nrestore\nm_strPagePath=\nm_bTestRunning=false\nm_bShown=false\n");
    EXPECT_EQ(Tool("request action=Unknown").out,
              "m_strPagePath=\nm_bTestRunning=false\nm_bShown=true\n");
}

// A request about a file that is no test fails with the reason, and leaves no page
// anywhere: the window's notice has no reader here.
TEST_F(RequestCommandTest, AFileThatIsNoTestIsAnErrorThatLeavesNoFile) {
    const std::string test = Copy("assessment/notatest.q");
    for (const std::string action : {"StartTest", "GetList&type=1"}) {
        SCOPED_TRACE(action);
        const ToolOutput run = Tool("request 'action=" + action + "&file=" + test + "'");
        EXPECT_EQ(run.status, 1);
        ASSERT_EQ(run.out.rfind("show ", 0), 0u);
        const std::string shown = run.out.substr(5, run.out.find('\n') - 5);
        EXPECT_NE(shown, test + ".htm");
        EXPECT_FALSE(fs::exists(shown));
        EXPECT_FALSE(fs::exists(test + ".htm"));
    }
    EXPECT_EQ(Tool("request 'action=StartTest&file=" + test + "'").err,
              test + ": Неизвестный формат файла\n");
}

TEST_F(RequestCommandTest, RejectsBadUsage) {
    for (const std::string arguments :
         {"request", "request --now", "request --now soon action=Continue",
          "request --bogus action=Continue", "request action=Continue action=Continue"}) {
        SCOPED_TRACE(arguments);
        const ToolOutput run = Tool(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
    }
}

// The question list of an encoded test is its answer key: as in the program, only its
// password opens it. Taking the test needs none.
TEST_F(RequestCommandTest, QuestionListOfAnEncodedTestWantsItsPassword) {
    const std::string test = m_folder.File("history-russia.q");
    fs::copy_file(std::string(ARDO_FIXTURES) + "/../../samples/history-russia.q", test);
    const std::string list = "request --password-stdin 'action=GetList&type=2&file=" + test + "'";

    EXPECT_EQ(Tool(list, "Istoriya").status, 1);
    EXPECT_FALSE(fs::exists(test + ".htm"));
    EXPECT_EQ(Tool(list, "istoriya").status, 0);
    EXPECT_NE(ReadBytes(test + ".htm").find("checked"), std::string::npos);

    fs::remove(test + ".htm");
    EXPECT_EQ(Tool("request 'action=StartTest&name=Ann&file=" + test + "'").status, 0);
    EXPECT_TRUE(fs::exists(test + ".htm"));
}

// A sealed test is not even taken without its password.
TEST_F(RequestCommandTest, SealedTestWantsItsPasswordToBeTaken) {
    const std::string test = Copy("assessment/draw.q");
    ASSERT_EQ(
        Tool("encrypt --strong --password-stdin '" + test + "' '" + test + "'", "secret").status,
        0);
    const std::string start =
        "request --password-stdin 'action=StartTest&name=Ann&file=" + test + "'";
    const ToolOutput wrong = Tool(start, "Secret");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "Ошибочный пароль!!!\n");
    EXPECT_FALSE(fs::exists(test + ".htm"));

    const ToolOutput right = Tool(start, "secret");
    EXPECT_EQ(right.status, 0) << right.err;
    EXPECT_NE(ReadBytes(test + ".htm").find("<FORM"), std::string::npos);
}

}  // namespace
