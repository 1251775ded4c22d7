#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "results/ResultServer.h"
#include "tests/results/support/ServerTest.h"

namespace ardo {
namespace {

using test::FinishedEvent;
using test::Uuid;

using ResultServerTest = test::ServerTest;

TEST_F(ResultServerTest, CreatingTheSchemaTwiceIsHarmless) {
    ResultServer client(m_server->ConnectionString());
    EXPECT_EQ(client.SchemaVersion(), 0);
    ASSERT_TRUE(client.CreateSchema()) << client.Error();
    ASSERT_EQ(client.Insert(FinishedEvent(Uuid(1, 1))), ResultServer::Outcome::Added);
    ASSERT_TRUE(client.CreateSchema()) << client.Error();
    EXPECT_EQ(client.SchemaVersion(), ResultServer::kSchemaVersion);
    EXPECT_EQ(Query("SELECT count(*) FROM schema_version"), "1");
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), "1");
}

TEST_F(ResultServerTest, EventsRoundTripAndARepeatedOneIsOneRow) {
    ResultServer client(m_server->ConnectionString());
    ASSERT_TRUE(client.CreateSchema()) << client.Error();
    ResultEvent finished = FinishedEvent(Uuid(1, 1));
    finished.percent = 200.0 / 3;  // kept to the last digit
    ResultEvent started = finished;
    started.id = Uuid(1, 2);
    started.kind = ResultEvent::Kind::Started;
    started.time = "2026-12-24T09:00:00+03:00";
    started.points = started.maxPoints = 0;
    started.percent = 0;
    started.mark.clear();
    started.questions.clear();
    // A file name that is not UTF-8 still reaches the server.
    started.testFile = "/srv/tests/\xE4\xF0\xEE\xE1\xE8.q";

    std::string empty;
    std::string stamp;
    ASSERT_TRUE(client.ChangeStamp(empty)) << client.Error();
    EXPECT_EQ(client.Insert(finished), ResultServer::Outcome::Added) << client.Error();
    EXPECT_EQ(client.Insert(started), ResultServer::Outcome::Added) << client.Error();
    ASSERT_TRUE(client.ChangeStamp(stamp));
    EXPECT_NE(stamp, empty);
    EXPECT_EQ(client.Insert(finished), ResultServer::Outcome::AlreadyThere);
    std::string same;
    ASSERT_TRUE(client.ChangeStamp(same));
    EXPECT_EQ(same, stamp);  // nothing new, nothing to read again
    ResultServer other(m_server->ConnectionString());
    EXPECT_EQ(other.Insert(finished), ResultServer::Outcome::AlreadyThere);
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), "2");
    EXPECT_EQ(Query("SELECT count(*) FROM result_questions"), "3");
    EXPECT_EQ(
        Query("SELECT points IS NULL AND mark IS NULL FROM result_events WHERE kind = 'started'"),
        "t");

    std::vector<ResultEvent> events;
    ASSERT_TRUE(client.ReadEvents(events)) << client.Error();
    ASSERT_EQ(events.size(), 2u);  // oldest first
    EXPECT_EQ(events[0].id, started.id);
    EXPECT_EQ(events[0].kind, ResultEvent::Kind::Started);
    EXPECT_EQ(events[0].testFile, "/srv/tests/\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.q");
    EXPECT_TRUE(events[0].questions.empty());
    const ResultEvent& back = events[1];
    EXPECT_EQ(back.id, finished.id);
    EXPECT_EQ(back.time, finished.time);
    EXPECT_EQ(back.kind, ResultEvent::Kind::Finished);
    EXPECT_EQ(back.testTitle, finished.testTitle);
    EXPECT_EQ(back.testFile, finished.testFile);
    EXPECT_EQ(back.name, finished.name);
    EXPECT_EQ(back.computer, finished.computer);
    EXPECT_EQ(back.points, 7);
    EXPECT_EQ(back.maxPoints, 10);
    EXPECT_EQ(back.percent, 200.0 / 3);
    EXPECT_EQ(back.mark, "Хорошо");
    EXPECT_EQ(back.awayCount, 1);
    EXPECT_EQ(back.awaySeconds, 12);
    ASSERT_EQ(back.questions.size(), 3u);  // in the order they were asked
    EXPECT_EQ(back.questions[0].number, 3);
    EXPECT_EQ(back.questions[0].answers, "1,3");
    EXPECT_EQ(back.questions[1].answers, "");
    EXPECT_EQ(back.questions[2].points, 5);
    EXPECT_EQ(back.questions[2].maxPoints, 7);
}

