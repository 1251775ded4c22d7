#include "assessment/DebugTrace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "assessment/ActionDispatcher.h"
#include "documents/RequestProtocol.h"
#include "platform/FilePaths.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TestFiles.h"

namespace ardo {
namespace {

namespace fs = std::filesystem;
using testing::CopyFixture;
using testing::FileExists;
using testing::PercentEncode;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        Set(value);
    }
    ~ScopedVariable() { Set(m_old); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(m_name, value->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    const char* m_name;
    std::optional<std::string> m_old;
};

unsigned Permissions(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class DebugTraceTest : public ::testing::Test {
protected:
    TempFolder m_scratch;
    ScopedVariable m_trace{"ARDO_DEBUG_TRACE", std::nullopt};
    ScopedVariable m_state{"XDG_STATE_HOME", m_scratch.File("state")};
    ScopedVariable m_home{"HOME", m_scratch.File("home")};
    ScopedVariable m_runtime{"XDG_RUNTIME_DIR", m_scratch.File("run")};
    // The shared temporary folder, a private one here, so that a link can be planted in it.
    bool m_temporaryMade = fs::create_directories(m_scratch.File("tmp"));
    ScopedVariable m_temporary{"TMPDIR", m_scratch.File("tmp")};
};

TEST_F(DebugTraceTest, TheTraceGoesToTheUsersOwnFolderForThisUserAlone) {
    const std::string expected = m_scratch.File("state/ardo/DebugInfo.txt");
    EXPECT_EQ(DebugTracePath(), expected);
    EXPECT_EQ(Permissions(m_scratch.File("state")), 0700u);
    EXPECT_EQ(Permissions(m_scratch.File("state/ardo")), 0700u);
    DebugTrace(DebugTracePath(), "%s %d\n", "entry", 1);
    DebugTrace(DebugTracePath(), "%s %d\n", "entry", 2);
    EXPECT_EQ(ReadBytes(expected), "entry 1\nentry 2\n");
    EXPECT_EQ(Permissions(expected), 0600u);

    {
        ScopedVariable noState("XDG_STATE_HOME", "relative/state");  // not absolute: ignored
        EXPECT_EQ(DebugTracePath(), m_scratch.File("home/.local/state/ardo/DebugInfo.txt"));
        ScopedVariable noHome("HOME", std::nullopt);
        EXPECT_EQ(DebugTracePath(), m_scratch.File("run/ardo/DebugInfo.txt"));
        ScopedVariable noRuntime("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(DebugTracePath(), "");
        DebugTrace(DebugTracePath(), "lost\n");
    }

    // The setting still names the file.
    ScopedVariable setting("ARDO_DEBUG_TRACE", m_scratch.File("chosen.txt"));
    EXPECT_EQ(DebugTracePath(), m_scratch.File("chosen.txt"));
}

TEST_F(DebugTraceTest, PlantedLinksGetNoTrace) {
    TempFolder outside;
    const std::string victim = outside.File("victim.txt");
    WriteBytes(victim, "keep me");
    fs::create_symlink(victim, m_scratch.File("tmp/DebugInfo.txt"));  // the old shared place

    // A question list traces; nothing reaches the file behind the link in the shared folder.
    const std::string test = CopyFixture(m_scratch, "assessment/quiz.q");
    testing::RecordingHost host;
    ActionDispatcher dispatcher(host, "/opt/ardo/ardo");
    bool cancel = false;
    dispatcher.BeforeNavigate2(
        std::string(kSentinelUrl) + "?action=GetList&type=1&file=" + PercentEncode(test), cancel);
    EXPECT_NE(ReadBytes(m_scratch.File("state/ardo/DebugInfo.txt")).find(test), std::string::npos);

    // A link at the trace file's own place, and the folder itself replaced by a link.
    fs::remove(m_scratch.File("state/ardo/DebugInfo.txt"));
    fs::create_symlink(victim, m_scratch.File("state/ardo/DebugInfo.txt"));
    DebugTrace(DebugTracePath(), "entry\n");
    fs::remove_all(m_scratch.File("state/ardo"));
    fs::create_symlink(outside.Path(), m_scratch.File("state/ardo"));
    EXPECT_EQ(DebugTracePath(), "");
    EXPECT_EQ(UserStateFolder(), "");

    EXPECT_EQ(ReadBytes(victim), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.Path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace ardo
