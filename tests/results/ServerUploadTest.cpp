#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "assessment/ActionDispatcher.h"
#include "documents/RequestProtocol.h"
#include "platform/Settings.h"
#include "results/ResultServer.h"
#include "results/ResultSpool.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "results/ServerUpload.h"
#include "tests/results/support/ServerTest.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/tool/support/ToolRun.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using test::FinishedEvent;
using test::Uuid;

const SpoolDestination kServer{SpoolDestination::Kind::Server, ""};

class ServerUploadTest : public test::ServerTest {
protected:
    void SetUp() override {
        test::ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(ResultServer(m_server->ConnectionString()).CreateSchema());
    }

    // Spools an event as the program does when it records one with a server set.
    static void Spool(ResultSpool& spool, const ResultEvent& event,
                      std::vector<SpoolDestination> destinations = {kServer}) {
        std::string error;
        ASSERT_TRUE(spool.Keep({event.id, ResultsFile::Row(event), "", destinations}, error))
            << error;
    }

    // The spool of one computer, laid out as in a user's state folder.
    std::string SpoolFolder(unsigned computer) const {
        return m_folder + "/state-" + std::to_string(computer) + "/ardo/spool";
    }

    static std::size_t Waiting(const ResultSpool& spool) {
        std::vector<std::string> problems;
        return spool.Events(problems).size();
    }

    testing::TempFolder m_temp;
    std::string m_folder = m_temp.Path();
};

TEST_F(ServerUploadTest, EachEventGoesOnceAndWhatFailsStays) {
    ResultSpool spool(SpoolFolder(1));
    ResultServer server(m_server->ConnectionString());
    ResultEvent started = FinishedEvent(Uuid(1, 1));
    started.kind = ResultEvent::Kind::Started;
    started.questions.clear();
    const ResultEvent finished = FinishedEvent(Uuid(1, 2));
    const ResultEvent onServerAlready = FinishedEvent(Uuid(1, 3));
    ASSERT_EQ(server.Insert(onServerAlready), ResultServer::Outcome::Added);
    const ResultEvent forTheFileOnly = FinishedEvent(Uuid(1, 4));
    Spool(spool, started);
    Spool(spool, finished, {{SpoolDestination::Kind::ResultsFile, m_folder + "/log.csv"}, kServer});
    Spool(spool, onServerAlready);
    Spool(spool, forTheFileOnly, {{SpoolDestination::Kind::ResultsFile, m_folder + "/log.csv"}});
    std::string error;
    ASSERT_TRUE(spool.Keep({Uuid(1, 5), "damaged;row\r\n", "", {kServer}}, error)) << error;

    ServerUpload::Report report = ServerUpload::Push(spool, server);
    EXPECT_TRUE(report.serverReached);
    EXPECT_EQ(report.sent, 2);
    EXPECT_EQ(report.alreadyThere, 1);
    EXPECT_EQ(report.left, 1);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find(Uuid(1, 5)), std::string::npos) << report.problems[0];
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), "3");
    EXPECT_EQ(Query("SELECT count(*) FROM result_questions"), "6");

    // What is still spooled for the results file keeps only that destination.
    std::vector<std::string> problems;
    for (const SpooledEvent& event : spool.Events(problems)) {
        if (event.id == finished.id || event.id == forTheFileOnly.id) {
            EXPECT_EQ(event.destinations.size(), 1u);
            EXPECT_EQ(event.destinations[0].kind, SpoolDestination::Kind::ResultsFile);
        } else {
            EXPECT_EQ(event.id, Uuid(1, 5));
        }
    }
    EXPECT_EQ(Waiting(spool), 3u);

    report = ServerUpload::Push(spool, server);
    EXPECT_EQ(report.sent, 0);
    EXPECT_EQ(report.left, 1);
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), "3");
}

