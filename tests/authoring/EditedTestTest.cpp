#include "authoring/EditedTest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "authoring/OutlineEdits.h"
#include "authoring/TestOutline.h"
#include "documents/SealedFile.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

namespace fs = std::filesystem;
using testing::CopyFixture;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

constexpr std::string_view kHistoryPassword = "istoriya";

EditedTest::PasswordPrompt Answering(std::string_view password) {
    return [password] { return std::optional<std::string>(password); };
}

EditedTest OpenOrFail(const std::string& path, const EditedTest::PasswordPrompt& prompt = {}) {
    EditedTest::Opened opened = EditedTest::Open(path, prompt);
    EXPECT_TRUE(opened.test) << path << ": " << opened.error;
    if (!opened.test) return EditedTest::Create(path, "");
    return std::move(*opened.test);
}

void Save(EditedTest& test, std::string_view text) {
    std::string error;
    ASSERT_TRUE(test.Save(text, error)) << error;
}

// The first answer of the first question that has one.
AnswerPlace FirstAnswer(const TestOutline& outline) {
    for (int d = 0; d < static_cast<int>(outline.divisions.size()); ++d) {
        const auto& questions = outline.divisions[static_cast<std::size_t>(d)].questions;
        for (int q = 0; q < static_cast<int>(questions.size()); ++q) {
            if (!questions[static_cast<std::size_t>(q)].answers.empty()) return {d, q, 0};
        }
    }
    return {};
}

struct Sample {
    const char* name;
    StoredForm form;
    std::string_view password;
};

const Sample kSamples[] = {
    {"fractions-5.q", StoredForm::Plain, {}},
    {"physics-7.q", StoredForm::Plain, {}},
    {"geography-6.tst", StoredForm::Plain, {}},
    {"russian-5.q", StoredForm::Plain, {}},
    {"geometry-8.q", StoredForm::Plain, {}},
    {"solar-system-4.q", StoredForm::Plain, {}},
    {"history-russia.q", StoredForm::Encoded, kHistoryPassword},
};

// What the test's markup is, whatever protects it.
std::string MarkupOf(const std::string& path, std::string_view password) {
    TestSource source;
    EXPECT_TRUE(source.Open(path));
    if (source.IsEncoded()) {
        EXPECT_EQ(source.StoredPassword(), password);
    }
    return std::string(source.StoredBytes());
}

// Every sample opened, one answer's score changed through the forms' edit, saved: the only
// bytes of its markup that differ are that score's; a protected sample stays protected
// under its password. Saved without a change, every sample is its bytes exactly.
TEST(EditedTestTest, ASavedSampleDiffersOnlyInTheChangedScore) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        TempFolder folder;
        const std::string path = CopyFixture(folder, std::string("../../samples/") + sample.name);
        const std::string fileBefore = ReadBytes(path);
        const std::string markupBefore = MarkupOf(path, sample.password);

        EditedTest test = OpenOrFail(path, Answering(sample.password));
        EXPECT_EQ(test.Form(), sample.form);
        EXPECT_EQ(test.Encoding(), TextEncoding::Windows1251);
        EXPECT_EQ(test.LineBreak(), "\r\n");
        EXPECT_EQ(test.Text().find('\r'), std::string::npos);

        Save(test, test.Text());
        EXPECT_EQ(ReadBytes(path), fileBefore);

        const TestOutline outline = ReadOutline(test.Text());
        const AnswerPlace place = FirstAnswer(outline);
        const OutlineAnswer* answer = outline.Answer(place.division, place.question, place.answer);
        ASSERT_NE(answer, nullptr);
        const int newScore = answer->score + 7;
        const TextEdits edits = SetAnswerScore(test.Text(), outline, place, newScore);
        ASSERT_EQ(edits.size(), 1u);
        Save(test, ApplyEdits(test.Text(), edits));

        // The score's bytes in the file's markup: the text before it is Windows-1251 letter
        // for letter, so its length there is its converted length.
        const std::size_t from = Utf8ToCp1251(test.Text().substr(0, edits[0].from)).size();
        std::string expected = markupBefore;
        // Each line break before the score is one byte longer in the file (CR LF).
        const std::size_t lines = static_cast<std::size_t>(
            std::count(test.Text().begin(), test.Text().begin() + edits[0].from, '\n'));
        expected.replace(from + lines, edits[0].to - edits[0].from, std::to_string(newScore));
        EXPECT_EQ(MarkupOf(path, sample.password), expected);
        EXPECT_EQ(ReadBytes(path + ".bak"), fileBefore);

        EditedTest reopened = OpenOrFail(path, Answering(sample.password));
        EXPECT_EQ(reopened.Form(), sample.form);
        EXPECT_EQ(ReadOutline(reopened.Text())
                      .Answer(place.division, place.question, place.answer)
                      ->score,
                  newScore);
    }
}

