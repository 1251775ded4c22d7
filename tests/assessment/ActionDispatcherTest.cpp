#include "assessment/ActionDispatcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "assessment/Clock.h"
#include "assessment/Journal.h"
#include "assessment/PageText.h"
#include "documents/RequestProtocol.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using testing::CopyFixture;
using testing::FileExists;
using testing::PercentEncode;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::TempFolder;
using testing::WriteBytes;
using Events = std::vector<std::string>;

const std::string kNoJournal("Для выбранного теста файла журнала не существует"_cp1251);

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

class ActionDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        Clock::SetFixedTime(1078650300);  // 7 March 2004, 09:05 UTC
        setenv("ARDO_DEBUG_TRACE", Trace().c_str(), 1);
        m_quiz = CopyFixture(m_folder, "assessment/quiz.q");
        m_dispatcher.State().shown = true;  // as the start dialog leaves it for a request
    }
    void TearDown() override {
        Clock::SetFixedTime(std::nullopt);
        unsetenv("ARDO_DEBUG_TRACE");
    }

    // Navigates to a URL as the engine would; returns the cancel flag.
    bool Navigate(const std::string& url) {
        bool cancel = false;
        m_dispatcher.BeforeNavigate2(url, cancel);
        return cancel;
    }
    bool Request(const std::string& query) {
        return Navigate(std::string(kSentinelUrl) + "?" + query);
    }
    static std::string For(const std::string& action, const std::string& testPath) {
        return "action=" + action + "&file=" + PercentEncode(testPath);
    }

    // The names in the test folder, sorted.
    std::vector<std::string> FolderFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The flags as the window leaves them while the test page of that test is out.
    void TestPageOut(const std::string& testPath) {
        m_dispatcher.State().testRunning = true;
        m_dispatcher.State().pagePath = testPath + ".htm";
    }

    std::string Trace() const { return m_folder.File("trace.txt"); }
    std::string Shown() const { return ReadBytes(m_dispatcher.State().pagePath); }

    TempFolder m_folder;
    RecordingHost m_host;
    ActionDispatcher m_dispatcher{m_host, "/opt/ardo/ardo"};
    std::string m_quiz;
};

TEST_F(ActionDispatcherTest, NavigationsThatAreNoRequestsProceed) {
    for (const std::string url : {"file:///tmp/quiz.q.htm", "res:///opt/ardo/ardo/137",
                                  "http://ardo.invalid/qqqqq?action=Continue"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(Navigate(url));
    }
    EXPECT_TRUE(m_host.Events().empty());
}

TEST_F(ActionDispatcherTest, RequestsWithoutAKnownActionAreOnlyCancelled) {
    const std::string sentinel = kSentinelUrl;
    const std::string urls[] = {
        sentinel,
        sentinel + "action=Continue",  // no "?"
        sentinel + "?action=ready",
        sentinel + "?action=StartTest2&file=" + PercentEncode(m_quiz),
        sentinel + "?Action=StartTest&file=" + PercentEncode(m_quiz),
        sentinel + "?file=" + PercentEncode(m_quiz),
        sentinel + "?action=",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(Navigate(url));
    }
    EXPECT_TRUE(m_host.Events().empty());
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"quiz.q"}));
    EXPECT_EQ(m_dispatcher.State().pagePath, "");
    EXPECT_TRUE(m_dispatcher.State().shown);
    EXPECT_FALSE(m_dispatcher.State().testRunning);
}

TEST_F(ActionDispatcherTest, StartTestWritesTheTestPageIntoThePageFile) {
    EXPECT_TRUE(Request(For("StartTest", m_quiz) + "&name=%C8%E2%E0%ED+%26+Co"));

    const std::string pagePath = m_quiz + ".htm";
    EXPECT_EQ(m_host.Events(), Events{"show " + pagePath});
    EXPECT_EQ(m_dispatcher.State().pagePath, pagePath);
    EXPECT_TRUE(m_dispatcher.State().testRunning);
    const std::string page = Shown();
    EXPECT_EQ(page.find("<html><head><title>"), 0u);
    EXPECT_NE(page.find("value=\"" + m_quiz + "\">"), std::string::npos);
    EXPECT_NE(page.find("\xC8\xE2\xE0\xED &amp; Co"), std::string::npos);
    EXPECT_NE(page.find("src=\"res:///opt/ardo/ardo/GIF/ready.gif\""), std::string::npos);
    EXPECT_NE(page.find("function SendResault()"), std::string::npos);
}

