#include "platform/Settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "tests/support/TempFolder.h"

namespace ardo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class SettingsTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& content) {
        return m_temp.Write(name, content);
    }

    testing::TempFolder m_temp;
    std::filesystem::path m_folder = m_temp.Path();
    std::ostringstream m_errors;
};

TEST_F(SettingsTest, DefaultsWhenNoFileExists) {
    const Settings settings = Settings::LoadFrom({(m_folder / "none.conf").string(), ""}, m_errors);
    EXPECT_THAT(settings.testFolders, IsEmpty());
    EXPECT_TRUE(settings.listOwnFolder);
    EXPECT_EQ(settings.resultsServer, "");
    EXPECT_FALSE(settings.examFullscreen);
    EXPECT_FALSE(settings.examRecordFocus);
    EXPECT_EQ(settings.teachersGroup, "");
    EXPECT_FALSE(settings.pagesKeyboard);
    EXPECT_EQ(m_errors.str(), "");
}

TEST_F(SettingsTest, ReadsEveryKey) {
    const auto file = Write("ardo.conf",
                            "; the class's computers\n"
                            "[tests]\n"
                            "folder = /mnt/class/tests     ; shared folder\n"
                            "folder = /home/teacher/Тесты Ardo\n"
                            "own = no\n"
                            "[results]\n"
                            "server = host=teacher-pc dbname=ardo user=ardo\n"
                            "[exam]\n"
                            "fullscreen = Yes\n"
                            "record-focus = true\n"
                            "[teachers]\n"
                            "group = teachers\n"
                            "[pages]\n"
                            "keyboard = yes\n");
    const Settings settings = Settings::LoadFrom({file}, m_errors);
    EXPECT_TRUE(settings.pagesKeyboard);
    EXPECT_THAT(settings.testFolders, ElementsAre("/mnt/class/tests", "/home/teacher/Тесты Ardo"));
    EXPECT_FALSE(settings.listOwnFolder);
    EXPECT_EQ(settings.resultsServer, "host=teacher-pc dbname=ardo user=ardo");
    EXPECT_TRUE(settings.examFullscreen);
    EXPECT_TRUE(settings.examRecordFocus);
    EXPECT_EQ(settings.teachersGroup, "teachers");
    EXPECT_EQ(m_errors.str(), "");
}

TEST_F(SettingsTest, TheTeachersGroupComesFromTheComputersFileAlone) {
    const auto system = Write("etc/ardo.conf", "[teachers]\ngroup = teachers\n");
    const auto user = Write("home/ardo.conf", "[Teachers]\nGroup = pupils\n[teachers]\ngroup =\n");
    const Settings settings = Settings::LoadFrom({system, user}, m_errors);
    EXPECT_EQ(settings.teachersGroup, "teachers");
    EXPECT_THAT(m_errors.str(), HasSubstr(user + ":2: [teachers] group задаётся только"));
    EXPECT_THAT(m_errors.str(), HasSubstr(user + ":4: [teachers] group"));
    EXPECT_EQ(Settings::LoadFrom({(m_folder / "none").string(), user}, m_errors).teachersGroup, "");
}

TEST_F(SettingsTest, UsersFileWinsWhereBothSetAKey) {
    const auto system = Write("etc/ardo.conf",
                              "[tests]\nfolder = /mnt/a\nfolder = /mnt/b\nown = no\n"
                              "[results]\nserver = host=school\n");
    const auto user = Write("home/ardo.conf",
                            "[tests]\nfolder = /home/u/tests\n"
                            "[exam]\nfullscreen = yes\n");
    const Settings settings = Settings::LoadFrom({system, user}, m_errors);
    // The user's folder lines replace the computer's list as a whole.
    EXPECT_THAT(settings.testFolders, ElementsAre("/home/u/tests"));
    EXPECT_FALSE(settings.listOwnFolder);
    EXPECT_EQ(settings.resultsServer, "host=school");
    EXPECT_TRUE(settings.examFullscreen);

    const Settings systemOnly =
        Settings::LoadFrom({system, (m_folder / "none").string()}, m_errors);
    EXPECT_THAT(systemOnly.testFolders, ElementsAre("/mnt/a", "/mnt/b"));
    EXPECT_EQ(m_errors.str(), "");
}

