#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "documents/SealedFile.h"
#include "documents/TestKeyring.h"
#include "documents/TestSource.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using testing::TempFolder;
using Check = TestSource::PasswordCheck;

const std::string kPassword = "Пароль1"_cp1251.data();
const std::string kMarkup =
    "<html><head><title>Проверка</title></head><body>\r\n"
    "<question>Столица Франции?<answer score=\"7\">Париж<answer score=\"-3\">Лион\r\n"
    "</body></html>"_cp1251.data();

std::string SealMarkup(std::string_view markup, const std::string& password) {
    TestSource source;
    source.LoadMarkup(markup);
    std::ostringstream out;
    EXPECT_TRUE(source.SaveSealed(out, password));
    return out.str();
}

// One test sealed once for the whole suite: a derivation takes a tenth of a second.
const std::string& Sealed() {
    static const std::string sealed = SealMarkup(kMarkup, kPassword);
    return sealed;
}

std::string Flipped(std::string bytes, std::size_t position) {
    bytes[position] = static_cast<char>(bytes[position] ^ 0x01);
    return bytes;
}

class SealedFileTest : public ::testing::Test {
protected:
    void SetUp() override { TestKeyring::Process().Forget(); }
    void TearDown() override { TestKeyring::Process().Forget(); }

    // Opens the bytes as a test file; true when its text is held.
    bool Opens(const std::string& bytes, TestSource& source) const {
        return source.Open(m_folder.Write("test.q", bytes));
    }

    TempFolder m_folder;
};

// What a reader who knows every method of the program gets from a sealed file: the title,
// and nothing of the questions, answers, scores or password, neither from the bytes nor
// from deciphering them as the encoded form is deciphered.
TEST_F(SealedFileTest, RevealsNothingButTheTitle) {
    const std::string& sealed = Sealed();
    EXPECT_TRUE(sealed.starts_with("<Sealed Q-File>\n"));
    EXPECT_NE(sealed.find("Проверка"_cp1251), std::string::npos);
    for (const std::string_view secret :
         {"Столица"_cp1251, "Париж"_cp1251, "Лион"_cp1251, std::string_view("score"),
          std::string_view("answer"), std::string_view("question"), std::string_view("\"7\""),
          std::string_view(kPassword)}) {
        EXPECT_EQ(sealed.find(secret), std::string::npos) << Cp1251ToUtf8(secret);
    }

    std::string asEncoded = sealed;
    asEncoded.replace(0, 16, "<Encoded Q-File>");
    TestSource decoded;
    ASSERT_TRUE(Opens(asEncoded, decoded));
    EXPECT_NE(decoded.StoredPassword(), kPassword);
    for (const std::string_view secret : {"Париж"_cp1251, std::string_view("score"),
                                          std::string_view("answer"), std::string_view("\"7\"")}) {
        EXPECT_EQ(decoded.Text().find(secret), std::string::npos) << Cp1251ToUtf8(secret);
    }

    // Sealed again, the same test under the same password gives other bytes everywhere
    // after the fixed fields (a new salt, a new stream).
    const std::string again = SealMarkup(kMarkup, kPassword);
    ASSERT_EQ(again.size(), sealed.size());
    EXPECT_EQ(again.substr(0, 26), sealed.substr(0, 26));
    EXPECT_NE(again.substr(26, 16), sealed.substr(26, 16));
    EXPECT_NE(again.substr(again.size() - 40), sealed.substr(sealed.size() - 40));
}