// A test cut off before its /BODY tag gets a page without the script that sends answers:
// it must not lock the window as a running test nobody can finish.
TEST_F(ActionDispatcherTest, StartTestOfAPageThatCannotSendItsAnswersIsNoRunningTest) {
    const std::string cutOff = m_folder.File("cut.q");
    WriteBytes(cutOff, "<html><body><division><question>Q?<answer score=1>A</division>");
    EXPECT_TRUE(Request(For("StartTest", cutOff) + "&name=Ann"));
    EXPECT_EQ(Shown().find("function SendResault()"), std::string::npos);
    EXPECT_NE(Shown().find("Q?"), std::string::npos);
    EXPECT_FALSE(m_dispatcher.State().testRunning);
}

TEST_F(ActionDispatcherTest, BothNamesOfReadyWriteTheResultPageAndEndTheTest) {
    // "Готово" in Windows-1251, percent-encoded as the engine hands it over.
    for (const std::string name : {"Ready", "%C3%EE%F2%EE%E2%EE"}) {
        SCOPED_TRACE(name);
        m_host.ClearEvents();
        TestPageOut(m_quiz);
        EXPECT_TRUE(Request(For(name, m_quiz) + "&name=Ann&1=1&Q1=1"));
        EXPECT_EQ(m_host.Events(), Events{"show " + m_quiz + ".htm"});
        EXPECT_FALSE(m_dispatcher.State().testRunning);
        EXPECT_NE(Shown().find("Статистика:"_cp1251), std::string::npos);
    }
}

// Answers come back once, from the page of the test that runs. A burst of clicks on the
// submit button sends Ready again before the result page shows: each later one, and a Ready
// for another test, is cancelled without a page, a record or an event.
TEST_F(ActionDispatcherTest, AReadyForNoRunningTestIsNotScoredAgain) {
    const std::string other = CopyFixture(m_folder, "assessment/quiz.q", "other.q");
    Request(For("StartTest", m_quiz) + "&name=Ann");
    const std::string ready = "&name=Ann&log=log.htm&1=1&Q1=1&action=Ready";
    EXPECT_TRUE(Request("file=" + PercentEncode(other) + ready));
    EXPECT_TRUE(m_dispatcher.State().testRunning);
    for (int click = 0; click < 6; ++click)
        EXPECT_TRUE(Request("file=" + PercentEncode(m_quiz) + ready));

    const std::string resultPage = ReadBytes(m_quiz + ".htm");
    EXPECT_NE(resultPage.find("Статистика:"_cp1251), std::string::npos);
    EXPECT_EQ(m_host.Events(), (Events{"show " + m_quiz + ".htm", "show " + m_quiz + ".htm"}));
    const std::string journal = ReadBytes(m_folder.File("log.htm"));
    EXPECT_EQ(journal.find("ДАТА:"_cp1251), journal.rfind("ДАТА:"_cp1251));
    EXPECT_NE(journal.find("ДАТА:"_cp1251), std::string::npos);
    EXPECT_FALSE(FileExists(other + ".htm"));
    EXPECT_FALSE(m_dispatcher.State().testRunning);

    // Nor does a Ready count when the window shows the right page but no test runs there.
    m_host.ClearEvents();
    EXPECT_TRUE(Request("file=" + PercentEncode(m_quiz) + ready));
    EXPECT_TRUE(m_host.Events().empty());
    EXPECT_EQ(ReadBytes(m_quiz + ".htm"), resultPage);
}

