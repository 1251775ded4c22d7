#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "documents/TestSource.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

constexpr std::string_view kOpened = "Файл открыт"_cp1251;
constexpr std::string_view kCannotOpen = "Не могу открыть файл"_cp1251;
constexpr std::string_view kUnknownFormat = "Неизвестный формат файла"_cp1251;
constexpr std::string_view kClosed = "Файл был закрыт"_cp1251;

std::string Repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Detection from an open file and from bytes in memory must agree.
TestFileFormat Detect(const std::string& bytes) {
    std::istringstream file(bytes);
    const TestFileFormat fromFile = TestSource::DetectFormat(file);
    EXPECT_EQ(fromFile, TestSource::DetectFormat(std::string_view(bytes)));
    return fromFile;
}

struct DetectCase {
    const char* what;
    std::string bytes;
    TestFileFormat format;
};

TEST(TestSourceLoadingTest, DetectFormat) {
    const std::string magic = "<Encoded Q-File>";
    const std::string twentyLines = Repeat(")x\n", 20);
    const DetectCase cases[] = {
        {"empty", "", TestFileFormat::Unknown},
        {"markup", "<html><ANSWER score=1>", TestFileFormat::Plain},
        {"insert in any case", "x<iNsErT item=a>", TestFileFormat::Plain},
        {"no tag", "<html><body>hello</body></html>", TestFileFormat::Unknown},
        {"tag name not closed", "<ANSWE", TestFileFormat::Unknown},
        {"encoded, 38 bytes", magic + std::string(22, 'x'), TestFileFormat::Encoded},
        {"encoded wins over markup", magic + Repeat(")x\n", 30) + "<ANSWER",
         TestFileFormat::Encoded},
        {"encoded, too short", magic + std::string(21, 'x'), TestFileFormat::Unknown},
        {"magic in other case", "<ENCODED Q-FILE>" + std::string(30, 'x') + "<answer",
         TestFileFormat::Plain},
        {"tag ends at byte 5119", std::string(5112, ' ') + "<insert", TestFileFormat::Plain},
        {"tag after byte 5119", std::string(5113, ' ') + "<insert", TestFileFormat::Unknown},
        {"20 control lines", twentyLines, TestFileFormat::Legacy},
        {"20 control lines and a tag", twentyLines + "<ANSWER", TestFileFormat::Legacy},
        {"19 control lines", Repeat(")x\n", 19), TestFileFormat::Unknown},
        {"19 control lines and a tag", Repeat(")x\n", 19) + "<answer", TestFileFormat::Plain},
        {"CR LF after first line", "title\r\n" + Repeat(")x\r\n", 20), TestFileFormat::Legacy},
        // Counting stops at the 99th line-break character; CR LF counts twice.
        {"within 99 LF", Repeat("\n", 79) + twentyLines, TestFileFormat::Legacy},
        {"beyond 99 LF", Repeat("\n", 80) + twentyLines, TestFileFormat::Unknown},
        {"beyond 99 with CR LF", Repeat("\r\n", 40) + twentyLines, TestFileFormat::Unknown},
        {"not at a line start", Repeat("a)x\n", 25), TestFileFormat::Unknown},
        {"long lines before the tag", Repeat(std::string(3000, 'x') + "\n", 3) + "<answer",
         TestFileFormat::Unknown},
        {"long control lines", Repeat(")" + std::string(500, 'x') + "\n", 20) + "<answer",
         TestFileFormat::Legacy},
    };
    for (const DetectCase& c : cases) EXPECT_EQ(Detect(c.bytes), c.format) << c.what;
}

TEST(TestSourceLoadingTest, PlainFileGetsCrLfAppended) {
    TempFolder folder;
    const std::string bytes = "<title>T</title><answer score=1>\n\xC0";
    TestSource source;
    ASSERT_TRUE(source.Open(folder.Write("plain.q", bytes)));
    EXPECT_EQ(source.Status(), kOpened);
    EXPECT_FALSE(source.IsEncoded());
    EXPECT_EQ(source.LastIndex(), static_cast<int>(bytes.size()) + 1);
    EXPECT_EQ(source.Text(), bytes + "\r\n");
    EXPECT_EQ(source.TestTitle(), "T");

    source.Close();
    EXPECT_EQ(source.Status(), kClosed);
    EXPECT_FALSE(source.HasText());
    EXPECT_EQ(source.LastIndex(), 0);
}

