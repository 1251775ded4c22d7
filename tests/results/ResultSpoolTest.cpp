#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "results/EventStamp.h"
#include "results/ResultSpool.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace ardo {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
using Kind = SpoolDestination::Kind;

SpooledEvent Event(std::vector<SpoolDestination> destinations) {
    SpooledEvent event;
    event.id = NewEventId();
    event.row = "id;row\r\nwith \"odd\" bytes\n\x01\xff";
    event.journalRecord = "<table>\xC4\xC0\xD2\xC0</table><hr></body></html>";
    event.destinations = std::move(destinations);
    return event;
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    lstat(path.c_str(), &status);
    return status.st_mode & 0777;
}

TEST(ResultSpoolTest, KeepsEventsPrivatelyUntilEveryDestinationHasThem) {
    TempFolder state;
    ResultSpool spool(state.File("ardo/spool"));
    const SpooledEvent event = Event({{Kind::Journal, "/share/7a/log.htm"},
                                      {Kind::ResultsFile, "/share/7a/with\nline %41.csv"}});
    std::string error;
    ASSERT_TRUE(spool.Keep(event, error)) << error;
    EXPECT_EQ(ModeOf(state.File("ardo")), 0700u);
    EXPECT_EQ(ModeOf(spool.Folder()), 0700u);
    EXPECT_EQ(ModeOf(spool.PathOf(event.id)), 0600u);

    // The folder above, made here, is the user's alone too; one that was there before
    // keeps its rights.
    TempFolder shared;
    ASSERT_EQ(chmod(shared.Path().c_str(), 0755), 0);
    std::filesystem::create_directory(shared.File("state"));
    chmod(shared.File("state").c_str(), 0751);
    ASSERT_TRUE(
        ResultSpool(shared.File("state/ardo/spool")).Keep(Event({{Kind::Server, ""}}), error))
        << error;
    EXPECT_EQ(ModeOf(shared.File("state")), 0751u);
    ASSERT_TRUE(
        ResultSpool(shared.File("new/ardo/spool")).Keep(Event({{Kind::Server, ""}}), error));
    EXPECT_EQ(ModeOf(shared.File("new")), 0700u);
    EXPECT_EQ(ModeOf(shared.Path()), 0755u);

    // Kept again with another destination: one event, the destinations joined.
    ASSERT_TRUE(spool.Keep(Event({{Kind::Server, ""}}), error));
    SpooledEvent again = event;
    again.destinations = {{Kind::Server, ""}, {Kind::Journal, "/share/7a/log.htm"}};
    ASSERT_TRUE(spool.Keep(again, error)) << error;

    std::vector<std::string> problems;
    std::vector<SpooledEvent> events = spool.Events(problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(events.size(), 2u);
    const SpooledEvent& kept = events[0].id == event.id ? events[0] : events[1];
    EXPECT_EQ(kept.row, event.row);
    EXPECT_EQ(kept.journalRecord, event.journalRecord);
    EXPECT_EQ(kept.destinations,
              (std::vector<SpoolDestination>{
                  event.destinations[0], event.destinations[1], {Kind::Server, ""}}));

    // Struck off one by one; the file goes with the last.
    for (const SpoolDestination& destination : kept.destinations) {
        EXPECT_TRUE(testing::FileExists(spool.PathOf(event.id)));
        ASSERT_TRUE(spool.MarkDelivered(event.id, destination, error)) << error;
    }
    EXPECT_FALSE(testing::FileExists(spool.PathOf(event.id)));
    EXPECT_EQ(spool.Events(problems).size(), 1u);
}

TEST(ResultSpoolTest, LeavesAlienFilesAndRefusesLinks) {
    TempFolder state;
    ResultSpool spool(state.File("ardo/spool"));
    std::string error;
    ASSERT_TRUE(spool.Keep(Event({{Kind::Server, ""}}), error));
    // A damaged file is named and left alone; files not ending in .event are not looked at.
    const std::string damaged = spool.PathOf("11111111-2222-4333-8444-555555555555");
    WriteBytes(damaged, "ardo-spool 1\nid 11111111\n");
    WriteBytes(spool.Folder() + "/notes.txt", "mine");
    std::vector<std::string> problems;
    EXPECT_EQ(spool.Events(problems).size(), 1u);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(damaged), std::string::npos);
    EXPECT_EQ(ReadBytes(damaged), "ardo-spool 1\nid 11111111\n");

    // An event file that is a link is not read; a spool folder that is a link is not used.
    const SpooledEvent linked = Event({{Kind::Server, ""}});
    std::filesystem::create_symlink(damaged, spool.PathOf(linked.id));
    problems.clear();
    EXPECT_EQ(spool.Events(problems).size(), 1u);
    EXPECT_EQ(problems.size(), 2u);

    TempFolder other;
    std::filesystem::create_directory(other.File("ardo"));
    std::filesystem::create_directory_symlink(state.Path(), other.File("ardo/spool"));
    ResultSpool elsewhere(other.File("ardo/spool"));
    EXPECT_FALSE(elsewhere.Keep(Event({{Kind::Server, ""}}), error));
    EXPECT_NE(error.find("ссылка"), std::string::npos) << error;

    EXPECT_FALSE(spool.Keep(SpooledEvent{"../escape", "", "", {}}, error));
}