// A batch goes in whole in one transaction, at either schema version, however many of its
// events are there already or come twice in it (a results file may hold a row twice): the
// new ones with their questions, the rest recognised and left as they were.
TEST_F(ResultServerTest, ABatchWithEventsThereAlreadyGoesInWhole) {
    for (const int schema : {1, ResultServer::kSchemaVersion}) {
        SCOPED_TRACE(schema);
        ASSERT_EQ(Query("DROP TABLE IF EXISTS result_questions, result_events, schema_version"
                        " CASCADE; DROP FUNCTION IF EXISTS result_events_kind_code; SELECT 1"),
                  "1");
        ResultServer client(m_server->ConnectionString());
        ASSERT_TRUE(client.CreateSchema(schema)) << client.Error();
        const ResultEvent there = FinishedEvent(Uuid(3, 1));
        ASSERT_EQ(client.Insert(there), ResultServer::Outcome::Added) << client.Error();
        const ResultEvent twice = FinishedEvent(Uuid(3, 3));
        struct Case {
            std::vector<ResultEvent> batch;
            int added;
        };
        const Case cases[] = {
            {{FinishedEvent(Uuid(3, 2)), there}, 1},
            {{twice, twice}, 1},
            {{there, FinishedEvent(Uuid(3, 2)), twice}, 0},
            {{FinishedEvent(Uuid(3, 4)), FinishedEvent(Uuid(3, 5))}, 2},
        };
        for (const Case& test : cases) {
            int added = -1;
            ASSERT_TRUE(client.InsertBatch(test.batch, added)) << client.Error();
            EXPECT_EQ(added, test.added);
        }
        EXPECT_EQ(Query("SELECT count(*) FROM result_events"), "5");
        EXPECT_EQ(Query("SELECT count(*) || ' ' || count(DISTINCT (event_id, position))"
                        " FROM result_questions"),
                  "15 15");
    }
}

