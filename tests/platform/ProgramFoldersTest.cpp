#include "platform/ProgramFolders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TempFolder.h"

namespace ardo {
namespace {

namespace fs = std::filesystem;

class ProgramFoldersTest : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("ARDO_SYSTEM_CONFIG"); }
    void Touch(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    testing::TempFolder m_folder;
    fs::path m_root = m_folder.Path();
};

TEST_F(ProgramFoldersTest, APortableFolderKeepsItsOwnFiles) {
    Touch(m_root / "app/names.lst");
    // Even beside an installed tree: a portable folder is one not named "bin".
    fs::create_directories(m_root / "share/ardo");
    const ProgramFolders folders((m_root / "app").string());
    EXPECT_FALSE(folders.IsInstalled());
    EXPECT_EQ(folders.DataFolder(), (m_root / "app").string());
    Touch(m_root / "etc/ardo/names.lst");
    setenv("ARDO_SYSTEM_CONFIG", (m_root / "etc/ardo/ardo.conf").c_str(), 1);
    EXPECT_EQ(folders.ProgramFile("names.lst"), "names.lst");
}

TEST_F(ProgramFoldersTest, AnInstalledProgramUsesTheSharedFolderAndTheAdministratorsFiles) {
    Touch(m_root / "usr/share/ardo/names.lst");
    Touch(m_root / "usr/share/ardo/logo/lgb");
    Touch(m_root / "etc/ardo/logo/lgb");
    setenv("ARDO_SYSTEM_CONFIG", (m_root / "etc/ardo/ardo.conf").c_str(), 1);

    const ProgramFolders folders((m_root / "usr/bin/").string());
    EXPECT_TRUE(folders.IsInstalled());
    EXPECT_EQ(folders.DataFolder(), (m_root / "usr/share/ardo").string());
    EXPECT_EQ(ProgramFolders::AdministratorFolder(), (m_root / "etc/ardo").string());
    EXPECT_EQ(folders.ProgramFile("logo/lgb"), (m_root / "etc/ardo/logo/lgb").string());
    // No replacement: the program's own file, found in the current directory.
    EXPECT_EQ(folders.ProgramFile("names.lst"), "names.lst");

    // A "bin" folder without the shared folder is a portable folder of that name.
    EXPECT_FALSE(ProgramFolders((m_root / "opt/bin").string()).IsInstalled());
}

}  // namespace
}  // namespace ardo
