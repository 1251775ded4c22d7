// ardo-tool results init-server, the server part of push and of a request, against a
// private PostgreSQL server: the tables made once however often it runs, what the spool
// keeps for the server handed over exactly once, a server out of reach or not set said
// plainly, and the connection string's password shown nowhere.

#include <gtest/gtest.h>

#include "assessment/Journal.h"
#include "documents/TestSource.h"
#include "tests/support/ScoreQuery.h"

#include "results/ResultServer.h"
#include "results/ResultSpool.h"
#include "results/ResultsFile.h"
#include "tests/results/support/ServerTest.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/tool/support/ToolRun.h"

namespace ardo {
namespace {

using testing::RunTool;
using testing::ToolRun;

class ServerCommandsTest : public test::ServerTest {
protected:
    void SetUp() override {
        test::ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SetServer(m_server->ConnectionString() + " password=Secret-42");
    }

    void SetServer(const std::string& connection) {
        m_folder.Write("config/ardo/ardo.conf", "[results]\nserver = " + connection + "\n");
    }

    ToolRun Tool(const std::vector<std::string>& arguments) {
        return RunTool(arguments, "",
                       {"XDG_CONFIG_HOME=" + m_folder.File("config"),
                        "ARDO_SYSTEM_CONFIG=" + m_folder.File("none.conf"),
                        "XDG_STATE_HOME=" + m_folder.File("state")});
    }

    void Spool(const std::string& id) {
        ResultEvent event = test::FinishedEvent(id);
        ResultSpool spool(m_folder.File("state/ardo/spool"));
        std::string error;
        ASSERT_TRUE(spool.Keep(
            {id, ResultsFile::Row(event), "", {{SpoolDestination::Kind::Server, ""}}}, error))
            << error;
    }

