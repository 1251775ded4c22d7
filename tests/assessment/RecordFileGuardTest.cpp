#include "assessment/RecordFileGuard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using Kind = RecordFileGuard::Kind;
using testing::TempFolder;

// A test with two journals (one in a subfolder, one with a Cyrillic name) and a template.
const std::string kTest(
    "<html><head><TITLE>Класс</TITLE></head><body>\r\n"
    "<LOG file=\"class.htm\"><LOG file=\"logs/журнал.htm\"><RES file=\"result.htm\">\r\n"
    "<DIVISION inquire=\"1\"><QUESTION>Два и два<ANSWER score=\"1\">четыре</DIVISION>\r\n"
    "</body></html>\r\n"_cp1251);

class RecordFileGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_test = m_folder.Write("class.q", kTest);
        std::filesystem::create_directories(m_folder.File("logs"));
        m_folder.Write("class.htm", "<html></html>");
        m_folder.Write("class.csv", "");
        m_folder.Write("other.txt", "");
    }

    // What the guard says of the target: the kind of file refused, or "" when allowed.
    std::string Refusal(const std::string& target) const {
        const auto refused = RecordFileGuard(m_test).Refuses(target);
        if (!refused) return "";
        switch (refused->kind) {
            case Kind::Test:
                return "test";
            case Kind::Journal:
                return "journal";
            case Kind::ResultsFile:
                return "results";
            case Kind::Template:
                return "template";
        }
        return "?";
    }

    TempFolder m_folder;
    std::string m_test;
};

TEST_F(RecordFileGuardTest, GuardsTheTestItsJournalsResultsFilesAndTemplate) {
    const struct {
        std::string target;
        std::string refusal;
    } cases[] = {
        {m_folder.File("class.q"), "test"},
        {m_folder.File("class.htm"), "journal"},
        {m_folder.File("class.csv"), "results"},
        {m_folder.File("logs/журнал.htm"), "journal"},  // not there yet: still guarded
        {m_folder.File("logs/журнал.csv"), "results"},
        {m_folder.File("result.htm"), "template"},
        {m_folder.File("logs/../class.htm"), "journal"},
        {m_folder.Path() + "//./class.csv", "results"},
        {m_folder.File("other.txt"), ""},
        {m_folder.File("class.q.htm"), ""},  // the page file is the program's to rewrite
        {m_folder.File("class.pdf"), ""},
    };
    for (const auto& [target, refusal] : cases) EXPECT_EQ(Refusal(target), refusal) << target;
}

TEST_F(RecordFileGuardTest, ALinkToAGuardedFileIsThatFile) {
    ASSERT_EQ(::symlink(m_folder.File("class.htm").c_str(), m_folder.File("link.htm").c_str()), 0);
    ASSERT_EQ(::symlink("logs", m_folder.File("folder-link").c_str()), 0);
    // A link to a journal not written yet, and a link to a link.
    ASSERT_EQ(::symlink("logs/журнал.htm", m_folder.File("dangling.pdf").c_str()), 0);
    ASSERT_EQ(::symlink("dangling.pdf", m_folder.File("chain.pdf").c_str()), 0);
    ASSERT_EQ(::link(m_folder.File("class.csv").c_str(), m_folder.File("hard.pdf").c_str()), 0);
    ASSERT_EQ(::symlink("loop-b", m_folder.File("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", m_folder.File("loop-b").c_str()), 0);

    EXPECT_EQ(Refusal(m_folder.File("link.htm")), "journal");
    EXPECT_EQ(Refusal(m_folder.File("folder-link/журнал.htm")), "journal");
    EXPECT_EQ(Refusal(m_folder.File("dangling.pdf")), "journal");
    EXPECT_EQ(Refusal(m_folder.File("chain.pdf")), "journal");
    EXPECT_EQ(Refusal(m_folder.File("hard.pdf")), "results");
    EXPECT_EQ(Refusal(m_folder.File("loop-a")), "");  // a loop leads nowhere guarded
}

TEST_F(RecordFileGuardTest, AnyExistingTestFileIsRefusedAndARelativeTargetCounts) {
    m_folder.Write("physics.TST", "<html></html>");
    EXPECT_EQ(Refusal(m_folder.File("physics.TST")), "test");
    EXPECT_EQ(Refusal(m_folder.File("new.q")), "");  // a new file of that name harms nothing

    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.File("logs"));
    EXPECT_EQ(Refusal("../class.htm"), "journal");
    EXPECT_EQ(Refusal("журнал.csv"), "results");
    std::filesystem::current_path(previous);
}

TEST_F(RecordFileGuardTest, ATestThatDoesNotOpenGuardsItselfAlone) {
    const std::string missing = m_folder.File("gone.q");
    const RecordFileGuard guard(missing);
    ASSERT_EQ(guard.Files().size(), 1u);
    EXPECT_TRUE(guard.Refuses(missing).has_value());
    EXPECT_FALSE(guard.Refuses(m_folder.File("class.htm")).has_value());
    EXPECT_FALSE(RecordFileGuard().Refuses(m_folder.File("class.htm")).has_value());
}

}  // namespace
}  // namespace ardo