TEST(TestSourceLoadingTest, FailedOpenLeavesNothingHeld) {
    TempFolder folder;
    const std::string good = folder.Write("good.q", "<insert item=x>");
    const std::string unknown = folder.Write("notes.txt", "hello");
    const std::string missing = folder.File("missing.q");
    mkfifo(folder.File("fifo.q").c_str(), 0600);  // opening it for reading would block
    std::filesystem::create_directory(folder.File("folder.q"));

    const std::pair<std::string, std::string_view> failures[] = {
        {missing, kCannotOpen},
        {folder.File("folder.q"), kCannotOpen},
        {folder.File("fifo.q"), kCannotOpen},
        {unknown, kUnknownFormat},
        {folder.Write("empty.q", ""), kUnknownFormat},
    };
    for (const auto& [path, status] : failures) {
        TestSource source;
        ASSERT_TRUE(source.Open(good));
        EXPECT_FALSE(source.Open(path)) << path;
        EXPECT_EQ(source.Status(), status) << path;
        EXPECT_FALSE(source.HasText()) << path;
        EXPECT_EQ(source.LastIndex(), 0) << path;
        EXPECT_FALSE(source.IsEncoded()) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(missing));  // a failed open creates nothing
}

TEST(TestSourceLoadingTest, HugeFileIsRefusedWithoutReadingIt) {
    TempFolder folder;
    const std::string path = folder.Write("huge.q", "<ANSWER score=1>");
    std::filesystem::resize_file(path, 65u * 1024 * 1024);  // sparse: costs no disk
    TestSource source;
    EXPECT_FALSE(source.Open(path));
    EXPECT_EQ(source.Status(), kUnknownFormat);
}

// Each three-byte question line of a version 1.0 file becomes some sixty bytes of markup, so
// a crafted one of tens of megabytes would need gigabytes: it is refused before converting.
TEST(TestSourceLoadingTest, OversizedLegacyFileIsRefused) {
    TempFolder folder;
    const std::string lines = Repeat(")?\r\n", 20);
    const std::string limitSized =
        lines + std::string(TestSource::kMaxLegacyFileSize - lines.size(), 'x');
    TestSource source;
    EXPECT_TRUE(source.Open(folder.Write("limit.q", limitSized)));
    EXPECT_FALSE(source.Open(folder.Write("over.q", limitSized + "x")));
    EXPECT_EQ(source.Status(), kUnknownFormat);
    EXPECT_FALSE(source.HasText());
}

// The head of a file opens as the whole does, with the same checks of its size and form,
// and holds no more than the head: a UTF-8 character cut at its end goes, so the text is
// still read as UTF-8; an encoded file's head deciphers; a version 1.0 file is converted
// whole; a file of another form or too large is refused just as Open refuses it.
TEST(TestSourceLoadingTest, HeadOfAFileOpensAsTheWholeDoes) {
    TempFolder folder;
    const std::string title = "<title>\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82</title>";  // "Тест"
    std::string utf8 = title + "<ANSWER score=1>";
    utf8 += Repeat("\xD0\xB6\xD0\xB6\r\n", 6000);  // "жж", two bytes a letter
    const std::string utf8Path = folder.Write("utf8.q", utf8);
    TestSource source;
    ASSERT_TRUE(source.OpenHead(utf8Path, title.size() + 16 + 6 * 1000 + 1));  // half a "ж"
    EXPECT_TRUE(source.WasUtf8());
    EXPECT_EQ(source.TestTitle(), "Тест"_cp1251);
    EXPECT_EQ(source.Text().size(), 4 + 15 + 16 + 4 * 1000 + 2);

    TestSource whole;
    ASSERT_TRUE(whole.Open(utf8Path));
    std::ostringstream encoded;
    ASSERT_EQ(whole.Save(encoded, true, "pw"), 0);
    ASSERT_TRUE(source.OpenHead(folder.Write("encoded.q", encoded.str()), 6000));
    EXPECT_TRUE(source.IsEncoded());
    EXPECT_EQ(source.StoredPassword(), "pw");
    EXPECT_EQ(source.TestTitle(), "Тест"_cp1251);
    EXPECT_LT(source.Text().size(), whole.Text().size());

    std::string legacy = "\x92\xa5\xe1\xe2\r\n";
    for (int i = 0; i < 20; ++i) legacy += ")- filler\r\n";
    legacy += ")* 1\r\n)?Q\r\n)! 1\r\nA\r\n";
    legacy += Repeat(")?Q\r\n)! 1\r\nA\r\n", 2000);
    ASSERT_TRUE(whole.Open(folder.Write("old.q", legacy)));
    ASSERT_TRUE(source.OpenHead(folder.Write("old.q", legacy), 100));
    EXPECT_EQ(source.Text(), whole.Text());

    // Its 99th line break lies past the head, and up to it it is a version 1.0 file too
    // large to be one: refused as Open refuses it.
    const std::string oversized = std::string(9000, 'x') + "<ANSWER>" + Repeat(")?\r\n", 30) +
                                  std::string(TestSource::kMaxLegacyFileSize, 'y');
    const std::string oversizedPath = folder.Write("over.q", oversized);
    EXPECT_FALSE(whole.Open(oversizedPath));
    EXPECT_FALSE(source.OpenHead(oversizedPath, 6000));
    EXPECT_EQ(source.Status(), kUnknownFormat);

    const std::string huge = folder.Write("huge.q", "<ANSWER score=1>");
    std::filesystem::resize_file(huge, 65u * 1024 * 1024);
    EXPECT_FALSE(source.OpenHead(huge, 100));
    EXPECT_EQ(source.Status(), kUnknownFormat);
    EXPECT_FALSE(source.OpenHead(folder.Write("notes.txt", "hello"), 100));
    EXPECT_FALSE(source.OpenHead(folder.Path(), 100));
    EXPECT_EQ(source.Status(), kCannotOpen);
}