// Events go in batches; one the server refuses (a time it cannot read) sends
// its batch again one by one, so that only it stays; texts that mean something inside an
// array literal arrive as they were.
TEST_F(ServerUploadTest, BatchesArriveWholeAndARefusedRecordStaysAlone) {
    ResultSpool spool(SpoolFolder(1));
    ResultServer server(m_server->ConnectionString());
    constexpr unsigned kEvents = 2 * ServerUpload::kBatchSize + 100;
    for (unsigned number = 1; number <= kEvents; ++number) {
        ResultEvent event = FinishedEvent(Uuid(1, number));
        if (number % 2 == 0) {
            event.kind = ResultEvent::Kind::Started;
            event.questions.clear();
        }
        Spool(spool, event);
    }
    ResultEvent awkward = FinishedEvent(Uuid(2, 1));
    awkward.name = R"(О'Коннор "Кот", {NULL} \ \")";
    awkward.questions[0].answers = "NULL";
    awkward.mark = "";
    Spool(spool, awkward);
    ResultEvent refused = FinishedEvent(Uuid(2, 2));
    refused.time = "вчера";
    Spool(spool, refused);
    ASSERT_EQ(server.Insert(FinishedEvent(Uuid(1, 7))), ResultServer::Outcome::Added);

    const ServerUpload::Report report = ServerUpload::Push(spool, server);
    EXPECT_TRUE(report.serverReached);
    EXPECT_EQ(report.sent, static_cast<int>(kEvents));  // all but one, and the awkward one
    EXPECT_EQ(report.alreadyThere, 1);
    EXPECT_EQ(report.left, 1);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find(refused.id), std::string::npos) << report.problems[0];
    EXPECT_EQ(Waiting(spool), 1u);
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), std::to_string(kEvents + 1));
    EXPECT_EQ(Query("SELECT count(*) FROM result_events WHERE kind = 'started' AND points IS NULL"
                    " AND mark IS NULL AND percent IS NULL"),
              std::to_string(kEvents / 2));
    EXPECT_EQ(Query("SELECT count(*) FROM result_questions"), std::to_string(kEvents / 2 * 3 + 3));

    std::vector<ResultEvent> onServer;
    ASSERT_TRUE(server.ReadEvents(onServer)) << server.Error();
    const auto back = std::find_if(onServer.begin(), onServer.end(), [&](const ResultEvent& event) {
        return event.id == awkward.id;
    });
    ASSERT_NE(back, onServer.end());
    EXPECT_EQ(back->name, awkward.name);
    EXPECT_EQ(back->mark, "");
    ASSERT_EQ(back->questions.size(), 3u);
    EXPECT_EQ(back->questions[0].answers, "NULL");
    EXPECT_EQ(back->questions[1].answers, "");
    EXPECT_EQ(back->questions[2].points, 5);
}

// The connection breaks in the middle of the fourth batch (the server ends the session from
// a trigger): the batches before it are on the server and off the spool, it and the one after
// it are spooled whole, and the next push brings them, each once.
TEST_F(ServerUploadTest, AServerLostInTheMiddleOfABatchLosesNothingAndDoublesNothing) {
    ResultSpool spool(SpoolFolder(1));
    ResultServer server(m_server->ConnectionString());
    constexpr std::size_t kBatch = ServerUpload::kBatchSize;
    constexpr std::size_t kEvents = 5 * kBatch;
    for (unsigned number = 1; number <= kEvents; ++number) {
        Spool(spool, FinishedEvent(Uuid(1, number)));
    }
    std::vector<std::string> unread;
    const std::string breaking = spool.Events(unread)[3 * kBatch + kBatch / 2].id;
    ASSERT_EQ(Query("CREATE FUNCTION end_session() RETURNS trigger LANGUAGE plpgsql AS $$"
                    " BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$;"
                    " CREATE TRIGGER breaks AFTER INSERT ON result_questions FOR EACH ROW"
                    " WHEN (NEW.event_id = '" +
                    breaking + "') EXECUTE FUNCTION end_session(); SELECT 1"),
              "1");

    ServerUpload::Report report = ServerUpload::Push(spool, server);
    EXPECT_FALSE(report.serverReached);
    EXPECT_EQ(report.sent, static_cast<int>(3 * kBatch));
    EXPECT_EQ(report.left, static_cast<int>(2 * kBatch));
    EXPECT_EQ(Waiting(spool), 2 * kBatch);
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), std::to_string(3 * kBatch));
    EXPECT_EQ(Query("SELECT count(*) FROM result_questions"), std::to_string(9 * kBatch));

    ASSERT_EQ(Query("DROP TRIGGER breaks ON result_questions; SELECT 1"), "1");
    report = ServerUpload::Push(spool, server);
    EXPECT_TRUE(report.serverReached);
    EXPECT_EQ(report.sent, static_cast<int>(2 * kBatch));
    EXPECT_EQ(report.alreadyThere, 0);
    EXPECT_EQ(Waiting(spool), 0u);
    EXPECT_EQ(Query("SELECT count(DISTINCT id) FROM result_events"), std::to_string(kEvents));
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), std::to_string(kEvents));
    EXPECT_EQ(Query("SELECT count(*) FROM result_questions"), std::to_string(kEvents * 3));
}