// A server that an older program set up at schema version 1 keeps taking results from
// this one (without what it has no columns for); init-server then brings it to version 2
// in place, its rows kept and filled in where they can be, and the views answer a
// school's questions.
TEST_F(ResultServerTest, AVersion1ServerTakesResultsAndMigratesWithItsRows) {
    ResultServer admin(m_server->ConnectionString());
    ASSERT_TRUE(admin.CreateSchema(1)) << admin.Error();
    ASSERT_EQ(admin.SchemaVersion(), 1);

    ResultEvent oldStart = FinishedEvent(Uuid(2, 1));
    oldStart.kind = ResultEvent::Kind::Started;
    oldStart.time = "2026-12-24T09:00:00+03:00";
    oldStart.questions.clear();
    ResultEvent oldFinish = FinishedEvent(Uuid(2, 2));
    oldFinish.attemptId = oldStart.id;  // a version 1 server has no column for it
    oldFinish.questions.push_back({4, 1, 1, "«семь»"});
    ResultServer pupil(m_server->ConnectionString());
    ASSERT_EQ(pupil.Insert(oldStart), ResultServer::Outcome::Added) << pupil.Error();
    ASSERT_EQ(pupil.Insert(oldFinish), ResultServer::Outcome::Added) << pupil.Error();
    ASSERT_EQ(pupil.Insert(oldFinish), ResultServer::Outcome::AlreadyThere) << pupil.Error();
    EXPECT_EQ(Query("SELECT string_agg(kind, ',' ORDER BY id) FROM result_events"),
              "начат,завершён");

    ASSERT_TRUE(admin.CreateSchema()) << admin.Error();
    EXPECT_EQ(admin.SchemaVersion(), 2);
    EXPECT_EQ(Query("SELECT count(*) || ' ' || max(version) FROM schema_version"), "1 2");
    EXPECT_EQ(Query("SELECT string_agg(kind, ',' ORDER BY id) FROM result_events"),
              "started,finished");
    EXPECT_EQ(Query("SELECT string_agg(coalesce(ticked::text, 'NULL'), ' ' ORDER BY position)"
                    " FROM result_questions"),
              "{1,3} {} {2} NULL");
    EXPECT_EQ(Query("SELECT count(*) FROM result_events WHERE attempt_id IS NOT NULL"), "0");

    // From the next connection on, each event keeps all it has.
    ResultServer pupilLater(m_server->ConnectionString());
    ResultEvent start = FinishedEvent(Uuid(2, 3));
    start.kind = ResultEvent::Kind::Started;
    start.name = "Борис";
    start.time = "2026-12-24T10:00:00+03:00";
    start.questions.clear();
    ResultEvent left = start;  // started, never finished
    left.id = Uuid(2, 4);
    left.name = "Вера";
    ResultEvent finish = FinishedEvent(Uuid(2, 5));
    finish.name = "Борис";
    finish.time = "2026-12-24T10:20:00+03:00";
    finish.attemptId = start.id;
    finish.markPlace = 2;
    ResultEvent regraded = oldFinish;
    regraded.id = Uuid(2, 6);
    regraded.replacesId = oldFinish.id;
    regraded.points = 10;
    regraded.percent = 100;
    regraded.mark = "Отлично";
    regraded.markPlace = 3;
    regraded.questions = {{3, 2, 2, "1,3"}, {1, 1, 1, "2"}, {2, 7, 7, "2"}};
    for (const ResultEvent* event : {&start, &left, &finish, &regraded}) {
        ASSERT_EQ(pupilLater.Insert(*event), ResultServer::Outcome::Added) << pupilLater.Error();
    }
    // An older program still sends the kind in words.
    EXPECT_EQ(Query("INSERT INTO result_events (id, event_time, local_time, kind, test_title,"
                    " test_file, name, computer) VALUES ('" +
                    Uuid(2, 7) +
                    "', now(), '2026-12-24T11:00:00+03:00', 'начат', 'Дроби, 5 класс',"
                    " '/srv/tests/fractions-5.q', 'Галина', 'class-4') RETURNING kind"),
              "started");

    // Who has started and not finished: a linked finish closes its start, and a start from
    // before the link is closed by the finish of its sitting that came after it.
    EXPECT_EQ(Query("SELECT string_agg(name, ',' ORDER BY name) FROM unfinished_attempts"),
              "Вера,Галина");
    // A class's marks per test: the latest of each result, its mark's place beside it.
    EXPECT_EQ(Query("SELECT string_agg(name || ' ' || mark || ' ' || coalesce(mark_place::text,"
                    " '-'), ', ' ORDER BY name) FROM class_marks"
                    " WHERE test_title = 'Дроби, 5 класс'"),
              "Борис Хорошо 2, Иванова Анна Отлично 3");
    // An item's difficulty over the latest results: question 1 was got by one of two.
    EXPECT_EQ(Query("SELECT asked || ' ' || full_marks || ' ' || facility FROM item_difficulty"
                    " WHERE number = 1"),
              "2 1 50.0");
    EXPECT_EQ(Query("SELECT kind_ru FROM result_events_ru WHERE id = '" + finish.id + "'"),
              "завершён");
    EXPECT_EQ(Query("SELECT ticked::text FROM result_questions WHERE event_id = '" + regraded.id +
                    "' AND position = 2"),
              "{2}");

    // Every table, column and view says what it holds.
    EXPECT_EQ(Query("SELECT count(*) FROM information_schema.columns c"
                    " WHERE c.table_schema = 'public' AND col_description(("
                    "quote_ident(c.table_name))::regclass, c.ordinal_position) IS NULL"
                    " AND c.table_name IN ('schema_version', 'result_events', 'result_questions')"),
              "0");
    EXPECT_EQ(Query("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                    " WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v')"
                    " AND obj_description(c.oid, 'pg_class') IS NULL"),
              "0");
    EXPECT_EQ(Query("SELECT count(*) FROM pg_indexes WHERE indexname IN"
                    " ('result_events_name', 'result_events_test_title')"),
              "2");

    std::vector<ResultEvent> events;
    ASSERT_TRUE(admin.ReadEvents(events)) << admin.Error();
    ASSERT_EQ(events.size(), 7u);
    const auto byId = [&events](const std::string& id) {
        return *std::find_if(events.begin(), events.end(),
                             [&id](const ResultEvent& e) { return e.id == id; });
    };
    EXPECT_EQ(byId(finish.id).attemptId, start.id);
    EXPECT_EQ(byId(finish.id).markPlace, 2);
    EXPECT_EQ(byId(regraded.id).replacesId, oldFinish.id);
    EXPECT_EQ(byId(oldFinish.id).attemptId, "");
    EXPECT_EQ(byId(Uuid(2, 7)).kind, ResultEvent::Kind::Started);
    EXPECT_EQ(byId(finish.id).kind, ResultEvent::Kind::Finished);
}