TEST_F(ActionDispatcherTest, RequestsAreKnownByTheirPathWhateverSchemeAndHost) {
    TestPageOut(m_quiz);
    EXPECT_TRUE(Navigate("file:///D:/Tests/QQQQQ?Q1=2&action=Ready&file=" + PercentEncode(m_quiz)));
    EXPECT_FALSE(m_dispatcher.State().testRunning);
    EXPECT_NE(Shown().find("Статистика:"_cp1251), std::string::npos);

    m_host.ClearEvents();
    EXPECT_TRUE(Navigate("https://elsewhere.example/x/QQQQQ?action=Continue"));
    EXPECT_EQ(m_host.Events(), (Events{"hide", "blank", "restore"}));
}

TEST_F(ActionDispatcherTest, ListRequestsLeaveTheRunningFlagAlone) {
    m_dispatcher.State().testRunning = true;
    EXPECT_TRUE(Request(For("PrepareToList", m_quiz)));
    EXPECT_NE(Shown().find("value=\"GetList\""), std::string::npos);
    EXPECT_TRUE(Request(For("GetList", m_quiz) + "&type=3"));
    EXPECT_NE(Shown().find("Чётные числа?"_cp1251), std::string::npos);
    EXPECT_EQ(m_host.Events(), (Events{"show " + m_quiz + ".htm", "show " + m_quiz + ".htm"}));
    EXPECT_TRUE(m_dispatcher.State().testRunning);
}

TEST_F(ActionDispatcherTest, ContinueHandsBackToTheStartDialog) {
    m_dispatcher.State().testRunning = true;
    EXPECT_TRUE(Request("action=Continue"));
    EXPECT_EQ(m_host.Events(), (Events{"hide", "blank", "restore"}));
    EXPECT_FALSE(m_dispatcher.State().shown);
    EXPECT_TRUE(m_dispatcher.State().testRunning);
}

TEST_F(ActionDispatcherTest, StartTestThenReadyLeaveOnePageFileHoldingTheResultPage) {
    Request(For("StartTest", m_quiz) + "&name=Ann");
    const std::string testPage = Shown();

    // Send the page's hidden fields back as its script would, with the right answers:
    // radio answer 1 of question 1, check boxes 1 and 3 of question 2.
    std::string query;
    static const std::regex hidden("<INPUT type=\"hidden\" name=\"([^\"]+)\" value=\"([^\"]*)\">");
    for (std::sregex_iterator it(testPage.begin(), testPage.end(), hidden), end; it != end; ++it) {
        const std::string name = (*it)[1];
        if (name == "action") continue;
        query += name + "=" + PercentEncode((*it)[2].str()) + "&";
    }
    query += "Q1=1&Q2A1=1&Q2A3=1&action=Ready";
    Request(query);

    EXPECT_EQ(FolderFiles(),
              (std::vector<std::string>{"log.csv", "log.htm", "quiz.q", "quiz.q.htm"}));
    const std::string resultPage = ReadBytes(m_quiz + ".htm");
    EXPECT_NE(resultPage.find("Отлично"_cp1251), std::string::npos);
    EXPECT_NE(resultPage.find("Ошибок не обнаружено"_cp1251), std::string::npos);
    EXPECT_EQ(resultPage.find("SendResault"), std::string::npos);
    EXPECT_EQ(m_host.Events(), (Events{"show " + m_quiz + ".htm", "show " + m_quiz + ".htm"}));
    EXPECT_FALSE(m_dispatcher.State().testRunning);
}

TEST_F(ActionDispatcherTest, ATeachersTrialShowsTheResultAndRecordsNothing) {
    // Even with a results server named, the trial leaves no event for it in the spool.
    const std::string state = m_folder.File("state");
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    RecordingHost host;
    ActionDispatcher trial(host, "/opt/ardo/ardo", true);
    trial.SetTrial(true);
    trial.State().shown = true;
    bool cancel = false;
    trial.BeforeNavigate2(std::string(kSentinelUrl) + "?" + For("StartTest", m_quiz) + "&name=Ann",
                          cancel);
    EXPECT_TRUE(trial.State().testRunning);
    trial.BeforeNavigate2(std::string(kSentinelUrl) + "?" + For("Ready", m_quiz) +
                              "&log=log.htm&name=Ann&1=1&Q1=1&2=2&Q2A1=1&Q2A3=1",
                          cancel);
    unsetenv("XDG_STATE_HOME");

    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"quiz.q", "quiz.q.htm"}));
    const std::string resultPage = ReadBytes(m_quiz + ".htm");
    EXPECT_NE(resultPage.find("Отлично"_cp1251), std::string::npos) << resultPage;
    EXPECT_FALSE(trial.State().testRunning);
    EXPECT_EQ(host.Events(), (Events{"show " + m_quiz + ".htm", "show " + m_quiz + ".htm"}));
}