    testing::TempFolder m_folder;
};

TEST_F(ServerCommandsTest, InitServerMakesTheTablesOnce) {
    ToolRun run = Tool({"results", "init-server"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Таблицы результатов созданы"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("password=***"), std::string::npos) << run.out;
    run = Tool({"results", "init-server"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("уже есть"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Secret-42"), std::string::npos);
    EXPECT_EQ(Query("SELECT count(*) FROM schema_version"), "1");

    EXPECT_EQ(Tool({"results", "init-server", "extra"}).status, 2);
    SetServer("");
    run = Tool({"results", "init-server"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Сервер результатов не задан"), std::string::npos) << run.err;
}

// A server an older program set up at schema version 1 is brought up to date in place by
// init-server, which says so; what was pushed to it before stays.
TEST_F(ServerCommandsTest, InitServerUpgradesAVersion1ServerAndSaysSo) {
    ASSERT_TRUE(ResultServer(m_server->ConnectionString()).CreateSchema(1));
    Spool(test::Uuid(3, 1));
    ASSERT_EQ(Tool({"results", "push"}).status, 0);
    const ToolRun run = Tool({"results", "init-server"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("обновлены с версии схемы 1, записи сохранены, версия схемы 2."),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Query("SELECT version FROM schema_version"), "2");
    EXPECT_EQ(Query("SELECT kind FROM result_events"), "finished");
}

TEST_F(ServerCommandsTest, PushHandsTheSpoolOverExactlyOnce) {
    ASSERT_EQ(Tool({"results", "init-server"}).status, 0);
    Spool(test::Uuid(1, 1));
    Spool(test::Uuid(1, 2));

    ASSERT_TRUE(m_server->Stop());
    ToolRun run = Tool({"results", "push"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("недоступен"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Secret-42"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("ждут отправки: 2"), std::string::npos) << run.out;

    ASSERT_TRUE(m_server->Start()) << m_server->Error();
    run = Tool({"results", "push"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("отправлено: 2"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("осталось в хранилище: 0"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
    run = Tool({"results", "push"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), "2");
    EXPECT_EQ(Query("SELECT count(*) FROM result_questions"), "6");

    // Results kept for a server that the settings no longer name stay, and it is said.
    Spool(test::Uuid(1, 3));
    SetServer("");
    run = Tool({"results", "push"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("не задан"), std::string::npos) << run.err;
}

// A request that records a result, run with a server in the settings, hands it over at once,
// as the program does.
TEST_F(ServerCommandsTest, ARequestHandsItsResultOver) {
    ASSERT_EQ(Tool({"results", "init-server"}).status, 0);
    const std::string test = m_folder.Write(
        "tests/sum.q", std::string("<html><title>Sum</title><body><log file=\"log.htm\">"
                                   "<division><question>2+2?<answer score=\"1\">4"
                                   "<answer score=\"0\">5</division></body></html>"));
    ToolRun run =
        Tool({"request", "action=StartTest&file=" + testing::PercentEncode(test) + "&name=Pupil"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Query("SELECT name || ' ' || kind FROM result_events"), "Pupil started");

    // With the server away the request still succeeds; the result waits and is named.
    ASSERT_TRUE(m_server->Stop());
    run =
        Tool({"request", "action=StartTest&file=" + testing::PercentEncode(test) + "&name=Pupil"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("недоступен"), std::string::npos) << run.err;
    ASSERT_TRUE(m_server->Start());
    EXPECT_EQ(Tool({"results", "push"}).status, 0);
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), "2");
}

// A test without a LOG writes no journal and no results file, yet with a server set each
// of its events reaches the server.
TEST_F(ServerCommandsTest, ATestWithoutALogStillSendsEveryEventToTheServer) {
    ASSERT_EQ(Tool({"results", "init-server"}).status, 0);
    const std::string test = m_folder.Write(
        "tests/nolog.q", std::string("<html><title>Sum</title><body>"
                                     "<division><question>2+2?<answer score=\"1\">4"
                                     "<answer score=\"0\">5</division></body></html>"));
    const std::string file = testing::PercentEncode(test);
    ToolRun run = Tool({"request", "action=StartTest&file=" + file + "&name=Pupil"});
    EXPECT_EQ(run.status, 0) << run.err;
    run = Tool({"request", "action=Ready&file=" + file + "&name=Pupil&1=1&Q1=1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Query("SELECT string_agg(name || ' ' || kind || ' ' || coalesce(points::text, '-'),"
                    " ', ' ORDER BY kind DESC) FROM result_events"),
              "Pupil started -, Pupil finished 1");
    EXPECT_EQ(Query("SELECT ticked::text FROM result_questions"), "{1}");
    EXPECT_FALSE(testing::FileExists(m_folder.File("tests/nolog.csv")));
}

// Results written before a server was set up reach it: a results file's and a journal's
// events, each once by its id however often they are pushed; a record the server refuses
// is named and the rest go.
TEST_F(ServerCommandsTest, PushOfFilesSendsEachEventOnceByItsId) {
    ASSERT_EQ(Tool({"results", "init-server"}).status, 0);
    ResultEvent start = test::FinishedEvent(test::Uuid(4, 1));
    start.kind = ResultEvent::Kind::Started;
    start.questions.clear();
    ResultEvent finish = test::FinishedEvent(test::Uuid(4, 2));
    finish.attemptId = start.id;
    ResultEvent refused = test::FinishedEvent(test::Uuid(4, 3));
    refused.time = "вчера";
    const std::string results =
        m_folder.Write("tests/log.csv", ResultsFile::FileHead() + ResultsFile::Row(start) +
                                            ResultsFile::Row(finish) + ResultsFile::Row(refused));
    // A journal with two records of one pupil.
    const std::string test = m_folder.Write(
        "tests/sum.q", std::string("<html><title>Sum</title><body><log file=\"log.htm\">"
                                   "<division><question>2+2?<answer score=\"1\">4"
                                   "<answer score=\"0\">5</division></body></html>"));
    TestSource source;
    ASSERT_TRUE(source.Open(test));
    std::string written(Journal::Skeleton());
    for (const char* answer : {"1", "2"}) {
        written.resize(written.size() - 14);  // the closing tags give way to the record
        written += Journal::JournalRecord(
            source, testing::ScoreQuery(
                        source, std::string("file=x&log=log.htm&name=Ann&1=1&Q1=") + answer));
    }
    const std::string journal = m_folder.Write("tests/log.htm", written);

    ToolRun run = Tool({"results", "push", results, journal});
    EXPECT_EQ(run.status, 1) << run.err;  // the refused record
    EXPECT_NE(run.out.find(results + ": событий 3, отправлено на сервер: 2, уже были там: 0, "
                                     "не отправлено: 1"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find(refused.id), std::string::npos) << run.err;
    EXPECT_EQ(Query("SELECT attempt_id FROM result_events WHERE id = '" + finish.id + "'"),
              start.id);
    EXPECT_EQ(Query("SELECT string_agg(points::text, ',' ORDER BY points) FROM result_events"
                    " WHERE name = 'Ann'"),
              "0,1");

    run = Tool({"results", "push", results, journal});
    EXPECT_NE(run.out.find(results + ": событий 3, отправлено на сервер: 0, уже были там: 2"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(journal + ": событий 2, отправлено на сервер: 0, уже были там: 2\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), "4");

    const ToolRun missing = Tool({"results", "push", m_folder.File("none.csv")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("не открывается"), std::string::npos) << missing.err;
}

// A regrade written with a server set: the new result joins the results file and reaches
// the server, naming the one it replaces; the old one stays in both.
TEST_F(ServerCommandsTest, ARegradeWrittenReachesTheServer) {
    ASSERT_EQ(Tool({"results", "init-server"}).status, 0);
    // The test as corrected: the second answer, once worth nothing, now gives the point.
    const std::string test = m_folder.Write(
        "tests/sum.q", std::string("<html><title>Sum</title><body><division><question>2+2?"
                                   "<answer score=\"1\">4<answer score=\"1\">5</division>"
                                   "</body></html>"));
    ResultEvent recorded = test::FinishedEvent(test::Uuid(5, 1));
    recorded.testTitle = "Sum";
    recorded.testFile = "/elsewhere/sum.q";
    recorded.points = 0;
    recorded.maxPoints = 1;
    recorded.percent = 0;
    recorded.mark.clear();
    recorded.questions = {{1, 0, 1, "2"}};
    const std::string results =
        m_folder.Write("tests/log.csv", ResultsFile::FileHead() + ResultsFile::Row(recorded));
    ASSERT_EQ(Tool({"results", "push", results}).status, 0);

    const ToolRun run = Tool({"results", "regrade", "--write", test, results});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("записано новых результатов: 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("На сервер результатов отправлено: 1"), std::string::npos) << run.out;
    EXPECT_EQ(Query("SELECT string_agg(coalesce(replaces_id::text, '-') || ' ' || points, ', '"
                    " ORDER BY replaces_id NULLS FIRST) FROM result_events"),
              "- 0, " + recorded.id + " 1");
    EXPECT_EQ(Query("SELECT name || ' ' || points FROM class_marks"), "Иванова Анна 1");
}

}  // namespace
}  // namespace ardo