TEST_F(SealedFileTest, LockedUntilItsPasswordThenKeptForTheRun) {
    TestSource source;
    EXPECT_FALSE(Opens(Sealed(), source));
    EXPECT_TRUE(source.IsLocked());
    EXPECT_TRUE(source.IsSealed());
    EXPECT_TRUE(source.IsEncoded());
    EXPECT_FALSE(source.HasText());
    EXPECT_EQ(source.TestTitle(), "Проверка"_cp1251);
    EXPECT_EQ(source.FindTag(0, "question"), -1);
    EXPECT_STREQ(source.Status(),
                 "Тест зашифрован надёжно: чтобы открыть его, нужен пароль учителя"_cp1251.data());
    EXPECT_EQ(TestSource::DetectFormat(std::string_view(Sealed())), TestFileFormat::Sealed);
    std::istringstream stream(Sealed());
    EXPECT_EQ(TestSource::DetectFormat(stream), TestFileFormat::Sealed);

    for (const std::string& wrong :
         {std::string("пароль1"_cp1251), std::string("Пароль"_cp1251), std::string()}) {
        EXPECT_EQ(source.Unlock(wrong), Check::Wrong) << Cp1251ToUtf8(wrong);
        EXPECT_TRUE(source.IsLocked());
    }
    EXPECT_STREQ(source.Status(), "Неверно введен пароль"_cp1251.data());

    ASSERT_EQ(source.Unlock(kPassword), Check::Accepted);
    EXPECT_FALSE(source.IsLocked());
    EXPECT_EQ(source.Text(), kMarkup + "\r\n");
    EXPECT_EQ(source.StoredBytes(), kMarkup);
    EXPECT_EQ(source.StoredPassword(), "");
    EXPECT_EQ(source.AttributeInt(source.FindTag(0, "answer"), "score"), 7);
    // An open sealed test still tells a wrong password from its own.
    EXPECT_EQ(source.Unlock("Пароль2"_cp1251), Check::Wrong);
    EXPECT_EQ(source.Unlock(kPassword), Check::Accepted);

    // Every later opening in this run reads it without the password, until the keys are
    // forgotten (the program ends).
    TestSource later;
    EXPECT_TRUE(Opens(Sealed(), later));
    EXPECT_TRUE(later.IsSealed());
    EXPECT_EQ(later.TestTitle(), "Проверка"_cp1251);
    TestKeyring::Process().Forget();
    EXPECT_FALSE(Opens(Sealed(), later));
    EXPECT_TRUE(later.IsLocked());
}

TEST_F(SealedFileTest, RoundTripsTheStoredBytesExactly) {
    const std::string piece(SealedFile::kPieceSize, 'x');
    const struct {
        const char* name;
        std::string stored;
    } cases[] = {
        {"Windows-1251 with line ends", kMarkup + "\r\n"},
        {"UTF-8", "<title>Корень √2</title><question>α?<answer score=1>β"},
        {"one whole piece", "<answer score=1>" + piece.substr(16)},
        {"more than two pieces", "<answer score=1>" + piece + piece + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestKeyring::Process().Forget();
        TestSource plain;
        ASSERT_TRUE(plain.Open(m_folder.Write("plain.q", c.stored)));
        EXPECT_EQ(plain.StoredBytes(), c.stored);
        std::ostringstream out;
        ASSERT_TRUE(plain.SaveSealed(out, kPassword));

        TestSource sealed;
        EXPECT_FALSE(Opens(out.str(), sealed));
        ASSERT_EQ(sealed.Unlock(kPassword), Check::Accepted);
        EXPECT_EQ(sealed.StoredBytes(), c.stored);
        EXPECT_EQ(sealed.Text(), plain.Text());
        EXPECT_EQ(sealed.WasUtf8(), plain.WasUtf8());
        EXPECT_EQ(sealed.TestTitle(), plain.TestTitle());
    }
}

// With the key at hand (as after the password), any one changed bit, a cut or an added byte
// keeps the test from opening; with the right password the change is named as such.
TEST_F(SealedFileTest, EveryChangedByteIsRefused) {
    const std::string& sealed = Sealed();
    {
        TestSource source;
        EXPECT_FALSE(Opens(sealed, source));
        ASSERT_EQ(source.Unlock(kPassword), Check::Accepted);
    }
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        TestSource source;
        EXPECT_FALSE(Opens(Flipped(sealed, i), source)) << "byte " << i;
        EXPECT_FALSE(source.HasText()) << "byte " << i;
    }
    for (const std::string& changed :
         {sealed.substr(0, sealed.size() - 1), sealed.substr(0, sealed.size() - 17), sealed + '\0',
          sealed + sealed.substr(sealed.size() - 17)}) {
        TestSource source;
        EXPECT_FALSE(Opens(changed, source)) << changed.size();
    }

    const std::size_t titleAt = sealed.find("Проверка"_cp1251);
    const std::string damaged =
        "Файл теста изменён или повреждён: программа его не откроет"_cp1251.data();
    const struct {
        const char* name;
        std::size_t position;
        Check expected;
    } cases[] = {
        {"title", titleAt, Check::Refused},
        {"last byte", sealed.size() - 1, Check::Refused},
        {"stream header", titleAt + 9, Check::Refused},
        {"salt", 30, Check::Wrong},
        {"key check", 45, Check::Wrong},
    };
    TestKeyring::Process().Forget();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSource source;
        EXPECT_FALSE(Opens(Flipped(sealed, c.position), source));
        ASSERT_TRUE(source.IsLocked());
        EXPECT_EQ(source.Unlock(kPassword), c.expected);
        EXPECT_FALSE(source.HasText());
        if (c.expected == Check::Refused) {
            EXPECT_EQ(source.Status(), damaged);
            EXPECT_FALSE(source.IsLocked());
        }
    }
}