TEST_F(ActionDispatcherTest, InExamModeTheJournalTellsHowOftenTheRunningTestWasLeft) {
    const std::string journal = m_folder.File("log.htm");
    const std::string row("Окно теста покидали: 2 раза, всего 40 с"_cp1251);
    const std::string ready = For("Ready", m_quiz) + "&log=log.htm&name=Ann&1=1&Q1=1";

    // Outside exam mode the figures are not reported.
    m_dispatcher.State().focusAbsences = {2, 40};
    Request(ready);
    EXPECT_EQ(ReadBytes(journal).find(row), std::string::npos);

    // A test start clears what an earlier test left.
    m_dispatcher.State().recordFocus = true;
    Request(For("StartTest", m_quiz) + "&name=Ann");
    EXPECT_EQ(m_dispatcher.State().focusAbsences.count, 0);
    EXPECT_EQ(m_dispatcher.State().focusAbsences.seconds, 0);

    m_dispatcher.State().focusAbsences = {2, 40};
    Request(ready);
    const std::string written = ReadBytes(journal);
    EXPECT_NE(written.find(row), std::string::npos);
    EXPECT_EQ(written.find(row), written.rfind(row));
    // The result page itself stays as it is.
    EXPECT_EQ(Shown().find(row), std::string::npos);
}

TEST_F(ActionDispatcherTest, AFileThatIsNoTestGetsANoticeAndNoPageFile) {
    const std::string notATest = CopyFixture(m_folder, "assessment/notatest.q");
    const std::string missing = m_folder.File("missing.q");
    std::filesystem::create_directory(m_folder.File("folder.q"));
    struct Case {
        std::string query;
        std::string testPath;
        std::string status;
    };
    const Case cases[] = {
        {"file=" + PercentEncode(notATest), notATest,
         std::string("Неизвестный формат файла"_cp1251)},
        {"file=" + PercentEncode(missing), missing, std::string("Не могу открыть файл"_cp1251)},
        {"file=" + PercentEncode(m_folder.File("folder.q")), m_folder.File("folder.q"), ""},
        {"name=Ann", "", ""},
    };
    for (const Case& c : cases) {
        for (const std::string action : {"StartTest", "Ready", "PrepareToList", "GetList"}) {
            SCOPED_TRACE(action + " " + c.query);
            m_host.ClearEvents();
            m_dispatcher.State().testRunning = action == "Ready";
            EXPECT_TRUE(Request("action=" + action + "&" + c.query));

            ASSERT_EQ(m_host.Events().size(), 1u);
            EXPECT_EQ(m_host.Events()[0], "show " + m_dispatcher.State().pagePath);
            EXPECT_NE(m_dispatcher.State().pagePath.find("/ardo-page-"), std::string::npos);
            EXPECT_NE(m_dispatcher.State().pagePath.rfind(m_folder.Path(), 0), 0u);
            const std::string notice = Shown();
            EXPECT_NE(notice.find("Не удалось открыть тест"_cp1251), std::string::npos);
            EXPECT_NE(notice.find(c.testPath), std::string::npos);
            EXPECT_NE(notice.find(c.status), std::string::npos);
            EXPECT_FALSE(m_dispatcher.State().testRunning);
        }
    }
    EXPECT_EQ(FolderFiles(),
              (std::vector<std::string>{"folder.q", "notatest.q", "quiz.q", "trace.txt"}));
}