TEST_F(ResultServerTest, ProblemsAreReportedPlainly) {
    // No tables yet: the message says what to run.
    ResultServer client(m_server->ConnectionString() + " password=Secret-42");
    EXPECT_EQ(client.Insert(FinishedEvent(Uuid(1, 1))), ResultServer::Outcome::Failed);
    EXPECT_NE(client.Error().find("init-server"), std::string::npos) << client.Error();
    std::vector<ResultEvent> events;
    EXPECT_FALSE(client.ReadEvents(events));
    EXPECT_NE(client.Error().find("init-server"), std::string::npos) << client.Error();

    // A damaged record is refused and nothing of it is kept.
    ASSERT_TRUE(client.CreateSchema()) << client.Error();
    ResultEvent damaged = FinishedEvent("not-a-uuid");
    EXPECT_EQ(client.Insert(damaged), ResultServer::Outcome::Failed);
    EXPECT_NE(client.Error().find("не принял"), std::string::npos) << client.Error();
    EXPECT_EQ(client.Insert(FinishedEvent(Uuid(1, 2))), ResultServer::Outcome::Added)
        << client.Error();

    // A server that is gone: the client says so, and comes back with it.
    ASSERT_TRUE(m_server->Stop());
    EXPECT_EQ(client.Insert(FinishedEvent(Uuid(1, 3))), ResultServer::Outcome::Failed);
    EXPECT_NE(client.Error().find("недоступен"), std::string::npos) << client.Error();
    EXPECT_EQ(client.Error().find("Secret-42"), std::string::npos) << client.Error();
    EXPECT_FALSE(client.CreateSchema());
    EXPECT_NE(client.Error().find("недоступен"), std::string::npos) << client.Error();
    ASSERT_TRUE(m_server->Start()) << m_server->Error();
    EXPECT_EQ(client.Insert(FinishedEvent(Uuid(1, 3))), ResultServer::Outcome::Added)
        << client.Error();
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), "2");
}

TEST_F(ResultServerTest, ASchemaNewerThanTheProgramIsLeftAlone) {
    ResultServer client(m_server->ConnectionString());
    ASSERT_TRUE(client.CreateSchema()) << client.Error();
    Query("UPDATE schema_version SET version = 99 RETURNING version");
    EXPECT_FALSE(client.CreateSchema());
    EXPECT_NE(client.Error().find("99"), std::string::npos) << client.Error();
}

// The rights the help advises for the pupils' computers: inserting, nothing else.
TEST_F(ResultServerTest, AnInsertOnlyRoleHandsInResults) {
    ASSERT_TRUE(ResultServer(m_server->ConnectionString()).CreateSchema());
    ASSERT_EQ(Query("CREATE ROLE pupil LOGIN;"
                    "GRANT INSERT ON result_events, result_questions TO pupil; SELECT 1"),
              "1");
    const std::string asPupil = m_server->ConnectionString() + " user=pupil";
    ResultServer pupil(asPupil);
    EXPECT_EQ(pupil.Insert(FinishedEvent(Uuid(1, 1))), ResultServer::Outcome::Added)
        << pupil.Error();
    EXPECT_EQ(pupil.Insert(FinishedEvent(Uuid(1, 1))), ResultServer::Outcome::AlreadyThere)
        << pupil.Error();
    std::vector<ResultEvent> events;
    EXPECT_FALSE(pupil.ReadEvents(events));  // the results are the teacher's to read
    EXPECT_EQ(Query("SELECT count(*) FROM result_events"), "1");
}

// A server that takes the connection and never answers (a host half gone, a firewall that
// swallows packets) does not hold the caller for good: the connect timeout ends it.
TEST(ResultServerTimeout, AServerThatNeverAnswersIsGivenUp) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);  // the kernel accepts; nobody ever speaks
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    // The string's own connect_timeout (libpq's least), which a user may set as well,
    // shortens the wait from the program's default.
    ResultServer client("host=127.0.0.1 port=" + std::to_string(ntohs(address.sin_port)) +
                        " dbname=ardo user=ardo sslmode=disable connect_timeout=2");
    EXPECT_EQ(client.Insert(test::FinishedEvent(Uuid(1, 1))), ResultServer::Outcome::Failed);
    EXPECT_NE(client.Error().find("недоступен"), std::string::npos) << client.Error();
    close(listener);
}

TEST(RedactConnectionString, ShowsEverythingButThePassword) {
    struct Case {
        const char* given;
        const char* shown;
    };
    const Case cases[] = {
        {"host=db.school port=5433 dbname=results user=teacher password=s3cret",
         "user=teacher password=*** dbname=results host=db.school port=5433"},
        {"postgresql://teacher:s3cret@db.school/results",
         "user=teacher password=*** dbname=results host=db.school"},
        {"host=db.school", "host=db.school"},
        // A string libpq cannot read is not echoed: it may hold a password.
        {"host=db.school password='s3cret", "(строка подключения не разобрана)"},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(RedactConnectionString(item.given), item.shown) << item.given;
    }
}

}  // namespace
}  // namespace ardo