// A file named in an open folder opens as its path does: a link is followed, a version 1.0
// file is still read whole, a name that is absolute is taken as it is, and what is no
// regular file (a FIFO that would block a read, a folder, a missing name) is refused.
TEST(TestSourceLoadingTest, HeadByNameInAnOpenFolderOpensAsItsPath) {
    TempFolder folder;
    std::string legacy = "\x92\xa5\xe1\xe2\r\n";
    for (int i = 0; i < 20; ++i) legacy += ")- filler\r\n";
    legacy += Repeat(")?Q\r\n)! 1\r\nA\r\n", 2000);
    const std::string elsewhere = folder.Write("other/t.q", "<title>Там</title><insert item=x>");
    folder.Write("in/plain.q", "<title>Тут</title><answer score=1>");
    folder.Write("in/old.q", legacy);
    std::filesystem::create_symlink(elsewhere, folder.File("in/link.q"));
    std::filesystem::create_directory(folder.File("in/folder.q"));
    mkfifo(folder.File("in/fifo.q").c_str(), 0600);

    const int in = ::open(folder.File("in").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    const struct {
        std::string name;
        std::string_view status;
    } cases[] = {
        {"plain.q", kOpened},       {"old.q", kOpened},      {"link.q", kOpened},
        {elsewhere, kOpened},       {"fifo.q", kCannotOpen}, {"folder.q", kCannotOpen},
        {"missing.q", kCannotOpen},
    };
    for (const auto& c : cases) {
        const std::string path = c.name.starts_with('/') ? c.name : folder.File("in/" + c.name);
        TestSource byName;
        TestSource byPath;
        EXPECT_EQ(byName.OpenHead(in, c.name.c_str(), 100), c.status == kOpened) << c.name;
        EXPECT_EQ(byName.Status(), c.status) << c.name;
        byPath.OpenHead(path, 100);
        EXPECT_EQ(byName.Text(), byPath.Text()) << c.name;
        EXPECT_EQ(byName.OpenedFile(), byPath.OpenedFile()) << c.name;
    }
    ::close(in);
}

TEST(TestSourceLoadingTest, UnreadableFileFailsToOpen) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempFolder folder;
    const std::string path = folder.Write("locked.q", "<ANSWER score=1>");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    TestSource source;
    EXPECT_FALSE(source.Open(path));
    EXPECT_EQ(source.Status(), kCannotOpen);
}

TEST(TestSourceLoadingTest, LegacyFileIsConvertedToMarkup) {
    TempFolder folder;
    // CP866: "Тест" as title, a division with one question.
    std::string bytes = "\x92\xa5\xe1\xe2\r\n";
    for (int i = 0; i < 20; ++i) bytes += ")- filler\r\n";
    bytes += ")* 1\r\n)?Q\r\n)! 1\r\nA\r\n";
    TestSource source;
    ASSERT_TRUE(source.Open(folder.Write("old.q", bytes)));
    EXPECT_FALSE(source.IsEncoded());
    EXPECT_EQ(source.TestTitle(), "Тест"_cp1251);
    EXPECT_NE(source.FindTag(0, "division"), -1);
    EXPECT_EQ(source.AttributeInt(source.FindTag(0, "answer"), "score"), 1);
    EXPECT_EQ(source.Text().substr(source.Text().size() - 10), "</html>\n\r\n");
    EXPECT_EQ(source.At(source.LastIndex()), '\n');
}

}  // namespace
}  // namespace ardo
