#include "tests/support/PostgresServer.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/TestFiles.h"

extern char** environ;

namespace ardo::test {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemUser = "postgres";
constexpr const char* kRunUser = "/usr/sbin/runuser";

}  // namespace

std::string PostgresServer::BinaryFolder() {
    // The newest installed major version, as Debian lays them out.
    int newest = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > newest && fs::exists(entry.path() / "bin" / "initdb") &&
            fs::exists(entry.path() / "bin" / "pg_ctl")) {
            newest = version;
        }
    }
    return newest == 0 ? std::string() : "/usr/lib/postgresql/" + std::to_string(newest) + "/bin";
}

PostgresServer::PostgresServer() : m_binaries(BinaryFolder()) {
    if (m_binaries.empty()) {
        m_error = "PostgreSQL is not installed";
        return;
    }
    if (geteuid() == 0) {
        const passwd* user = getpwnam(kSystemUser);
        if (user == nullptr || chown(m_folder.c_str(), user->pw_uid, user->pw_gid) != 0) {
            m_error = "running as root needs the postgres system user to own the cluster";
            return;
        }
    }
    m_connectionString = "host=" + m_folder + " port=5432 user=ardo dbname=postgres";
    if (Run({m_binaries + "/initdb", "-D", m_folder + "/data", "-U", "ardo", "-A", "trust", "-E",
             "UTF8", "--locale=C", "--no-sync"})) {
        Start();
    }
}

PostgresServer::~PostgresServer() {
    Stop();
}

bool PostgresServer::Start() {
    if (m_running) return true;
    m_running = Run({m_binaries + "/pg_ctl", "-D", m_folder + "/data", "-l",
                     m_folder + "/server.log", "-w", "-t", "60", "-o",
                     "-k " + m_folder + " -c listen_addresses= -p 5432 -c fsync=off", "start"});
    return m_running;
}

bool PostgresServer::Stop() {
    if (!m_running) return true;
    m_running = !Run(
        {m_binaries + "/pg_ctl", "-D", m_folder + "/data", "-m", "fast", "-w", "-t", "60", "stop"});
    return !m_running;
}

std::string PostgresServer::Query(const std::string& sql) const {
    PGconn* connection = PQconnectdb(m_connectionString.c_str());
    PGresult* result = PQexec(connection, sql.c_str());
    std::string value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1
                            ? PQgetvalue(result, 0, 0)
                            : "error: " + std::string(PQerrorMessage(connection));
    PQclear(result);
    PQfinish(connection);
    return value;
}

bool PostgresServer::Run(const std::vector<std::string>& command) {
    std::vector<std::string> words;
    if (geteuid() == 0) words = {kRunUser, "-u", kSystemUser, "--"};
    words.insert(words.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const std::string log = m_folder + "/commands.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        m_error = "\"" + command.front() + "\" failed:\n" + ardo::testing::ReadBytes(log) +
                  ardo::testing::ReadBytes(m_folder + "/server.log");
        return false;
    }
    return true;
}

}  // namespace ardo::test
