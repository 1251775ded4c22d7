#include "catalogue/UserTestFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/TestFiles.h"

namespace ardo {
namespace {

namespace fs = std::filesystem;

class UserTestFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Write(m_root / "samples/physics.q", "physics");
        Write(m_root / "samples/images/button.png", "png");
    }

    static void Write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& path) { return testing::ReadBytes(path.string()); }

    UserTestFolder Folder() const {
        return UserTestFolder((m_root / "home/Тесты Ardo").string(),
                              (m_root / "state/ardo/samples-copied").string());
    }

    testing::TempFolder m_folder;
    fs::path m_root = m_folder.Path();
};

TEST_F(UserTestFolderTest, FirstStartCopiesTheSamplesOnce) {
    const UserTestFolder folder = Folder();
    std::ostringstream errors;
    bool copiedNow = false;
    ASSERT_TRUE(folder.Prepare((m_root / "samples").string(), errors, &copiedNow));
    EXPECT_EQ(errors.str(), "");
    EXPECT_TRUE(copiedNow);  // the program says where they went
    const fs::path own = folder.Path();
    EXPECT_EQ(Read(own / "physics.q"), "physics");
    EXPECT_EQ(Read(own / "images/button.png"), "png");
    EXPECT_TRUE(fs::exists(folder.MarkerPath()));
    EXPECT_FALSE(fs::exists(own / "physics.q.part"));

    // The user deletes one sample and changes another; an upgrade brings a new one. A later
    // start brings none of it back or over.
    fs::remove(own / "images/button.png");
    Write(own / "physics.q", "the teacher's version");
    Write(m_root / "samples/chemistry.q", "new in the upgrade");
    ASSERT_TRUE(folder.Prepare((m_root / "samples").string(), errors, &copiedNow));
    EXPECT_FALSE(copiedNow);
    EXPECT_EQ(Read(own / "physics.q"), "the teacher's version");
    EXPECT_FALSE(fs::exists(own / "images/button.png"));
    EXPECT_FALSE(fs::exists(own / "chemistry.q"));
}

TEST_F(UserTestFolderTest, AFileOfTheUsersIsNeverReplaced) {
    // A folder of that name already holds the user's own file of a sample's name.
    const UserTestFolder folder = Folder();
    Write(fs::path(folder.Path()) / "physics.q", "mine");
    std::ostringstream errors;
    ASSERT_TRUE(folder.Prepare((m_root / "samples").string(), errors));
    EXPECT_EQ(Read(fs::path(folder.Path()) / "physics.q"), "mine");
    EXPECT_EQ(Read(fs::path(folder.Path()) / "images/button.png"), "png");
}

TEST_F(UserTestFolderTest, ACopyThatFailsIsTakenUpAgainLater) {
    const UserTestFolder folder = Folder();
    std::ostringstream errors;
    EXPECT_TRUE(folder.Prepare((m_root / "no-samples").string(), errors));
    EXPECT_NE(errors.str(), "");
    EXPECT_FALSE(fs::exists(folder.MarkerPath()));
    EXPECT_TRUE(fs::is_directory(folder.Path()));

    ASSERT_TRUE(folder.Prepare((m_root / "samples").string(), errors));
    EXPECT_EQ(Read(fs::path(folder.Path()) / "physics.q"), "physics");
    EXPECT_TRUE(fs::exists(folder.MarkerPath()));
}

TEST_F(UserTestFolderTest, AFolderThatCannotBeMadeIsReported) {
    Write(m_root / "file", "x");
    const UserTestFolder folder((m_root / "file/tests").string(), (m_root / "marker").string());
    std::ostringstream errors;
    EXPECT_FALSE(folder.Prepare((m_root / "samples").string(), errors));
    EXPECT_NE(errors.str().find("file/tests"), std::string::npos) << errors.str();
    EXPECT_FALSE(fs::exists(m_root / "marker"));
}

TEST_F(UserTestFolderTest, TheDocumentsFolderComesFromUserDirs) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n",
         "/home/u/Документы"},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs/my \\\"own\\\"\"\n", "/srv/docs/my \"own\""},
        {"XDG_DOCUMENTS_DIR=\"$HOME/unclosed\n", ""},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserTestFolder::ParseDocumentsFolder(c.text, "/home/u"), c.expected) << c.text;
}

TEST_F(UserTestFolderTest, WithoutADocumentsFolderTheTestsGoToTheDataFolder) {
    const fs::path home = m_root / "home";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(UserTestFolder().Path(), (home / ".local/share/ardo/tests").string());
    EXPECT_EQ(UserTestFolder().MarkerPath(), (home / ".local/state/ardo/samples-copied").string());

    // A documents folder switched off points at the home folder itself.
    Write(home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n");
    EXPECT_EQ(UserTestFolder().Path(), (home / ".local/share/ardo/tests").string());

    Write(home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n");
    EXPECT_EQ(UserTestFolder().Path(), (home / "Документы/Тесты Ardo").string());
}

}  // namespace
}  // namespace ardo
