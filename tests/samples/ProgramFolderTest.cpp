// The program folder that the build lays out beside the executables: every shipped file
// in its place and unchanged, and the small files start-up reads in the form it reads them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

namespace fs = std::filesystem;

const std::string kAppDir = ARDO_APP_DIR;
const std::string kSourceDir = ARDO_SOURCE_DIR;

std::uint32_t Little32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST(ProgramFolderTest, HoldsEveryShippedFileUnchanged) {
    const std::pair<std::string, std::string> trees[] = {
        {kSourceDir + "/resources/logo", "logo"},
        {kSourceDir + "/resources/help", "help"},
        {kSourceDir + "/samples", "samples"},
    };
    for (const auto& [source, folder] : trees) {
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(source)) {
            if (!entry.is_regular_file()) continue;
            const std::string relative = fs::relative(entry.path(), source).string();
            SCOPED_TRACE(folder + "/" + relative);
            EXPECT_EQ(testing::ReadBytes(kAppDir + "/" + folder + "/" + relative),
                      testing::ReadBytes(entry.path().string()));
            ++files;
        }
        EXPECT_GT(files, 0) << source;
    }
    EXPECT_EQ(testing::ReadBytes(kAppDir + "/names.lst"),
              testing::ReadBytes(kSourceDir + "/resources/names.lst"));
    EXPECT_TRUE(testing::FileExists(kAppDir + "/help/index.htm"));
}

TEST(ProgramFolderTest, BannerIsOneLineOfWindows1251) {
    const std::string banner = testing::ReadBytes(kAppDir + "/logo/lgt");
    ASSERT_FALSE(banner.empty());
    EXPECT_EQ(banner.find_first_of("\r\n"), std::string::npos);
    // Read as Windows-1251, the program's name comes out whole (a UTF-8 file would not).
    EXPECT_NE(Cp1251ToUtf8(banner).find("Тарволин"), std::string::npos);
}

TEST(ProgramFolderTest, NamesListHasOneFullNamePerLine) {
    const std::string names = testing::ReadBytes(kAppDir + "/names.lst");
    ASSERT_TRUE(names.ends_with("\r\n"));
    int lines = 0;
    for (std::size_t from = 0; from < names.size();) {
        const auto end = names.find("\r\n", from);
        const std::string name = names.substr(from, end - from);
        // Surname, first name and patronymic, in Windows-1251 capitals А to Я.
        EXPECT_GE(std::count(name.begin(), name.end(), ' '), 2) << Cp1251ToUtf8(name);
        const auto first = static_cast<unsigned char>(name.empty() ? 0 : name[0]);
        EXPECT_TRUE(first >= 0xC0 && first <= 0xDF) << Cp1251ToUtf8(name);
        EXPECT_EQ(name.find('\n'), std::string::npos);
        from = end + 2;
        ++lines;
    }
    EXPECT_GE(lines, 3);
}

// The logo pictures are whole 24-bit Windows bitmaps of the size their windows show.
TEST(ProgramFolderTest, LogoPicturesAreWholeBitmaps) {
    const struct {
        const char* file;
        std::uint32_t width, height;
    } pictures[] = {{"logo/lgb", 468, 60}, {"logo/sub", 300, 200}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.file);
        const std::string bytes = testing::ReadBytes(kAppDir + "/" + picture.file);
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(Little32(bytes, 2), bytes.size());
        EXPECT_EQ(Little32(bytes, 18), picture.width);
        EXPECT_EQ(Little32(bytes, 22), picture.height);
        const std::uint32_t rowBytes = (picture.width * 3 + 3) / 4 * 4;
        EXPECT_EQ(bytes.size(), Little32(bytes, 10) + rowBytes * picture.height);
    }
}

}  // namespace
}  // namespace ardo
