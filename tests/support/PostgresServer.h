#pragma once

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace ardo::test {

// A private PostgreSQL server for one test: a fresh cluster in a temporary folder, reached
// only through a Unix socket in that folder (no TCP port is opened), stopped and removed
// with the object. Debian's initdb and pg_ctl do the work; as they refuse to run as root,
// a root test runs them as the "postgres" system user, who then owns the folder.
class PostgresServer {
public:
    // The folder of initdb and pg_ctl, or "" when PostgreSQL is not installed.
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
    // Runs one of the PostgreSQL programs with its output added to the folder's log.
    bool Run(const std::vector<std::string>& command);

    std::string m_binaries;
    ardo::testing::TempFolder m_temp;
    std::string m_folder = m_temp.Path();
    std::string m_connectionString;
    std::string m_error;
    bool m_running = false;
};

}  // namespace ardo::test
