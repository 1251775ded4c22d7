#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "assessment/ActionDispatcher.h"
#include "assessment/Clock.h"
#include "assessment/ResultRecorder.h"
#include "assessment/Scoring.h"
#include "assessment/SpoolDelivery.h"
#include "documents/RequestProtocol.h"
#include "documents/TestKeyring.h"
#include "platform/FileLock.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "results/SealedQuestions.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/ScoreQuery.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using testing::PercentEncode;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Radio, skipped, checkbox and radio questions; a percentage mark with markup in its text.
constexpr const char* kTest =
    "<html><head><title>Смешанный &laquo;тест&raquo;</title></head>"
    "<mark score=\"0\">плохо</mark><mark score=\"50%\"><b>хорошо</b>&nbsp;(4)</mark>"
    "<mark score=\"100%\">отлично</mark>\r\n"
    "<body><log file=\"%LOG%\">\r\n<division inquire=\"3\">\r\n"
    "<question>Q1<answer score=\"2\">a<answer score=\"-1\">b<answer score=\"0\">c\r\n"
    "<question skip>skipped<answer score=\"5\">x\r\n"
    "<question type=\"CHECKBOX\">Q2<answer score=\"0\">a<answer score=\"1\">b"
    "<answer score=\"1\">c<answer score=\"-1\">d\r\n"
    "<question>Q3<answer score=\"1\">a<answer score=\"0\">b\r\n"
    "</division>\r\n</body></html>\r\n";

class ResultRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        Clock::SetFixedTime(1078650300);  // 7 March 2004, 09:05 UTC
        setenv("XDG_STATE_HOME", m_state.Path().c_str(), 1);
        m_test = WriteTest("log.htm");
    }
    void TearDown() override { Clock::SetFixedTime(std::nullopt); }

    std::string WriteTest(const std::string& log, const std::string& name = "mixed.q") {
        std::string markup = kTest;
        markup.replace(markup.find("%LOG%"), 5, log);
        const std::string path = m_folder.File(name);
        WriteBytes(path, Utf8ToCp1251(markup));
        return path;
    }
    void Request(const std::string& query) {
        bool cancel = false;
        m_dispatcher.BeforeNavigate2(std::string(kSentinelUrl) + "?" + query, cancel);
    }
    std::string Ready(const std::string& test, const std::string& log, const std::string& answers) {
        // Answers count only from the page of a running test.
        m_dispatcher.State().testRunning = true;
        m_dispatcher.State().pagePath = test + ".htm";
        Request("action=Ready&file=" + PercentEncode(test) + "&log=" + log +
                "&name=%C0%ED%FF+%3D1%26%23601%3B&" + answers);
        return ReadBytes(test + ".htm");
    }
    std::vector<ResultEvent> Events(const std::string& csv) {
        ResultsReader::Report report;
        ResultsReader::ReadFile(csv, report);
        EXPECT_TRUE(report.problems.empty()) << report.problems.front();
        return report.events;
    }

    TempFolder m_folder;
    TempFolder m_state;
    std::string m_test;
    testing::RecordingHost m_host;
    ActionDispatcher m_dispatcher{m_host, "/opt/ardo/ardo"};
};

