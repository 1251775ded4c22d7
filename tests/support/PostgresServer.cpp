#include "tests/support/PostgresServer.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/support/TestFiles.h"

extern char** environ;

namespace ardo::test {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemUser = "postgres";
constexpr const char* kRunUser = "/usr/sbin/runuser";
// How often a start or a stop is looked at: the server is up in some tens of milliseconds.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
constexpr auto kServerTimeout = std::chrono::seconds(60);

// What initdb is asked for; part of the template's name, so that a change makes a new one.
const std::vector<std::string> kInitdbOptions = {
    "-U", "ardo", "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync", "--wal-segsize=1"};

// The template for this installation of PostgreSQL and these options: another version (an
// upgrade, say) has a template of its own.
std::string TemplateFolder(const std::string& binaries) {
    const std::string initdb = binaries + "/initdb";
    std::error_code error;
    std::string key = initdb + ' ' + std::to_string(fs::file_size(initdb, error)) + ' ' +
                      std::to_string(fs::last_write_time(initdb, error).time_since_epoch().count());
    for (const std::string& option : kInitdbOptions) key += ' ' + option;
    return std::string(ARDO_TEST_CACHE) + "/postgres-" +
           std::to_string(std::hash<std::string>{}(key));
}

// Copies the tree with its permissions (the server insists on a private data folder),
// giving every file to the owner.
bool CopyTree(const fs::path& from, const fs::path& to, const passwd* owner) {
    std::error_code error;
    const auto give = [&](const fs::path& path) {
        return owner == nullptr || lchown(path.c_str(), owner->pw_uid, owner->pw_gid) == 0;
    };
    if (!fs::create_directory(to, from, error) || !give(to)) return false;
    for (auto entry = fs::recursive_directory_iterator(from, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const fs::path target = to / fs::relative(entry->path(), from);
        const bool copied = entry->is_directory()
                                ? fs::create_directory(target, entry->path(), error)
                                : fs::copy_file(entry->path(), target, error);
        if (!copied || !give(target)) return false;
    }
    return !error;
}

// The server's process id, from the first line of the file it keeps in its data folder.
pid_t ServerProcess(const std::string& data) {
    return static_cast<pid_t>(
        std::atol(ardo::testing::ReadBytes(data + "/postmaster.pid").c_str()));
}

// Whether the child has ended, taking its exit when it has.
bool HasEnded(pid_t child) {
    int status = 0;
    return waitpid(child, &status, WNOHANG) == child;
}

}  // namespace

std::string PostgresServer::BinaryFolder() {
    // The newest installed major version, as Debian lays them out.
    int newest = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > newest && fs::exists(entry.path() / "bin" / "initdb") &&
            fs::exists(entry.path() / "bin" / "postgres")) {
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
    if (CreateCluster()) Start();
}

PostgresServer::~PostgresServer() {
    Stop();
}

bool PostgresServer::CreateCluster() {
    const std::string data = m_folder + "/data";
    const passwd* owner = geteuid() == 0 ? getpwnam(kSystemUser) : nullptr;
    const std::string cached = TemplateFolder(m_binaries);
    std::error_code error;
    if (fs::is_directory(cached, error)) {
        if (CopyTree(cached, data, owner)) return true;
        fs::remove_all(data, error);
    }
    std::vector<std::string> initdb = {m_binaries + "/initdb", "-D", data};
    initdb.insert(initdb.end(), kInitdbOptions.begin(), kInitdbOptions.end());
    if (!Run(initdb)) return false;
    // Kept for the tests to come, made whole under another name first: tests running at
    // once may each make one, and the first to finish gives it its name.
    const std::string draft = cached + ".draft-" + std::to_string(getpid());
    fs::create_directories(ARDO_TEST_CACHE, error);
    if (CopyTree(data, draft, nullptr)) fs::rename(draft, cached, error);
    fs::remove_all(draft, error);
    return true;
}

bool PostgresServer::Start() {
    if (m_server != 0) return true;
    m_server = Spawn({m_binaries + "/postgres", "-D", m_folder + "/data", "-k", m_folder, "-c",
                      "listen_addresses=", "-p", "5432", "-c", "fsync=off"},
                     m_folder + "/server.log");
    if (m_server == 0) return Fail("the server did not start");
    const auto deadline = std::chrono::steady_clock::now() + kServerTimeout;
    while (PQping(m_connectionString.c_str()) != PQPING_OK) {
        if (HasEnded(m_server)) {
            m_server = 0;
            return Fail("the server stopped while starting");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            Stop();
            return Fail("the server did not accept connections in time");
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

bool PostgresServer::Stop() {
    if (m_server == 0) return true;
    // A fast shutdown, as pg_ctl's default: sessions are ended, the data is written out.
    const pid_t server = ServerProcess(m_folder + "/data");
    kill(server > 0 ? server : m_server, SIGINT);
    const auto deadline = std::chrono::steady_clock::now() + kServerTimeout;
    while (!HasEnded(m_server)) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Not left running behind the test: ended at once, and the test told.
            kill(server > 0 ? server : m_server, SIGKILL);
            kill(m_server, SIGKILL);
            waitpid(m_server, nullptr, 0);
            m_server = 0;
            return Fail("the server did not stop in time");
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    m_server = 0;
    return true;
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

pid_t PostgresServer::Spawn(const std::vector<std::string>& command, const std::string& log) {
    std::vector<std::string> words;
    if (geteuid() == 0) words = {kRunUser, "-u", kSystemUser, "--"};
    words.insert(words.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : 0;
}

bool PostgresServer::Run(const std::vector<std::string>& command) {
    const pid_t child = Spawn(command, m_folder + "/commands.log");
    int status = 0;
    if (child == 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return Fail("\"" + command.front() + "\" failed");
    }
    return true;
}

bool PostgresServer::Fail(const std::string& what) {
    m_error = what + ":\n" + ardo::testing::ReadBytes(m_folder + "/commands.log") +
              ardo::testing::ReadBytes(m_folder + "/server.log");
    return false;
}

}  // namespace ardo::test
