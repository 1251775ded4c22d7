#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "documents/EncryptionTool.h"
#include "documents/ReplaceFile.h"
#include "documents/TestKeyring.h"
#include "tests/support/TestFiles.h"

namespace ardo {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using Action = EncryptionTool::Action;
using Kind = EncryptionTool::Outcome::Kind;

std::string EncodedFile(const std::string& password) {
    TestSource source;
    source.LoadMarkup("<title>T</title><answer score=1>");
    std::ostringstream out;
    source.Save(out, true, password);
    return out.str();
}

TEST(EncryptionToolTest, SourceSetsActionAndCaption) {
    TempFolder folder;
    EncryptionTool tool;
    EXPECT_EQ(tool.ActionCaption(), EncryptionTool::kCaptionNone);

    ASSERT_TRUE(tool.OpenSource(folder.Write("plain.q", "<answer score=1>")));
    EXPECT_EQ(tool.SourceAction(), Action::Encrypt);
    EXPECT_EQ(tool.ActionCaption(), "Зашифровать"_cp1251);

    ASSERT_TRUE(tool.OpenSource(folder.Write("enc.q", EncodedFile("abc"))));
    EXPECT_EQ(tool.SourceAction(), Action::Decrypt);
    EXPECT_EQ(tool.ActionCaption(), "Расшифровать"_cp1251);

    EXPECT_FALSE(tool.OpenSource(folder.Write("notes.txt", "hello")));
    EXPECT_EQ(tool.SourceAction(), Action::None);
    EXPECT_EQ(tool.ActionCaption(), "Зашифровать/Расшифровать"_cp1251);
}

TEST(EncryptionToolTest, NewPasswordChecks) {
    const std::string_view length = EncryptionTool::kMessagePasswordLength;
    const std::string_view differ = EncryptionTool::kMessagePasswordsDiffer;
    const struct {
        std::string password;
        std::string confirmation;
        std::string_view message;
    } cases[] = {
        {"abc", "abc", {}},     {std::string(19, 'x'), std::string(19, 'x'), {}},
        {"ab", "ab", length},   {std::string(20, 'x'), std::string(20, 'x'), length},
        {"ab", "abc", length},  // the length is checked first
        {"abc", "abd", differ}, {"abc", "ABC", differ},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncryptionTool::CheckNewPassword(c.password, c.confirmation), c.message)
            << c.password << " / " << c.confirmation;
    }
}

TEST(EncryptionToolTest, StoredPasswordComparesExactly) {
    TempFolder folder;
    EncryptionTool tool;
    ASSERT_TRUE(tool.OpenSource(folder.Write("enc.q", EncodedFile("Secret"))));
    EXPECT_EQ(tool.CheckPassword("Secret"), "");
    EXPECT_EQ(tool.CheckPassword("secret"), EncryptionTool::kMessageWrongPassword);
    EXPECT_EQ(tool.CheckPassword("Secret "), EncryptionTool::kMessageWrongPassword);
    // Decrypting writes nothing without the right password.
    const EncryptionTool::Outcome outcome = tool.WriteResult(folder.File("out.q"), "secret");
    EXPECT_EQ(outcome.message, EncryptionTool::kMessageWrongPassword);
    EXPECT_FALSE(std::filesystem::exists(folder.File("out.q")));
}

TEST(EncryptionToolTest, RunAsksOnlyAfterTheSourceOpened) {
    TempFolder folder;
    int asked = 0;
    EncryptionTool::Prompts prompts;
    prompts.askPassword = [&asked]() -> std::optional<std::string> {
        ++asked;
        return std::nullopt;
    };
    prompts.askNewPassword = [&asked]() -> std::optional<EncryptionTool::NewPassword> {
        ++asked;
        return EncryptionTool::NewPassword{"abcd", "abce"};
    };
    EncryptionTool tool;
    const std::string result = folder.File("out.q");

    EXPECT_EQ(tool.Run(folder.File("missing.q"), result, prompts).message,
              EncryptionTool::kMessageSourceNotOpened);
    EXPECT_EQ(asked, 0);

    EXPECT_EQ(tool.Run(folder.Write("plain.q", "<insert item=x>"), result, prompts).message,
              EncryptionTool::kMessagePasswordsDiffer);
    EXPECT_EQ(tool.Run(folder.Write("enc.q", EncodedFile("abc")), result, prompts).kind,
              Kind::Cancelled);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(std::filesystem::exists(result));
}