TEST(EditedTestTest, AnEncodedTestOpensOnlyWithItsPassword) {
    TempFolder folder;
    const std::string path = CopyFixture(folder, "../../samples/history-russia.q");
    EditedTest::Opened wrong = EditedTest::Open(path, Answering("Istoriya"));
    EXPECT_FALSE(wrong.test);
    EXPECT_EQ(wrong.error, "Пароль неверен: тест не открыт.");
    EditedTest::Opened none = EditedTest::Open(path, [] { return std::nullopt; });
    EXPECT_FALSE(none.test);
    EXPECT_FALSE(none.error.empty());
    EXPECT_FALSE(EditedTest::Open(path, {}).test);
}

// A line of its own for each kind of byte a Windows-1251 test may hold: Cyrillic, the one
// byte without a character, a NUL, a lone CR and an LF among CR LF lines.
constexpr char kOddBytes[] =
    "<html><title>\xD2\xE5\xF1\xF2</title>\r\n"
    "<body>\r\n<division>\r\n<question>\xC2\xEE\xEF\xF0\xEE\xF1 \x98\r\n"
    "<answer score=\"1\">\xC4\xE0\x00\r\r\n"
    "<answer score=\"0\">\xCD\xE5\xF2\n"
    "</division>\r\n</body></html>\r\n";
const std::string kOddWindows1251(kOddBytes, sizeof kOddBytes - 1);

TEST(EditedTestTest, Windows1251KeepsEveryUnchangedByte) {
    TempFolder folder;
    const std::string path = folder.Write("odd.q", kOddWindows1251);
    EditedTest test = OpenOrFail(path);
    EXPECT_EQ(test.Encoding(), TextEncoding::Windows1251);
    Save(test, test.Text());
    EXPECT_EQ(ReadBytes(path), kOddWindows1251);

    // A character Windows-1251 lacks becomes a numeric reference; the other bytes stay.
    const TestOutline outline = ReadOutline(test.Text());
    const std::string text =
        ApplyEdits(test.Text(), SetAnswerText(test.Text(), outline, {0, 0, 1}, "√2 ≈ 1,41"));
    Save(test, text);
    std::string expected = kOddWindows1251;
    expected.replace(expected.find("\xCD\xE5\xF2"), 3, "&#8730;2 &#8776; 1,41");
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(ReadBytes(path + ".bak"), kOddWindows1251);
}

// Lines a change adds take the file's usual line break, whichever it is.
TEST(EditedTestTest, ChangedLinesTakeTheFilesLineBreak) {
    for (const std::string_view lineBreak : {"\r\n", "\n"}) {
        const std::string br(lineBreak);
        TempFolder folder;
        const std::string source = "<title>T</title>" + br + "<division>" + br + "<question>Q" +
                                   br + "<answer score=\"1\">A" + br + "</division>" + br;
        const std::string path = folder.Write("t.q", source);
        EditedTest test = OpenOrFail(path);
        EXPECT_EQ(test.LineBreak(), br);
        const TestOutline outline = ReadOutline(test.Text());
        Save(test, ApplyEdits(test.Text(), AddAnswer(test.Text(), outline, {0, 0}, 1, "B", 0)));
        const std::string expected = "<title>T</title>" + br + "<division>" + br + "<question>Q" +
                                     br + "<answer score=\"1\">A" + br + "<ANSWER score=\"0\">B" +
                                     br + "</division>" + br;
        EXPECT_EQ(ReadBytes(path), expected);
    }
}

TEST(EditedTestTest, Utf8StaysUtf8WithOrWithoutItsByteOrderMark) {
    const std::string body =
        "<title>Тест</title>\n<division>\n<question>Корень?\n<answer score=\"1\">√4 = 2\n"
        "</division>\n";
    for (const std::string& mark : {std::string(kUtf8ByteOrderMark), std::string()}) {
        TempFolder folder;
        const std::string path = folder.Write("u.q", mark + body);
        EditedTest test = OpenOrFail(path);
        EXPECT_EQ(test.Encoding(),
                  mark.empty() ? TextEncoding::Utf8 : TextEncoding::Utf8WithByteOrderMark);
        EXPECT_EQ(test.Text(), body);  // no mark in the text
        const TestOutline outline = ReadOutline(test.Text());
        Save(test,
             ApplyEdits(test.Text(), SetQuestionText(test.Text(), outline, {0, 0}, "Корень π?")));
        std::string expected = mark + body;
        expected.replace(expected.find("Корень?"), std::string("Корень?").size(), "Корень π?");
        EXPECT_EQ(ReadBytes(path), expected);
    }
}