// A test taken with a results server in the settings: each event is written to the results
// file as ever, kept in the spool for the server without a word on the result page, and a
// push brings both to the server with the ids of the results file.
TEST_F(ServerUploadTest, ATestTakenWithAServerSetReachesIt) {
    const std::string config = m_folder + "/config";
    m_temp.Write("config/ardo/ardo.conf",
                 "[results]\nserver = " + m_server->ConnectionString() + "\n");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("ARDO_SYSTEM_CONFIG", (m_folder + "/none.conf").c_str(), 1);
    setenv("XDG_STATE_HOME", (m_folder + "/state").c_str(), 1);
    const std::string test = m_folder + "/fractions.q";
    testing::WriteBytes(test, Utf8ToCp1251("<html><title>Дроби</title><body><log file=\"log.htm\">"
                                           "<division><question>1/2 + 1/4?<answer score=\"1\">3/4"
                                           "<answer score=\"0\">2/6</division></body></html>"));

    // As the program does: the settings read once, the dispatcher told that a server is set.
    std::ostringstream errors;
    const Settings settings = Settings::Load(errors);
    EXPECT_EQ(errors.str(), "");
    ASSERT_EQ(settings.resultsServer, m_server->ConnectionString());
    testing::RecordingHost host;
    ActionDispatcher dispatcher(host, "/usr/bin/ardo", !settings.resultsServer.empty());
    bool cancel = false;
    dispatcher.BeforeNavigate2(std::string(kSentinelUrl) + "?action=StartTest&file=" +
                                   testing::PercentEncode(test) + "&name=%C0%ED%FF",
                               cancel);
    dispatcher.State().testRunning = true;
    dispatcher.State().pagePath = test + ".htm";
    dispatcher.BeforeNavigate2(std::string(kSentinelUrl) +
                                   "?action=Ready&file=" + testing::PercentEncode(test) +
                                   "&log=log.htm&name=%C0%ED%FF&1=1&Q1=1",
                               cancel);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("ARDO_SYSTEM_CONFIG");
    const std::string page = Cp1251ToUtf8(testing::ReadBytes(test + ".htm"));
    EXPECT_EQ(page.find("не записан"), std::string::npos) << page;

    ResultsReader::Report written;
    ASSERT_TRUE(ResultsReader::ReadFile(m_folder + "/log.csv", written));
    ASSERT_EQ(written.events.size(), 2u);
    ResultSpool spool(ResultSpool::DefaultFolder());
    EXPECT_EQ(Waiting(spool), 2u);
    ResultServer server(m_server->ConnectionString());
    const ServerUpload::Report report = ServerUpload::Push(spool, server);
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(report.sent, 2);
    EXPECT_EQ(Waiting(spool), 0u);
    std::vector<ResultEvent> onServer;
    ASSERT_TRUE(server.ReadEvents(onServer)) << server.Error();
    ASSERT_EQ(onServer.size(), 2u);
    // Both happened within the second: told apart by their kind.
    const auto byKind = [](const ResultEvent& a, const ResultEvent& b) { return a.kind < b.kind; };
    std::sort(onServer.begin(), onServer.end(), byKind);
    std::sort(written.events.begin(), written.events.end(), byKind);
    EXPECT_EQ(onServer[0].id, written.events[0].id);
    EXPECT_EQ(onServer[1].id, written.events[1].id);
    const ResultEvent& finished = onServer[1];
    EXPECT_EQ(finished.kind, ResultEvent::Kind::Finished);
    EXPECT_EQ(finished.name, "Аня");
    EXPECT_EQ(finished.points, written.events[1].points);
    EXPECT_EQ(finished.points, 1);
    ASSERT_EQ(finished.questions.size(), 1u);
    EXPECT_EQ(finished.questions[0].answers, "1");
}

