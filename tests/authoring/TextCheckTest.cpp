#include "authoring/TextCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "authoring/EditedTest.h"
#include "authoring/MarkupSnippets.h"
#include "authoring/TestChecker.h"
#include "tests/support/TempFolder.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using testing::TempFolder;

std::string Described(const std::vector<TextFinding>& findings) {
    std::string text;
    for (const TextFinding& f : findings) {
        text += std::to_string(f.finding.line) + ":" + std::to_string(f.finding.column) + " " +
                f.finding.code + " " + f.finding.message + "\n";
    }
    return text;
}

// A new test of each kind starts clean, saved as it is and as the editor has it.
TEST(TextCheckTest, ANewTestOfEveryKindChecksClean) {
    TempFolder folder;
    for (const AnswerKind kind : {AnswerKind::OneChoice, AnswerKind::Choices, AnswerKind::Text,
                                  AnswerKind::Number, AnswerKind::Order, AnswerKind::Match}) {
        const std::string path = folder.File("new.q");
        const std::string text = NewTestText(kind);
        EXPECT_EQ(Described(CheckText(text, path)), "") << static_cast<int>(kind);

        EditedTest test = EditedTest::Create(path, text);
        std::string error;
        ASSERT_TRUE(test.Save(test.Text(), error)) << error;
        EXPECT_TRUE(TestChecker().CheckFile(path).empty()) << static_cast<int>(kind);
    }
}

// A finding's line and column count characters of the UTF-8 text, and its offset is the
// byte where it points, past letters of two and three bytes.
TEST(TextCheckTest, PlacesFindingsInTheUtf8Text) {
    const std::string text =
        "<html><head><title>Тест</title><mark>2</mark></head>\n"
        "<body>\n"
        "<p>√ Ж</p><INSERT item=\"bogus\">\n"
        "<division><question>Q<answer score=\"1\">A</division></body></html>\n";
    TempFolder folder;
    const std::vector<TextFinding> findings = CheckText(text, folder.File("t.q"));
    const auto found = std::find_if(findings.begin(), findings.end(), [](const TextFinding& f) {
        return f.finding.code == "unknown-insert-item";
    });
    ASSERT_NE(found, findings.end()) << Described(findings);
    EXPECT_EQ(found->finding.line, 3);
    EXPECT_EQ(found->finding.column, 11);
    EXPECT_EQ(text.substr(found->offset, 7), "<INSERT");
}

// The text checks as its file does once saved: the same findings at the same places.
TEST(TextCheckTest, FindsWhatTheCheckOfTheSavedFileFinds) {
    const std::string text =
        "<html><head><title>Тест √</title>\r\n<mark score=\"80%\">5</mark></head><body>\r\n"
        "<division inquire=\"3\">\r\n<question type=\"chekbox\">Q<answer score=\"0\">A\r\n"
        "<question type=\"number\">N<answer score=\"1\">пять\r\n"
        "</division><insert item=\"timedate \"></body></html>\r\n";
    TempFolder folder;
    const std::string path = folder.File("t.q");
    EditedTest test = EditedTest::Create(path, text);
    std::string error;
    ASSERT_TRUE(test.Save(test.Text(), error)) << error;

    std::vector<std::pair<int, std::string>> inText;
    for (const TextFinding& f : CheckText(test.Text(), path)) {
        inText.emplace_back(f.finding.line, f.finding.code);
    }
    std::vector<std::pair<int, std::string>> inFile;
    for (const Finding& f : TestChecker().CheckFile(path)) inFile.emplace_back(f.line, f.code);
    EXPECT_FALSE(inText.empty());
    EXPECT_EQ(inText, inFile);
}

}  // namespace
}  // namespace ardo