TEST(EditedTestTest, ASealedTestStaysSealedUnderItsPassword) {
    TempFolder folder;
    const std::string markup =
        "<title>Секрет</title>\r\n<division><question>Q<answer score=\"1\">ответ</division>\r\n";
    const std::string cp1251 = Utf8ToCp1251(markup);
    const std::optional<std::string> sealed = SealedFile::Seal(cp1251, "Секрет", "пароль");
    ASSERT_TRUE(sealed);
    const std::string path = folder.Write("s.q", *sealed);

    EXPECT_EQ(EditedTest::Open(path, Answering("Пароль")).error, "Пароль неверен: тест не открыт.");
    EXPECT_FALSE(EditedTest::Open(path, {}).test);

    EditedTest test = OpenOrFail(path, Answering("пароль"));
    EXPECT_EQ(test.Form(), StoredForm::Sealed);
    const TestOutline outline = ReadOutline(test.Text());
    Save(test, ApplyEdits(test.Text(), SetAnswerText(test.Text(), outline, {0, 0, 0}, "секрет")));

    const std::string file = ReadBytes(path);
    EXPECT_TRUE(SealedFile::HasMagic(file));
    EXPECT_EQ(file.find(Utf8ToCp1251("секрет")), std::string::npos);
    EditedTest reopened = OpenOrFail(path, Answering("пароль"));
    EXPECT_EQ(reopened.Form(), StoredForm::Sealed);
    EXPECT_NE(reopened.Text().find("<answer score=\"1\">секрет</division>"), std::string::npos);
}

TEST(EditedTestTest, TheBackupIsTheFileTheSaveReplaced) {
    TempFolder folder;
    const std::string path = folder.Write("t.q", "<title>1</title><answer>");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    EditedTest test = OpenOrFail(path);
    Save(test, "<title>2</title><answer>");
    EXPECT_EQ(ReadBytes(path + ".bak"), "<title>1</title><answer>");
    Save(test, "<title>3</title><answer>");
    EXPECT_EQ(ReadBytes(path + ".bak"), "<title>2</title><answer>");
    EXPECT_EQ(ReadBytes(path), "<title>3</title><answer>");
    // Neither the test nor its backup is more readable than the test was.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::mask, fs::perms(0640));
    EXPECT_EQ(fs::status(path + ".bak").permissions() & fs::perms::mask, fs::perms(0640));
    // No temporary file is left beside them.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) ++files;
    EXPECT_EQ(files, 2);
}

TEST(EditedTestTest, AChangeOnDiskIsNoticed) {
    TempFolder folder;
    const std::string path = folder.Write("t.q", "<title>1</title><answer>");
    EditedTest test = OpenOrFail(path);
    EXPECT_FALSE(test.ChangedOnDisk());
    Save(test, "<title>2</title><answer>");
    EXPECT_FALSE(test.ChangedOnDisk());

    // Another program writes the file in place, with the same size.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WriteBytes(path, "<title>3</title><answer>");
    EXPECT_TRUE(test.ChangedOnDisk());
    Save(test, "<title>4</title><answer>");
    EXPECT_FALSE(test.ChangedOnDisk());

    fs::remove(path);
    EXPECT_TRUE(test.ChangedOnDisk());
}

TEST(EditedTestTest, WhatCannotBeOpenedSaysWhy) {
    TempFolder folder;
    EXPECT_EQ(EditedTest::Open(folder.File("none.q"), {}).error,
              "Файла нет. Проверьте имя и путь.");
    EXPECT_EQ(EditedTest::Open(folder.Path(), {}).error, "Это не файл (папка или устройство).");
    const std::string cut = folder.Write("cut.q", "<Encoded Q-File>abc");
    EXPECT_FALSE(EditedTest::Open(cut, Answering("x")).test);
}

TEST(EditedTestTest, AVersion1FileIsSavedAsItsMarkup) {
    TempFolder folder;
    const std::string path = CopyFixture(folder, "../../samples/biology-6-v1.tst");
    const std::string original = ReadBytes(path);
    EditedTest test = OpenOrFail(path);
    EXPECT_EQ(test.Form(), StoredForm::Legacy);
    EXPECT_NE(test.Text().find("<division"), std::string::npos);
    Save(test, test.Text());
    EXPECT_EQ(test.Form(), StoredForm::Plain);
    EXPECT_EQ(ReadBytes(path + ".bak"), original);
    // Saved as the converter made it, the CR of each line it copied included.
    TestSource converted;
    ASSERT_TRUE(converted.Open(folder.Write("copy.tst", original)));
    EXPECT_EQ(ReadBytes(path), converted.StoredBytes());
    EXPECT_EQ(OpenOrFail(path).Text(), test.Text());
}

TEST(EditedTestTest, ANewTestIsWrittenAsWindows1251) {
    TempFolder folder;
    const std::string path = folder.File("new.q");
    EditedTest test = EditedTest::Create(path, "<title>Новый √</title><answer>");
    Save(test, test.Text());
    EXPECT_EQ(ReadBytes(path), Utf8ToCp1251("<title>Новый ") + "&#8730;</title><answer>");
    EXPECT_FALSE(testing::FileExists(path + ".bak"));
    EXPECT_FALSE(test.ChangedOnDisk());
}

}  // namespace
}  // namespace ardo