// Twenty computers, each with its own spool, finish a hundred tests each and hand every
// result on at once, as the program does; the server goes away half-way and comes back
// only after they are done. ardo-tool results push on each afterwards brings every result
// there exactly once.
TEST_F(ServerUploadTest, ManyComputersLoseNothingWhileTheServerIsAway) {
    constexpr unsigned kComputers = 20;
    constexpr unsigned kEvents = 100;
    int halfway[2];
    int resume[2];
    ASSERT_EQ(pipe(halfway), 0);
    ASSERT_EQ(pipe(resume), 0);
    std::vector<pid_t> children;
    for (unsigned computer = 1; computer <= kComputers; ++computer) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ResultSpool spool(SpoolFolder(computer));
            ResultServer server(m_server->ConnectionString());
            bool allWell = true;
            for (unsigned number = 1; number <= kEvents; ++number) {
                if (number == kEvents / 2 + 1) {
                    char byte = 0;
                    allWell = write(halfway[1], "x", 1) == 1 && read(resume[0], &byte, 1) == 1;
                }
                const ResultEvent event = FinishedEvent(Uuid(computer, number));
                std::string error;
                allWell = spool.Keep({event.id, ResultsFile::Row(event), "", {kServer}}, error) &&
                          allWell;
                ServerUpload::Push(spool, server);
            }
            _exit(allWell ? 0 : 1);
        }
        children.push_back(child);
    }
    for (unsigned i = 0; i < kComputers; ++i) {
        char byte = 0;
        ASSERT_EQ(read(halfway[0], &byte, 1), 1);
    }
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), "1000");
    ASSERT_TRUE(m_server->Stop()) << m_server->Error();
    ASSERT_EQ(write(resume[1], std::string(kComputers, 'x').data(), kComputers),
              static_cast<ssize_t>(kComputers));
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int descriptor : {halfway[0], halfway[1], resume[0], resume[1]}) close(descriptor);

    ASSERT_TRUE(m_server->Start()) << m_server->Error();
    m_temp.Write("config/ardo/ardo.conf",
                 "[results]\nserver = " + m_server->ConnectionString() + "\n");
    for (unsigned computer = 1; computer <= kComputers; ++computer) {
        ResultSpool spool(SpoolFolder(computer));
        EXPECT_EQ(Waiting(spool), kEvents / 2);
        const testing::ToolRun push =
            testing::RunTool({"results", "push"}, "",
                             {"XDG_STATE_HOME=" + m_folder + "/state-" + std::to_string(computer),
                              "XDG_CONFIG_HOME=" + m_folder + "/config",
                              "ARDO_SYSTEM_CONFIG=" + m_folder + "/none.conf"});
        EXPECT_EQ(push.status, 0) << push.err;
        EXPECT_NE(push.out.find("отправлено: 50"), std::string::npos) << push.out;
        EXPECT_EQ(Waiting(spool), 0u);
    }
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), "2000");
    EXPECT_EQ(Query("SELECT count(DISTINCT id) FROM result_events"), "2000");
    EXPECT_EQ(Query("SELECT count(*) FROM result_questions"), "6000");
}

}  // namespace
}  // namespace ardo