// A temporary file whose writer is gone (its lock free) goes a few seconds after it was
// made, without waiting the hour; one whose writer still holds its lock stays.
TEST(ResultSpoolTest, ALeftoverWithoutItsWritersLockGoesAtOnce) {
    TempFolder state;
    ResultSpool spool(state.File("ardo/spool"));
    std::string error;
    const SpooledEvent event = Event({{Kind::Server, ""}});
    ASSERT_TRUE(spool.Keep(event, error));
    const std::string dead = spool.Folder() + "/." + event.id + ".a1b2c3";
    const std::string writing = spool.Folder() + "/." + event.id + ".d4e5f6";
    const std::string fresh = spool.Folder() + "/." + event.id + ".g7h8i9";
    for (const std::string& file : {dead, writing, fresh}) WriteBytes(file, "ardo-spool 1\nid");
    const int writer = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    const auto aMinuteAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    for (const std::string& file : {dead, writing}) {
        std::filesystem::last_write_time(file, aMinuteAgo);
    }
    EXPECT_EQ(spool.ClearLeftovers(), 1);
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(writing));
    EXPECT_TRUE(std::filesystem::exists(fresh));  // its writer may not have locked it yet
    ::close(writer);
    std::filesystem::last_write_time(fresh, aMinuteAgo);
    EXPECT_EQ(spool.ClearLeftovers(), 2);
    std::vector<std::string> problems;
    EXPECT_EQ(spool.Events(problems).size(), 1u);
}

// A killed writer's temporary file goes once it is an hour old; a younger one may be a
// write in progress and stays, and so do events and files that are no temporary ones. A
// block length past the file, however large, reads as damage.
TEST(ResultSpoolTest, ClearsTheLeftoversOfKilledWriters) {
    TempFolder state;
    ResultSpool spool(state.File("ardo/spool"));
    std::string error;
    const SpooledEvent event = Event({{Kind::Server, ""}});
    ASSERT_TRUE(spool.Keep(event, error));
    const std::string old = spool.Folder() + "/." + event.id + ".a1b2c3";
    const std::string young = spool.Folder() + "/." + event.id + ".d4e5f6";
    WriteBytes(old, "ardo-spool 1\nid half");
    WriteBytes(young, "ardo-spool 1\nid half");
    const std::string notes = spool.Folder() + "/notes.txt";
    WriteBytes(notes, "mine");
    const auto twoHoursAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    for (const std::string& file : {old, notes, spool.PathOf(event.id)}) {
        std::filesystem::last_write_time(file, twoHoursAgo);
    }
    EXPECT_EQ(spool.ClearLeftovers(), 1);
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(young));
    EXPECT_TRUE(std::filesystem::exists(notes));
    std::vector<std::string> problems;
    EXPECT_EQ(spool.Events(problems).size(), 1u);

    const std::string huge = spool.PathOf("11111111-2222-4333-8444-555555555555");
    WriteBytes(huge,
               "ardo-spool 1\nid 11111111-2222-4333-8444-555555555555\nrow "
               "18446744073709551615\nx\n");
    problems.clear();
    EXPECT_EQ(spool.Events(problems).size(), 1u);
    EXPECT_EQ(problems.size(), 1u);
}

TEST(ResultSpoolTest, LivesInTheUsersStateFolder) {
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string restore = saved ? saved : "";
    setenv("XDG_STATE_HOME", "/var/lib/u/state", 1);
    EXPECT_EQ(ResultSpool::DefaultFolder(), "/var/lib/u/state/ardo/spool");
    setenv("XDG_STATE_HOME", "relative/ignored", 1);
    EXPECT_EQ(ResultSpool::DefaultFolder(),
              std::string(std::getenv("HOME")) + "/.local/state/ardo/spool");
    if (saved) {
        setenv("XDG_STATE_HOME", restore.c_str(), 1);
    } else {
        unsetenv("XDG_STATE_HOME");
    }
}

}  // namespace
}  // namespace ardo