TEST_F(ResultRecorderTest, FinishedRowsMatchTheResultPagesScoring) {
    const struct {
        const char* answers;
        int points;
        int maximum;
        const char* mark;
        const char* questions;
    } cases[] = {
        {"1=1&2=2&3=3&Q1=1&Q2A2=1&Q2A3=1&Q3=1", 5, 5, "отлично",
         "1: 2/2 [1]; 2: 2/2 [2,3]; 3: 1/1 [1]"},
        // Negative scores: a wrong radio answer and a wrong tick; nothing ticked in Q3.
        {"1=1&2=2&3=3&Q1=2&Q2A2=1&Q2A4=1", -1, 5, "", "1: -1/2 [2]; 2: 0/2 [2,4]; 3: 0/1 []"},
        {"1=1&2=2&3=3&Q1=3&Q2A1=1&Q2A2=1&Q2A3=1&Q3=1", 3, 5, "хорошо (4)",
         "1: 0/2 [3]; 2: 2/2 [1,2,3]; 3: 1/1 [1]"},
        // The page asked only questions 1 and 3; the numbers are the test's own.
        {"1=1&2=3&Q1=1&Q2=1", 3, 3, "отлично", "1: 2/2 [1]; 3: 1/1 [1]"},
        // Nothing submitted: a zero maximum, no mark.
        {"", 0, 0, "", ""},
    };
    const std::regex statistics("баллов<TD>(-?\\d+)<TR><TD>Набрано баллов<TD>(-?\\d+)");
    for (const auto& c : cases) {
        const std::string page = Cp1251ToUtf8(Ready(m_test, "log.htm", c.answers));
        const std::vector<ResultEvent> events = Events(m_folder.File("log.csv"));
        ASSERT_FALSE(events.empty());
        const ResultEvent& event = events.back();
        EXPECT_EQ(event.kind, ResultEvent::Kind::Finished);
        EXPECT_EQ(event.points, c.points) << c.answers;
        EXPECT_EQ(event.maxPoints, c.maximum) << c.answers;
        EXPECT_EQ(event.mark, c.mark) << c.answers;
        EXPECT_EQ(ResultsFile::QuestionsCell(event.questions), c.questions) << c.answers;
        EXPECT_EQ(event.testTitle, "Смешанный «тест»");
        EXPECT_EQ(event.name, "Аня =1ə");
        EXPECT_EQ(event.time, "2004-03-07T09:05:00+00:00");
        EXPECT_EQ(event.testFile, m_test);
        std::smatch match;
        if (c.maximum != 0) {
            ASSERT_TRUE(std::regex_search(page, match, statistics)) << page;
            EXPECT_EQ(std::stoi(match[1]), event.maxPoints);
            EXPECT_EQ(std::stoi(match[2]), event.points);
        } else {
            EXPECT_NE(page.find("Максимальная сумма баллов равна нулю"), std::string::npos);
        }
        EXPECT_EQ(page.find("не записан"), std::string::npos);
    }
    // The journal keeps its records exactly as before, one per result.
    const std::string journal = ReadBytes(m_folder.File("log.htm"));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 0);
    EXPECT_EQ(Events(m_folder.File("log.csv")).size(), std::size(cases));
}