TEST_F(ActionDispatcherTest, APageThatCannotGoBesideItsTestGoesToTheRuntimeFolder) {
    // A test in a folder with a blank and a "#": its page file's place is taken by a
    // folder, as a read-only folder would refuse it.
    std::filesystem::create_directory(m_folder.File("class #1"));
    const std::string test = m_folder.File("class #1/quiz.q");
    std::filesystem::copy_file(m_quiz, test);
    std::filesystem::create_directory(test + ".htm");
    const std::string runtime = m_folder.File("runtime");
    std::filesystem::create_directory(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    ActionDispatcher dispatcher(m_host, "/opt/ardo/ardo");
    bool cancel = false;
    dispatcher.BeforeNavigate2(std::string(kSentinelUrl) + "?" + For("StartTest", test), cancel);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(dispatcher.State().pagePath.rfind(runtime + "/ardo/ardo-page-", 0), 0u)
        << dispatcher.State().pagePath;
    EXPECT_EQ(
        std::filesystem::status(runtime + "/ardo").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_all);
    // The page still finds what the test names relative to itself.
    const std::string page = ReadBytes(dispatcher.State().pagePath);
    const std::string base = "<base href=\"file://" + m_folder.Path() + "/class%20%231/\">";
    EXPECT_NE(page.find(base), std::string::npos) << page.substr(0, 300);
    EXPECT_NE(page.find("<FORM"), std::string::npos);
}

TEST_F(ActionDispatcherTest, TheNoticeNamesThePathEscapedAndGoesWithTheDispatcher) {
    std::string noticePath;
    {
        RecordingHost host;
        ActionDispatcher dispatcher(host, "/opt/ardo/ardo");
        bool cancel = false;
        dispatcher.BeforeNavigate2(std::string(kSentinelUrl) + "?action=StartTest&file=" +
                                       PercentEncode(m_folder.File("<b>&.q")),
                                   cancel);
        noticePath = dispatcher.State().pagePath;
        EXPECT_NE(ReadBytes(noticePath).find("/&lt;b&gt;&amp;.q"), std::string::npos);
    }
    EXPECT_FALSE(FileExists(noticePath));
}

TEST_F(ActionDispatcherTest, APageFileThatCannotBeCreatedLeavesNoStalePageShown) {
    const std::string pagePath = m_quiz + ".htm";
    const std::string elsewhere = m_folder.File("elsewhere.txt");
    WriteBytes(elsewhere, "keep me");
    // What may stand where the page file belongs: a folder, a link planted to make the
    // page overwrite another file, a FIFO that would hang the request for ever, and (where
    // the test may give a file away) another account's page, which is theirs to keep.
    std::vector<std::function<void()>> obstacles = {
        [&] { std::filesystem::create_directory(pagePath); },
        [&] { std::filesystem::create_symlink(elsewhere, pagePath); },
        [&] { ASSERT_EQ(::mkfifo(pagePath.c_str(), 0666), 0); },
    };
    if (::geteuid() == 0) {
        obstacles.push_back([&] {
            WriteBytes(pagePath, "another pupil's page");
            ASSERT_EQ(::chown(pagePath.c_str(), 65534, 65534), 0);
        });
    }
    for (const auto& place : obstacles) {
        std::filesystem::remove(pagePath);
        place();
        m_host.ClearEvents();
        m_dispatcher.State().testRunning = false;
        EXPECT_TRUE(Request(For("StartTest", m_quiz) + "&name=Ann"));

        EXPECT_NE(m_dispatcher.State().pagePath, pagePath);
        EXPECT_EQ(m_host.Events(), Events{"show " + m_dispatcher.State().pagePath});
        EXPECT_NE(Shown().find("function SendResault()"), std::string::npos);
        EXPECT_TRUE(m_dispatcher.State().testRunning);
    }
    EXPECT_EQ(ReadBytes(elsewhere), "keep me");
    if (::geteuid() == 0) {
        EXPECT_EQ(ReadBytes(pagePath), "another pupil's page");
    }
}

// A page shows the right answers: it is readable by its own account only, an old page left
// readable by others included.
TEST_F(ActionDispatcherTest, PageFilesAreTheAccountsOwn) {
    const std::string pagePath = m_quiz + ".htm";
    for (const bool leftBefore : {false, true}) {
        std::filesystem::remove(pagePath);
        if (leftBefore) {
            WriteBytes(pagePath, "old page");
            std::filesystem::permissions(pagePath, std::filesystem::perms(0644));
        }
        EXPECT_TRUE(Request(For("StartTest", m_quiz) + "&name=Ann"));
        EXPECT_EQ(m_dispatcher.State().pagePath, pagePath);
        struct stat info {};
        ASSERT_EQ(::stat(pagePath.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
}

// A page that cannot lie beside its test names the test's folder as its base, so that the
// test's pictures and buttons load from there; a page beside its test is left as it is.
TEST_F(ActionDispatcherTest, APageAwayFromItsTestResolvesAgainstTheTestsFolder) {
    const std::string folder = m_folder.File("Тесты #1 & 50%");
    std::filesystem::create_directory(folder);
    const std::string test = folder + "/quiz.q";
    std::filesystem::copy_file(m_quiz, test);
    const std::string base = "<base href=\"file://" + PercentEncode(folder) + "/\">";
    EXPECT_NE(base.find("%D0%A2%D0%B5"), std::string::npos);  // "Те" in UTF-8

    Request(For("StartTest", test) + "&name=Ann");
    EXPECT_EQ(Shown().find("<base"), std::string::npos);
    EXPECT_EQ(m_dispatcher.State().pagePath, test + ".htm");

    std::filesystem::remove(test + ".htm");
    std::filesystem::create_directory(test + ".htm");
    for (const std::string action :
         {"StartTest&name=Ann", "Ready&name=Ann&1=1&Q1=1", "PrepareToList"}) {
        SCOPED_TRACE(action);
        EXPECT_TRUE(Request("file=" + PercentEncode(test) + "&action=" + action));
        EXPECT_NE(m_dispatcher.State().pagePath, test + ".htm");
        EXPECT_EQ(Shown().find("<html><head>" + base), 0u);
    }
    EXPECT_FALSE(m_dispatcher.State().testRunning);  // the Ready from the private page counted
}

TEST(InsertBaseFolderTest, TheBaseGoesFirstIntoTheHead) {
    const std::string base = "<base href=\"file:///t/\">";
    const struct {
        std::string page;
        std::string expected;
    } cases[] = {
        {"<html><head><title>T</title></head>", "<html><head>" + base + "<title>T</title></head>"},
        {"<!DOCTYPE html>\r\n<HTML>\r\n<HEAD lang=\"ru\">x",
         "<!DOCTYPE html>\r\n<HTML>\r\n<HEAD lang=\"ru\">" + base + "x"},
        {"<html><header>h</header>", "<html>" + base + "<header>h</header>"},
        {"just text <b>bold</b>", base + "just text <b>bold</b>"},
        {"<html><head", "<html>" + base + "<head"},  // an unfinished tag is no head
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        std::string page = c.page;
        InsertBaseFolder(page, "/t");
        EXPECT_EQ(page, c.expected);
    }
    EXPECT_EQ(FolderUrl("/a b/\"x\"/Я?"), "file:///a%20b/%22x%22/%D0%AF%3F/");
}

TEST_F(ActionDispatcherTest, ShowLogShowsTheJournalBesideTheTest) {
    const std::string before = CurrentDirectory();
    EXPECT_TRUE(Request(For("ShowLog", m_quiz)));

    const std::string journal = m_folder.File("log.htm");
    EXPECT_EQ(m_host.Events(), Events{"show " + journal});
    EXPECT_EQ(ReadBytes(journal), Journal::Skeleton());
    EXPECT_TRUE(m_dispatcher.State().shown);
    EXPECT_EQ(CurrentDirectory(), before);
}

TEST_F(ActionDispatcherTest, ShowLogResolvesTheJournalAgainstTheTestsFolderNotTheCurrentOne) {
    const std::string before = CurrentDirectory();
    const std::filesystem::path folder(m_folder.Path());
    ASSERT_EQ(chdir(folder.parent_path().c_str()), 0);

    Request(For("ShowLog", (folder.filename() / "quiz.q").string()));
    const std::string current = CurrentDirectory();
    ASSERT_EQ(chdir(before.c_str()), 0);

    EXPECT_EQ(current, folder.parent_path().string());
    EXPECT_EQ(m_host.Events(), Events{"show " + m_folder.File("log.htm")});
    EXPECT_TRUE(FileExists(m_folder.File("log.htm")));
}

TEST_F(ActionDispatcherTest, ShowLogWithoutAJournalTagTellsTheUser) {
    const std::string cases[] = {
        CopyFixture(m_folder, "assessment/nolog.q"),
        CopyFixture(m_folder, "assessment/latelog.q"),  // only the first LOG tag counts
        CopyFixture(m_folder, "assessment/notatest.q"),
        m_folder.File("missing.q"),
    };
    for (const std::string& test : cases) {
        SCOPED_TRACE(test);
        m_host.ClearEvents();
        m_dispatcher.State().shown = true;
        m_dispatcher.State().pagePath = "before";
        const std::string before = CurrentDirectory();

        EXPECT_TRUE(Request(For("ShowLog", test)));
        EXPECT_EQ(m_host.Events(), (Events{"hide", "restore", "message " + kNoJournal}));
        EXPECT_FALSE(m_dispatcher.State().shown);
        EXPECT_EQ(m_dispatcher.State().pagePath, "before");
        EXPECT_EQ(CurrentDirectory(), before);
    }
    EXPECT_FALSE(FileExists(m_folder.File("log.htm")));
}

TEST_F(ActionDispatcherTest, ShowLogTakesTheFirstLogTagNotAWordBeforeIt) {
    // The text before the first tag is no tag, even where it reads "log".
    const std::string test = m_folder.File("word.q");
    WriteBytes(test,
               "a log of <html><body><log file=\"log.htm\"><division><question>Q<answer>a"
               "</division></body></html>");

    EXPECT_TRUE(Request(For("ShowLog", test)));
    EXPECT_EQ(m_host.Events(), Events{"show " + m_folder.File("log.htm")});
}

TEST_F(ActionDispatcherTest, GetListAppendsFiveTraceEntries) {
    WriteBytes(Trace(), "earlier\n");
    Request(For("GetList", m_quiz) + "&type=1");

    const std::string expected =
        "earlier\n" + std::string("Список вопросов. Начало. Имя временного файла:\n"_cp1251) +
        m_quiz + ".htm\n\n" +
        std::string("Список вопросов. Выходной файл создан. Дескриптор:\n"_cp1251) + "@\n\n" +
        std::string("Открыт и закрыт входной файл:\n"_cp1251) + m_quiz + "\n\n" +
        std::string("Закрыт выходной файл.\n\n"_cp1251) +
        std::string("Послали сообщение обновиться...\n\n"_cp1251);
    // The descriptor's number is whatever the system gave: hexadecimal digits.
    std::string trace = ReadBytes(Trace());
    const auto at = expected.find('@');
    ASSERT_GT(trace.size(), at);
    const auto digits = trace.find_first_not_of("0123456789abcdef", at);
    ASSERT_NE(digits, at);
    trace.replace(at, digits - at, "@");
    EXPECT_EQ(trace, expected);

    // A FIFO planted as the trace file is passed over rather than waited on.
    std::filesystem::remove(Trace());
    ASSERT_EQ(::mkfifo(Trace().c_str(), 0666), 0);
    Request(For("GetList", m_quiz) + "&type=1");
    EXPECT_NE(Shown().find("<html"), std::string::npos);
    std::filesystem::remove(Trace());
    WriteBytes(Trace(), expected);

    // Other requests write no trace.
    Request(For("StartTest", m_quiz));
    Request(For("PrepareToList", m_quiz));
    EXPECT_EQ(ReadBytes(Trace()).size(), expected.size() + digits - at - 1);
}

}  // namespace
}  // namespace ardo