TEST_F(SettingsTest, UnknownKeysAndBadValuesAreNamedAndKeepTheDefault) {
    const auto file = Write("ardo.conf",
                            "[tests]\n"
                            "own = perhaps\n"
                            "colour = blue\n"
                            "[exam]\n"
                            "fullscreen = 2\n"
                            "record-focus = yes\n"
                            "[sound]\n"
                            "volume = 3\n");
    const Settings settings = Settings::LoadFrom({file}, m_errors);
    EXPECT_TRUE(settings.listOwnFolder);
    EXPECT_FALSE(settings.examFullscreen);
    EXPECT_TRUE(settings.examRecordFocus);  // a good key after a bad one still counts

    std::vector<std::string> lines;
    std::istringstream stream(m_errors.str());
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << m_errors.str();
    EXPECT_THAT(lines[0], HasSubstr(file + ":2: [tests] own = «perhaps»"));
    EXPECT_THAT(lines[1], HasSubstr(file + ":3: неизвестный ключ [tests] colour"));
    EXPECT_THAT(lines[2], HasSubstr(file + ":5: [exam] fullscreen = «2»"));
    EXPECT_THAT(lines[3], HasSubstr(file + ":8: неизвестный ключ [sound] volume"));
}

TEST_F(SettingsTest, DamagedFilesAreReportedAndLoseNothingElse) {
    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    const Case cases[] = {
        {"not-ini", "[tests]\nthis line has no equals sign\nown = no\n", ":2: строка не вида"},
        {"binary", std::string("[tests]\nown = no\n\0\xff\xfe garbage", 28), ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        std::ostringstream errors;
        const auto file = Write(c.name, c.content);
        const Settings settings = Settings::LoadFrom({file}, errors);
        if (c.content.empty()) {
            EXPECT_TRUE(settings.listOwnFolder);
        } else {
            EXPECT_FALSE(settings.listOwnFolder) << c.name;
        }
        EXPECT_THAT(settings.testFolders, IsEmpty()) << c.name;
        if (*c.message) {
            EXPECT_THAT(errors.str(), HasSubstr(file + c.message)) << c.name;
        }
    }
}

// A line is read whole however long it is: a libpq connection string with its options, a
// deep path; the lines after it are read as before, and the file after it too.
TEST_F(SettingsTest, LinesOfAnyLengthAreReadWhole) {
    const std::string server = "host=teacher-pc dbname=ardo user=ardo options='" +
                               std::string(100000, 'o') + "' application_name=ardo";
    const std::string path = "/mnt/" + std::string(400, 'x');
    const auto file =
        Write("long.conf", "[results]\nserver = " + server + "\n[tests]\nfolder = " + path +
                               "\nown = no\n\n[exam]\nfullscreen = yes");
    const auto later = Write("later.conf", "[exam]\nrecord-focus = yes\n");
    const Settings settings = Settings::LoadFrom({file, later}, m_errors);
    EXPECT_EQ(settings.resultsServer, server);
    EXPECT_THAT(settings.testFolders, ElementsAre(path));
    EXPECT_FALSE(settings.listOwnFolder);
    EXPECT_TRUE(settings.examFullscreen);
    EXPECT_TRUE(settings.examRecordFocus);
    EXPECT_EQ(m_errors.str(), "");
}

TEST_F(SettingsTest, AFolderInPlaceOfTheFileIsReported) {
    std::filesystem::create_directories(m_folder / "ardo.conf");
    const Settings settings = Settings::LoadFrom({(m_folder / "ardo.conf").string()}, m_errors);
    EXPECT_TRUE(settings.listOwnFolder);
    EXPECT_THAT(m_errors.str(), HasSubstr("не обычный файл"));
}

TEST_F(SettingsTest, LoadReadsTheComputersFileThenTheUsersConfigFolder) {
    const auto system = Write("etc/ardo.conf", "[tests]\nown = no\n[results]\nserver = a\n");
    Write("config/ardo/ardo.conf", "[results]\nserver = b\n");
    setenv("ARDO_SYSTEM_CONFIG", system.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
    const Settings settings = Settings::Load(m_errors);
    EXPECT_EQ(Settings::UserFile(), (m_folder / "config/ardo/ardo.conf").string());
    EXPECT_FALSE(settings.listOwnFolder);
    EXPECT_EQ(settings.resultsServer, "b");

    // A relative XDG_CONFIG_HOME is ignored, as the base-directory rules say.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", (m_folder / "home").c_str(), 1);
    EXPECT_EQ(Settings::UserFile(), (m_folder / "home/.config/ardo/ardo.conf").string());
    unsetenv("ARDO_SYSTEM_CONFIG");
    EXPECT_EQ(Settings::SystemFile(), "/etc/ardo/ardo.conf");
}

}  // namespace
}  // namespace ardo