TEST_F(ResultRecorderTest, StartingATestWritesAStartedRow) {
    Request("action=StartTest&file=" + PercentEncode(m_test) + "&name=%C0%ED%FF");
    const std::vector<ResultEvent> events = Events(m_folder.File("log.csv"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ResultEvent::Kind::Started);
    EXPECT_EQ(events[0].name, "Аня");
    EXPECT_EQ(events[0].id.size(), 36u);
    // A forged Ready naming another file as its journal writes nothing anywhere.
    Ready(m_test, "other.htm", "1=1&Q1=1");
    EXPECT_FALSE(testing::FileExists(m_folder.File("other.htm")));
    EXPECT_FALSE(testing::FileExists(m_folder.File("other.csv")));
    EXPECT_EQ(Events(m_folder.File("log.csv")).size(), 1u);
}

// A finished result names the start of its attempt, so that the start and the finish are
// linked without guessing by name and time; the link is used once.
TEST_F(ResultRecorderTest, AFinishedResultNamesTheStartOfItsAttempt) {
    Request("action=StartTest&file=" + PercentEncode(m_test) + "&name=%C0%ED%FF");
    const std::string attempt = m_dispatcher.State().attemptId;
    EXPECT_EQ(attempt.size(), 36u);
    Ready(m_test, "log.htm", "1=1&Q1=1");
    // Answers sent again without a new start (a forged request) belong to no attempt.
    Ready(m_test, "log.htm", "1=1&Q1=1");

    const std::vector<ResultEvent> events = Events(m_folder.File("log.csv"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, ResultEvent::Kind::Started);
    EXPECT_EQ(events[0].id, attempt);
    EXPECT_EQ(events[0].attemptId, "");
    EXPECT_EQ(events[1].kind, ResultEvent::Kind::Finished);
    EXPECT_EQ(events[1].attemptId, attempt);
    EXPECT_EQ(events[2].attemptId, "");
    for (const ResultEvent& event : events) EXPECT_EQ(event.replacesId, "");
}

// A test without a LOG writes no journal and no results file, yet with a results server
// set each of its events is spooled for the server, the finish naming its start; without a
// server nothing is kept anywhere.
TEST_F(ResultRecorderTest, WithAServerATestWithoutALogStillSendsEveryEvent) {
    std::string markup = kTest;
    markup.erase(markup.find("<log file=\"%LOG%\">"),
                 std::string_view("<log file=\"%LOG%\">").size());
    const std::string test = m_folder.File("nolog.q");
    WriteBytes(test, Utf8ToCp1251(markup));

    for (const bool toServer : {false, true}) {
        SCOPED_TRACE(toServer ? "with a server" : "without a server");
        TempFolder state;
        setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        testing::RecordingHost host;
        ActionDispatcher dispatcher(host, "/opt/ardo/ardo", toServer);
        bool cancel = false;
        dispatcher.BeforeNavigate2(std::string(kSentinelUrl) + "?action=StartTest&file=" +
                                       PercentEncode(test) + "&name=%C0%ED%FF",
                                   cancel);
        dispatcher.BeforeNavigate2(std::string(kSentinelUrl) + "?action=Ready&file=" +
                                       PercentEncode(test) + "&name=%C0%ED%FF&1=1&Q1=1",
                                   cancel);
        EXPECT_NE(ReadBytes(test + ".htm").find("Набрано баллов"_cp1251), std::string::npos);

        std::vector<std::string> problems;
        const std::vector<SpooledEvent> spooled =
            ResultSpool(ResultSpool::DefaultFolder()).Events(problems);
        EXPECT_TRUE(problems.empty());
        EXPECT_FALSE(testing::FileExists(m_folder.File("nolog.csv")));
        if (!toServer) {
            EXPECT_TRUE(spooled.empty());
            continue;
        }
        ASSERT_EQ(spooled.size(), 2u);
        std::vector<ResultEvent> events;
        for (const SpooledEvent& event : spooled) {
            EXPECT_EQ(event.destinations,
                      (std::vector<SpoolDestination>{{SpoolDestination::Kind::Server, ""}}));
            EXPECT_EQ(event.journalRecord, "");
            ResultsReader::Report report;
            ResultsReader::ReadText(ResultsFile::HeaderRow() + event.row, event.id, report);
            ASSERT_EQ(report.events.size(), 1u);
            events.push_back(report.events[0]);
        }
        const auto started = std::find_if(events.begin(), events.end(), [](const ResultEvent& e) {
            return e.kind == ResultEvent::Kind::Started;
        });
        const auto finished = std::find_if(events.begin(), events.end(), [](const ResultEvent& e) {
            return e.kind == ResultEvent::Kind::Finished;
        });
        ASSERT_NE(started, events.end());
        ASSERT_NE(finished, events.end());
        EXPECT_EQ(finished->attemptId, started->id);
        EXPECT_EQ(finished->name, "Аня");
        // One question asked (the first, its first answer ticked): 2 points of 2.
        EXPECT_EQ(finished->points, 2);
        EXPECT_EQ(finished->maxPoints, 2);
    }
    setenv("XDG_STATE_HOME", m_state.Path().c_str(), 1);
}

TEST_F(ResultRecorderTest, AResultTheJournalCannotTakeIsSpooledSaidAndPushedLater) {
    // The journal's folder is missing (for root, whom permissions do not stop), or read-only.
    const bool root = geteuid() == 0;
    const std::string folder = m_folder.File("7a");
    if (!root) {
        std::filesystem::create_directory(folder);
        chmod(folder.c_str(), 0555);
    }
    const std::string test = WriteTest("7a/log.htm", "unsaved.q");
    const std::string page = Ready(test, "7a/log.htm", "1=1&Q1=1");

    const ResultSpool spool(ResultSpool::DefaultFolder());
    std::vector<std::string> problems;
    std::vector<SpooledEvent> spooled = spool.Events(problems);
    ASSERT_EQ(spooled.size(), 1u);
    const std::string notice =
        "<p>Результат сохранён на этом компьютере и попадёт в журнал позже; ничего делать не "
        "нужно.</p>";
    ASSERT_TRUE(Cp1251ToUtf8(page).starts_with(notice)) << Cp1251ToUtf8(page);
    EXPECT_EQ(spooled[0].destinations.size(), 2u);  // the journal and the results file

    // Otherwise the page is the one a journal that takes the record gives.
    const std::string saved = Ready(m_test, "log.htm", "1=1&Q1=1");
    EXPECT_EQ(page.substr(Utf8ToCp1251(notice).size()), saved);

    // Once the folder takes files, the push hands the record on, exactly once.
    if (root) std::filesystem::create_directory(folder);
    chmod(folder.c_str(), 0755);
    ResultSpool pushing(ResultSpool::DefaultFolder());
    const SpoolDelivery::Report report = SpoolDelivery::Deliver(pushing);
    EXPECT_EQ(report.delivered, 2);
    EXPECT_EQ(report.waiting, 0);
    EXPECT_TRUE(pushing.Events(problems).empty());
    const std::vector<ResultEvent> events = Events(folder + "/log.csv");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, spooled[0].id);
    EXPECT_EQ(ReadBytes(folder + "/log.htm"),
              ReadBytes(m_folder.File("log.htm")));  // the same record as the other journal

    // A second push finds nothing; an event spooled again after a crash is not doubled.
    std::string error;
    ASSERT_TRUE(pushing.Keep(spooled[0], error));
    EXPECT_EQ(SpoolDelivery::Deliver(pushing).delivered, 2);
    EXPECT_EQ(Events(folder + "/log.csv").size(), 1u);
    EXPECT_EQ(ReadBytes(folder + "/log.htm"), ReadBytes(m_folder.File("log.htm")));
}

// The page, the journal record and the results row all come from one scoring of the
// answers, whatever becomes of the record.
TEST_F(ResultRecorderTest, EachReadyRequestIsScoredOnce) {
    const std::string unsaved = WriteTest("gone/log.htm", "unsaved.q");
    const struct {
        const char* what;
        std::string test;
        std::string log;
    } cases[] = {
        {"a journal that takes the record", m_test, "log.htm"},
        {"a journal that cannot be written, so the spool keeps it", unsaved, "gone/log.htm"},
        {"no journal asked for", m_test, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long long before = Scoring::CallCount();
        const std::string page = Ready(c.test, c.log, "1=1&2=2&3=3&Q1=1&Q2A2=1&Q2A3=1&Q3=1");
        EXPECT_EQ(Scoring::CallCount() - before, 1);
        EXPECT_NE(page.find("Набрано баллов<TD>5"_cp1251), std::string::npos);
    }
    EXPECT_NE(ReadBytes(m_folder.File("log.htm")).find("Набрано баллов<TD>5"_cp1251),
              std::string::npos);

    // Requests that show no result score nothing: a test page, and a second Ready for a
    // page whose answers came back already.
    const long long before = Scoring::CallCount();
    Request("action=StartTest&file=" + PercentEncode(m_test) + "&name=Ann");
    m_dispatcher.State().testRunning = false;
    Request("action=Ready&file=" + PercentEncode(m_test) + "&log=log.htm&name=Ann&1=1&Q1=1");
    EXPECT_EQ(Scoring::CallCount(), before);
}

// The spool is the record written ahead: a program killed while it waits for the journal
// leaves the whole event in the spool, and the next push delivers it everywhere once.
// The answers of an encoded or a sealed test, with their points, are its answer key: the
// results file keeps them only in a form that its password opens again, and the journal,
// a page for anyone with the folder, leaves out the answer typed.
TEST_F(ResultRecorderTest, AProtectedTestsAnswersAreKeptNoMoreReadableThanTheTest) {
    TestSource plain;
    plain.LoadMarkup(
        Utf8ToCp1251("<html><head><title>Столицы</title></head><body><log file=\"log.htm\">\r\n"
                     "<division inquire=\"2\"><question>Франция?<answer score=\"1\">Париж<answer "
                     "score=\"0\">Рим\r\n"
                     "<question type=\"text\">Столица Италии?<answer score=\"2\">Рим\r\n"
                     "</division></body></html>"));
    for (const bool sealed : {false, true}) {
        SCOPED_TRACE(sealed ? "sealed" : "encoded");
        TestKeyring::Process().Forget();
        const std::string folder = m_folder.File(sealed ? "sealed" : "encoded");
        std::filesystem::create_directory(folder);
        const std::string test = folder + "/capitals.q";
        std::ostringstream out;
        if (sealed) {
            ASSERT_TRUE(plain.SaveSealed(out, "secret"));
        } else {
            ASSERT_EQ(plain.Save(out, true, "secret"), 0);
        }
        WriteBytes(test, out.str());
        if (sealed) {
            // As the program asks once per run when the test is started.
            TestSource opening;
            ASSERT_FALSE(opening.Open(test));
            ASSERT_EQ(opening.Unlock("secret"), TestSource::PasswordCheck::Accepted);
        }
        Ready(test, "log.htm", "1=1&2=2&Q1=1&Q2T=%D0%E8%EC");  // "Рим" typed

        const std::string csv = ReadBytes(folder + "/log.csv");
        EXPECT_NE(csv.find(sealed ? ";sealed:" : ";enc:"), std::string::npos) << csv;
        for (const std::string_view shown : {"1/1", "2/2", "[1]", "Рим"}) {
            EXPECT_EQ(csv.find(shown), std::string::npos) << shown << "\n" << csv;
        }
        const std::string journal = ReadBytes(folder + "/log.htm");
        EXPECT_NE(journal.find("Набрано баллов<TD>3"_cp1251), std::string::npos);
        EXPECT_EQ(journal.find("Рим"_cp1251), std::string::npos);

        std::vector<ResultEvent> events = Events(folder + "/log.csv");
        ASSERT_EQ(events.size(), 1u);
        ResultEvent& event = events[0];
        EXPECT_TRUE(event.testEncoded);
        EXPECT_TRUE(event.questions.empty());
        EXPECT_EQ(event.points, 3);
        // Another run of the program: the keyring holds nothing until the password is given.
        TestKeyring::Process().Forget();
        EXPECT_FALSE(SealedQuestions("wrong").Open(event));
        ASSERT_TRUE(SealedQuestions("secret").Open(event));
        EXPECT_EQ(ResultsFile::QuestionsCell(event.questions), "1: 1/1 [1]; 2: 2/2 [=Рим]");
    }
    TestKeyring::Process().Forget();
}

TEST_F(ResultRecorderTest, AKillWhileTheJournalIsLockedLeavesTheEventInTheSpool) {
    const std::string journal = m_folder.File("log.htm");
    FileLock held;  // another computer's program, writing its own record
    ASSERT_TRUE(held.Open(journal));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TestSource source;
        if (!source.Open(m_test)) _exit(2);
        const std::string query = "file=" + PercentEncode(m_test) +
                                  "&log=log.htm&name=Ann&1=1&2=2&3=3&Q1=1&Q2A2=1&Q2A3=1&Q3=1";
        std::string notice;
        ResultRecorder(false).RecordFinished(source, testing::ScoreQuery(source, query), notice);
        _exit(0);
    }
    const ResultSpool spool(ResultSpool::DefaultFolder());
    std::vector<std::string> problems;
    std::vector<SpooledEvent> spooled;
    for (int i = 0; i < 500 && spooled.empty(); ++i) {
        usleep(10'000);
        spooled = spool.Events(problems);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    held.Close();

    ASSERT_EQ(spooled.size(), 1u);
    EXPECT_EQ(spooled[0].destinations.size(), 2u);  // the journal and the results file
    EXPECT_EQ(spool.Events(problems).size(), 1u);
    EXPECT_FALSE(testing::FileExists(m_folder.File("log.csv")));
    ResultSpool pushing(ResultSpool::DefaultFolder());
    EXPECT_EQ(SpoolDelivery::Deliver(pushing).delivered, 2);
    const std::vector<ResultEvent> events = Events(m_folder.File("log.csv"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].points, 5);
    EXPECT_NE(ReadBytes(journal).find("Набрано баллов<TD>5"_cp1251), std::string::npos);
    EXPECT_TRUE(pushing.Events(problems).empty());
}

}  // namespace
}  // namespace ardo
