#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "documents/TestSource.h"
#include "tests/support/TestFiles.h"

namespace ardo {
namespace {

using testing::TempFolder;

std::string Encode(const TestSource& source, const std::string& password) {
    std::ostringstream out;
    EXPECT_EQ(source.Save(out, true, password), 0);
    return out.str();
}

std::string SavePlain(const TestSource& source) {
    std::ostringstream out;
    EXPECT_EQ(source.Save(out, false, ""), 0);
    return out.str();
}

std::string FromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return bytes;
}

// A password of 20 bytes leaves no room for filler, so the whole file is fixed. The bytes
// after the magic were worked out by hand from the running-XOR rule with the built-in key.
TEST(EncodedFileTest, EnciphersWithTheFileKeyAndARunningXor) {
    TestSource source;
    source.LoadMarkup("<answer score=1>\xC0");
    const std::string expected =
        "<Encoded Q-File>" +
        FromHex("3265056e0063066f1873407b0f6819670b33077961513e07244c2b147314730f690d2e1222eba3fe");
    EXPECT_EQ(Encode(source, "abcdefghijklmnopqrst"), expected);

    TempFolder folder;
    TestSource decoded;
    ASSERT_TRUE(decoded.Open(folder.Write("vector.q", expected)));
    EXPECT_TRUE(decoded.IsEncoded());
    EXPECT_EQ(decoded.StoredPassword(), "abcdefghijklmnopqrst");
    EXPECT_EQ(decoded.Text(), "<answer score=1>\xC0\r\n\r\n");
}

TEST(EncodedFileTest, RoundTripAddsExactlyOneCrLf) {
    TestSource source;
    source.LoadMarkup("<title>T</title>\r\n<question>Q<answer score=1>A");
    const std::string loaded(source.Text());  // the markup and the CR LF of loading
    const std::string encoded = Encode(source, "secret");
    EXPECT_EQ(encoded.size(), 16 + 21 + loaded.size());

    TempFolder folder;
    TestSource decoded;
    ASSERT_TRUE(decoded.Open(folder.Write("enc.q", encoded)));
    EXPECT_TRUE(decoded.IsEncoded());
    EXPECT_EQ(decoded.StoredPassword(), "secret");
    EXPECT_EQ(decoded.LastIndex(), static_cast<int>(encoded.size()) - 36);
    EXPECT_EQ(decoded.TestTitle(), "T");
    EXPECT_EQ(SavePlain(decoded), loaded + "\r\n");
}

TEST(EncodedFileTest, TwoEncodingsDifferYetDecodeAlike) {
    TestSource source;
    source.LoadMarkup("<question>Q<answer score=1>A");
    std::srand(7);
    const std::string first = Encode(source, "abc");
    const std::string second = Encode(source, "abc");
    // Magic and "abc" NUL are the same; the filler and every byte after it differ.
    EXPECT_EQ(first.substr(0, 20), second.substr(0, 20));
    EXPECT_NE(first.substr(21), second.substr(21));
    EXPECT_NE(first.back(), second.back());

    TempFolder folder;
    TestSource a;
    TestSource b;
    ASSERT_TRUE(a.Open(folder.Write("a.q", first)));
    ASSERT_TRUE(b.Open(folder.Write("b.q", second)));
    EXPECT_EQ(a.Text(), b.Text());
    EXPECT_EQ(a.StoredPassword(), "abc");
    EXPECT_EQ(b.StoredPassword(), "abc");
}

TEST(EncodedFileTest, PasswordBlockKeepsTwentyBytesAndSaveNeedsText) {
    TestSource source;
    source.LoadMarkup("<insert item=x>");
    TempFolder folder;
    TestSource decoded;
    ASSERT_TRUE(decoded.Open(folder.Write("long.q", Encode(source, std::string(25, 'p')))));
    EXPECT_EQ(decoded.StoredPassword(), std::string(20, 'p'));
    ASSERT_TRUE(decoded.Open(folder.Write("empty.q", Encode(source, ""))));
    EXPECT_EQ(decoded.StoredPassword(), "");

    const TestSource empty;
    std::ostringstream out;
    EXPECT_EQ(empty.Save(out, true, "abc"), -1);
    EXPECT_EQ(empty.Save(out, false, ""), -1);
    EXPECT_TRUE(out.str().empty());
}

TEST(EncodedFileTest, DamagedFileDecodesToOtherBytesWithoutFailing) {
    TestSource source;
    source.LoadMarkup("<insert item=x>");
    std::string encoded = Encode(source, "abc");
    encoded[17] = static_cast<char>(encoded[17] ^ 0x55);  // in the password block
    encoded[40] = static_cast<char>(encoded[40] ^ 0x55);  // in the body
    TempFolder folder;
    TestSource decoded;
    ASSERT_TRUE(decoded.Open(folder.Write("bad.q", encoded)));
    EXPECT_NE(decoded.StoredPassword(), "abc");
    EXPECT_NE(decoded.Text(), std::string(source.Text()) + "\r\n");
}

}  // namespace
}  // namespace ardo
