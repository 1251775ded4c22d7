// libpq opened on first use: a library that is missing or is not libpq is refused with a
// message that names it, a server reached through such a library fails as an unreachable
// one does and the spool keeps every event for the next push, and the real library carries
// a whole push to a private server.

#include "results/PostgresLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/ResultServer.h"
#include "results/ResultSpool.h"
#include "results/ResultsFile.h"
#include "results/ServerUpload.h"
#include "tests/results/support/ServerTest.h"
#include "tests/support/TempFolder.h"

namespace ardo {
namespace {

using test::FinishedEvent;
using test::Uuid;

const SpoolDestination kServer{SpoolDestination::Kind::Server, ""};

void Spool(ResultSpool& spool, const ResultEvent& event) {
    std::string error;
    ASSERT_TRUE(spool.Keep({event.id, ResultsFile::Row(event), "", {kServer}}, error)) << error;
}

std::size_t Waiting(const ResultSpool& spool) {
    std::vector<std::string> problems;
    return spool.Events(problems).size();
}

TEST(PostgresLibraryTest, ALibraryThatIsMissingOrIsNotLibpqIsRefusedByName) {
    struct Case {
        const char* soname;
        const char* said;  // part of the message
    };
    const Case cases[] = {
        {"libardo-no-such-library.so.5", "Не удалось загрузить библиотеку клиента PostgreSQL"},
        // There, but without libpq's functions: the first one looked for is named.
        {"libc.so.6", "нет функции PQconnectdbParams"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname);
        const PostgresLibrary library(c.soname);
        EXPECT_FALSE(library.Loaded());
        EXPECT_NE(library.Error().find(c.soname), std::string::npos) << library.Error();
        EXPECT_NE(library.Error().find(c.said), std::string::npos) << library.Error();
        // Nothing half-resolved is left to call.
        EXPECT_EQ(library->PQexec, nullptr);
        EXPECT_EQ(library->PQfreemem, nullptr);
    }
}

TEST(PostgresLibraryTest, TheProgramsLibraryIsOpenedOnceWithEveryFunction) {
    const PostgresLibrary& library = PostgresLibrary::Shared();
    ASSERT_TRUE(library.Loaded()) << library.Error();
    EXPECT_EQ(&PostgresLibrary::Shared(), &library);
    EXPECT_EQ(library.Error(), "");
    EXPECT_NE(library->PQconnectdbParams, nullptr);
    EXPECT_NE(library->PQfreemem, nullptr);
}

TEST(PostgresLibraryTest, WithoutTheLibraryAPushFailsAndTheSpoolKeepsEverything) {
    testing::TempFolder folder;
    ResultSpool spool(folder.Path() + "/spool");
    Spool(spool, FinishedEvent(Uuid(1, 1)));
    Spool(spool, FinishedEvent(Uuid(1, 2)));

    const PostgresLibrary missing("libardo-no-such-library.so.5");
    ResultServer server("host=localhost dbname=results password=Secret-42", missing);
    EXPECT_FALSE(server.Connect());
    EXPECT_EQ(server.Error(), missing.Error());
    EXPECT_EQ(server.SchemaVersion(), -1);

    const ServerUpload::Report report = ServerUpload::Push(spool, server);
    EXPECT_FALSE(report.serverReached);
    EXPECT_EQ(report.sent, 0);
    EXPECT_EQ(report.left, 2);
    ASSERT_FALSE(report.problems.empty());
    EXPECT_NE(report.problems.back().find(missing.Error()), std::string::npos)
        << report.problems.back();
    EXPECT_EQ(Waiting(spool), 2u);
}

class PostgresLibraryServerTest : public test::ServerTest {};

TEST_F(PostgresLibraryServerTest, ALibraryOpenedByItsSonameCarriesAPushToTheServer) {
    const PostgresLibrary library(PostgresLibrary::kSoname);
    ASSERT_TRUE(library.Loaded()) << library.Error();
    ResultServer server(m_server->ConnectionString(), library);
    ASSERT_TRUE(server.CreateSchema()) << server.Error();
    testing::TempFolder folder;
    ResultSpool spool(folder.Path() + "/spool");
    Spool(spool, FinishedEvent(Uuid(2, 1)));
    Spool(spool, FinishedEvent(Uuid(2, 2)));

    const ServerUpload::Report report = ServerUpload::Push(spool, server);
    EXPECT_TRUE(report.serverReached);
    EXPECT_EQ(report.sent, 2);
    EXPECT_EQ(Waiting(spool), 0u);
    std::vector<ResultEvent> events;
    ASSERT_TRUE(server.ReadEvents(events)) << server.Error();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].questions.size(), 3u);
    EXPECT_EQ(Query("SELECT count(*) FROM result_questions"), "6");
}

}  // namespace
}  // namespace ardo