// A header asking for a derivation beyond what a school computer has, or of a version this
// program does not know, is refused before anything is derived.
TEST_F(SealedFileTest, HostileOrUnknownHeadersAreRefused) {
    const std::string& sealed = Sealed();
    const auto withField = [&](std::size_t at, std::string_view bytes) {
        std::string changed = sealed;
        changed.replace(at, bytes.size(), bytes);
        return changed;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"version 2", withField(16, "\x02")},
        {"another algorithm", withField(17, "\x07")},
        {"a thousand passes", withField(18, std::string("\xE8\x03\0\0", 4))},
        {"no passes", withField(18, std::string("\0\0\0\0", 4))},
        {"16 GiB of memory", withField(22, std::string("\0\0\0\x01", 4))},
        {"a title longer than the file", withField(58, "\xFF\xFF")},
        {"the magic alone", "<Sealed Q-File>\n"},
        {"cut in the header", sealed.substr(0, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SealedFile::ReadHeader(c.bytes));
        TestSource source;
        EXPECT_FALSE(Opens(c.bytes, source));
        EXPECT_FALSE(source.IsLocked());
        EXPECT_FALSE(source.IsEncoded());
        EXPECT_EQ(source.Status(),
                  std::string("Файл теста изменён или повреждён: программа его не откроет"_cp1251));
    }
}

TEST_F(SealedFileTest, KeyringKeepsOnlyFittingKeys) {
    const std::optional<SealedFile::Header> header = SealedFile::ReadHeader(Sealed());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->title, "Проверка"_cp1251);
    EXPECT_EQ(header->operations, SealedFile::kOperations);
    EXPECT_EQ(header->memoryKib, SealedFile::kMemoryKib);
    const std::optional<SealedFile::Key> right = SealedFile::DeriveKey(*header, kPassword);
    ASSERT_TRUE(right);
    EXPECT_TRUE(SealedFile::KeyFits(*header, *right));
    SealedFile::Key wrong = *right;
    wrong[0] ^= 1;
    EXPECT_FALSE(SealedFile::KeyFits(*header, wrong));

    TestKeyring keyring;
    keyring.Remember(*header, wrong);
    EXPECT_FALSE(keyring.KeyFor(*header));
    keyring.Remember(*header, *right);
    EXPECT_EQ(keyring.KeyFor(*header), right);
    SealedFile::Header other = *header;
    other.salt[0] ^= 1;
    EXPECT_FALSE(keyring.KeyFor(other));
    EXPECT_EQ(SealedFile::Unseal(Sealed(), *header, *right), kMarkup);
    EXPECT_FALSE(SealedFile::Unseal(Sealed(), *header, wrong));
    keyring.Forget();
    EXPECT_FALSE(keyring.KeyFor(*header));
}

}  // namespace
}  // namespace ardo