// Sealing in place and decrypting back gives the very bytes of the plain file (the encoded
// form adds a line end each way); a wrong password or a changed file writes nothing.
TEST(EncryptionToolTest, SealedFormRoundTripsByteForByte) {
    TempFolder folder;
    TestKeyring::Process().Forget();
    const std::string plain = "<title>T</title>\r\n<question>Q<answer score=5>A\r\n";
    const std::string path = folder.Write("test.q", plain);
    std::string typed = "secret";
    EncryptionTool::Prompts prompts;
    prompts.askPassword = [&typed]() -> std::optional<std::string> { return typed; };
    prompts.askNewPassword = [&typed]() -> std::optional<EncryptionTool::NewPassword> {
        return EncryptionTool::NewPassword{typed, typed};
    };

    EncryptionTool tool;
    const EncryptionTool::Outcome sealed =
        tool.Run(path, path, prompts, Action::Encrypt, TestFileFormat::Sealed);
    EXPECT_EQ(sealed.message, EncryptionTool::kMessageSealed);
    const std::string sealedBytes = ReadBytes(path);
    ASSERT_TRUE(sealedBytes.starts_with("<Sealed Q-File>\n"));
    EXPECT_EQ(sealedBytes.find("score"), std::string::npos);

    EXPECT_EQ(tool.Run(path, path, prompts, Action::Encrypt).message,
              EncryptionTool::kMessageAlreadyEncoded);
    ASSERT_TRUE(tool.OpenSource(path));
    EXPECT_EQ(tool.SourceAction(), Action::Decrypt);

    typed = "Secret";
    EXPECT_EQ(tool.Run(path, folder.File("out.q"), prompts).message,
              EncryptionTool::kMessageWrongPassword);
    std::string changed = sealedBytes;
    changed.back() = static_cast<char>(changed.back() ^ 1);
    const std::string changedPath = folder.Write("changed.q", changed);
    typed = "secret";
    EXPECT_EQ(tool.Run(changedPath, folder.File("out.q"), prompts).message,
              "Файл теста изменён или повреждён: программа его не откроет"_cp1251);
    EXPECT_FALSE(std::filesystem::exists(folder.File("out.q")));
    EXPECT_EQ(ReadBytes(changedPath), changed);

    const EncryptionTool::Outcome decrypted = tool.Run(path, path, prompts, Action::Decrypt);
    EXPECT_EQ(decrypted.message, EncryptionTool::kMessageDecrypted);
    EXPECT_EQ(ReadBytes(path), plain);
    TestKeyring::Process().Forget();
}

TEST(EncryptionToolTest, FailedWriteKeepsTheOldFile) {
    TempFolder folder;
    const std::string path = folder.Write("test.q", "old contents");
    const bool written = ReplaceFile(path, [](std::ostream& out) {
        out << "half of the new";
        out.setstate(std::ios::badbit);  // as a full disk would
    });
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(path), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);  // the temporary file is gone

    EXPECT_TRUE(ReplaceFile(path, [](std::ostream& out) { out << "new"; }));
    EXPECT_EQ(ReadBytes(path), "new");
}

TEST(EncryptionToolTest, ReplacingKeepsPermissionsAndFollowsLinks) {
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string target = folder.Write("target.q", "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(target, folder.File("link.q"));

    ASSERT_TRUE(ReplaceFile(folder.File("link.q"), [](std::ostream& out) { out << "new"; }));
    EXPECT_TRUE(fs::is_symlink(folder.File("link.q")));
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(EncryptionToolTest, NewContentIsNeverMoreOpenThanTheFileItReplaces) {
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string target = folder.Write("private.q", "old");
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(target, ownerOnly);

    fs::perms widest = fs::perms::none;
    ASSERT_TRUE(ReplaceFile(target, [&](std::ostream& out) {
        out << "decrypted test";
        out.flush();
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path())) {
            widest |= entry.status().permissions() & fs::perms::all;
        }
    }));
    EXPECT_EQ(widest, ownerOnly);  // no one else could read it while it was written
    EXPECT_EQ(ReadBytes(target), "decrypted test");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, ownerOnly);
}

}  // namespace
}  // namespace ardo
