// Pupils on accounts of their own write one class folder: a folder of their group with the
// setgid bit, as the install help sets it up. Each account's result reaches the journal and
// the results file, none waits in a spool, and the page file is each account's alone.

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/tool/support/ToolRun.h"

namespace ardo {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;

// Ids that no account or group of the machine has.
uid_t UnusedId(uid_t from) {
    for (uid_t id = from;; ++id) {
        if (::getpwuid(id) == nullptr && ::getgrgid(static_cast<gid_t>(id)) == nullptr) return id;
    }
}

// Runs ardo-tool as the account uid of the group gid, with the usual umask and a state
// folder of its own; returns its exit status.
int RunAs(uid_t uid, gid_t gid, const std::string& state, const std::vector<std::string>& args) {
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string home = "HOME=" + state;
        const std::string xdg = "XDG_STATE_HOME=" + state;
        ::putenv(const_cast<char*>(home.c_str()));
        ::putenv(const_cast<char*>(xdg.c_str()));
        ::unsetenv("XDG_RUNTIME_DIR");
        ::umask(022);
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
        testing::ExecTool(args);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::size_t Count(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

TEST(ClassFolderTest, TwoAccountsOfOneGroupBothReachTheJournalAndTheResultsFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as two other accounts";
    const uid_t first = UnusedId(61000);
    const uid_t second = UnusedId(first + 1);
    const gid_t group = static_cast<gid_t>(UnusedId(second + 1));

    TempFolder root;
    ::chmod(root.Path().c_str(), 0755);
    const std::string folder = root.File("class");
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);  // the group writes; files take its group
    const std::string test = folder + "/quiz.q";
    fs::copy_file(std::string(ARDO_FIXTURES) + "/assessment/quiz.q", test);
    ::chmod(test.c_str(), 0644);

    for (const uid_t account : {first, second}) {
        const std::string state = root.File("state-" + std::to_string(account));
        fs::create_directory(state);
        ASSERT_EQ(::chown(state.c_str(), account, group), 0);
        const std::string name = "pupil" + std::to_string(account);
        EXPECT_EQ(RunAs(account, group, state,
                        {"request",
                         "action=Ready&file=" + test + "&log=log.htm&name=" + name + "&1=1&Q1=1"}),
                  0);
        // Nothing waits for a later push: the spool was not needed.
        EXPECT_FALSE(fs::exists(state + "/ardo/spool") && !fs::is_empty(state + "/ardo/spool"))
            << name;
    }

    const std::string journal = ReadBytes(folder + "/log.htm");
    const std::string results = ReadBytes(folder + "/log.csv");
    for (const uid_t account : {first, second}) {
        const std::string name = "pupil" + std::to_string(account);
        EXPECT_EQ(Count(journal, "<b>" + name + "</b>"), 1u) << name;
        EXPECT_EQ(Count(results, name), 1u) << name;
    }
    for (const std::string file : {"/log.htm", "/log.csv"}) {
        struct stat info {};
        ASSERT_EQ(::stat((folder + file).c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, first) << file;
        EXPECT_EQ(info.st_gid, group) << file;
        EXPECT_EQ(info.st_mode & 0777, 0664u) << file;
    }
    // The first account's page, with its right answers, is its own; the second's went to
    // its private folder instead of over it.
    struct stat page {};
    ASSERT_EQ(::stat((test + ".htm").c_str(), &page), 0);
    EXPECT_EQ(page.st_uid, first);
    EXPECT_EQ(page.st_mode & 0777, 0600u);
}

// Where the folder's group may not write, a new record file stays the account's own.
TEST(ClassFolderTest, RecordFilesOfAPrivateFolderStayPrivate) {
    TempFolder root;
    const std::string folder = root.File("own");
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    const std::string test = folder + "/quiz.q";
    fs::copy_file(std::string(ARDO_FIXTURES) + "/assessment/quiz.q", test);
    const mode_t before = ::umask(022);
    const testing::ToolRun run = testing::RunTool(
        {"request", "action=Ready&file=" + test + "&log=log.htm&name=Ann&1=1&Q1=1"}, "",
        {"XDG_STATE_HOME=" + root.File("state")});
    ::umask(before);
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string file : {"/log.htm", "/log.csv"}) {
        struct stat info {};
        ASSERT_EQ(::stat((folder + file).c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0777, 0644u) << file;
    }
}

}  // namespace
}  // namespace ardo
