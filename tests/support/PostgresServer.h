#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace ardo::test {

// A private PostgreSQL server for one test: a fresh cluster in a temporary folder, reached
// only through a Unix socket in that folder (no TCP port is opened), stopped and removed
// with the object. Debian's initdb and postgres do the work; as they refuse to run as root,
// a root test runs them as the "postgres" system user, who then owns the folder. The
// cluster is a copy of one that initdb made once for the build tree (initdb takes several
// times as long as the copy), and the server runs as a child of the test, so that its
// start and its stop are seen the moment they happen.
class PostgresServer {
public:
    // The folder of initdb and postgres, or "" when PostgreSQL is not installed.
    static std::string BinaryFolder();

    // Creates the cluster and starts the server; Error() is empty when it runs.
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool Start();
    bool Stop();

    // A libpq connection string for the server's own database.
    const std::string& ConnectionString() const { return m_connectionString; }
    // The one value a query gives, as text, or "error: " and the reason.
    std::string Query(const std::string& sql) const;

    // What went wrong, with the server's log; "" when all went well.
    const std::string& Error() const { return m_error; }

private:
    // Makes the cluster in the folder: a copy of the build tree's template, which the first
    // test to need it makes with initdb.
    bool CreateCluster();
    // Starts one of the PostgreSQL programs with its output added to the log, as the
    // system user when the test runs as root; 0 when it could not start.
    pid_t Spawn(const std::vector<std::string>& command, const std::string& log);
    // Runs one of the PostgreSQL programs to its end.
    bool Run(const std::vector<std::string>& command);
    // Records the failure with what the programs and the server wrote.
    bool Fail(const std::string& what);

    std::string m_binaries;
    ardo::testing::TempFolder m_temp;
    std::string m_folder = m_temp.Path();
    std::string m_connectionString;
    std::string m_error;
    pid_t m_server = 0;  // the server process (or runuser, which waits for it)
};

}  // namespace ardo::test
