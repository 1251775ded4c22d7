#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "documents/TestSource.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

const std::string kUtf8Test =
    "\xEF\xBB\xBF<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=UTF-8\"><title>Алгебра: √ и ≤</title></head><body>\n"
    "<mark score=1>Зачёт ✓</mark>\n"
    "<division><question>√4 = ?<answer score=1>2<answer score=0>±2</division></body></html>";

TEST(Utf8LoadingTest, Utf8TestIsHeldAsWindows1251WithReferences) {
    TempFolder folder;
    const std::string path = folder.Write("algebra.q", kUtf8Test);
    TestSource source;
    ASSERT_TRUE(source.Open(path));
    EXPECT_TRUE(source.WasUtf8());
    EXPECT_EQ(source.TestTitle(),
              std::string("Алгебра: "_cp1251) + "&#8730; " + std::string("и"_cp1251) + " &#8804;");
    EXPECT_EQ(source.ReferenceCount(), 4);  // √ ≤ ✓ √; ± is in Windows-1251
    const std::string_view text = source.Text();
    EXPECT_TRUE(text.starts_with("<html>")) << "the byte order mark is gone";
    EXPECT_NE(text.find("charset=windows-1251\">"), std::string_view::npos);
    EXPECT_EQ(text.find("UTF-8"), std::string_view::npos);
    EXPECT_NE(text.find(std::string("Зачёт &#10003;</mark>"_cp1251)), std::string_view::npos);
    EXPECT_NE(text.find(std::string("<answer score=0>±2"_cp1251)), std::string_view::npos);
    EXPECT_TRUE(text.ends_with("</html>\r\n"));

    // The file is left as it was, and saving writes it back as stored.
    EXPECT_EQ(ReadBytes(path), kUtf8Test);
    std::ostringstream saved;
    source.Save(saved, false, {});
    EXPECT_EQ(saved.str(), kUtf8Test + "\r\n");
}

TEST(Utf8LoadingTest, Windows1251TestIsHeldAsStored) {
    const std::string bytes =
        Utf8ToCp1251("<title>Физика</title><meta charset=utf-8><answer score=1>Да");
    TempFolder folder;
    TestSource source;
    ASSERT_TRUE(source.Open(folder.Write("physics.q", bytes)));
    EXPECT_FALSE(source.WasUtf8());
    EXPECT_TRUE(source.Shifts().empty());
    EXPECT_EQ(source.Text(), bytes + "\r\n");  // its meta is the author's business
}

TEST(Utf8LoadingTest, EncodedUtf8TestIsConvertedAfterDecoding) {
    TestSource plain;
    plain.LoadMarkup(kUtf8Test);
    std::ostringstream encoded;
    ASSERT_EQ(plain.Save(encoded, true, "secret"), 0);

    TempFolder folder;
    TestSource source;
    ASSERT_TRUE(source.Open(folder.Write("algebra.q", encoded.str())));
    EXPECT_TRUE(source.IsEncoded());
    EXPECT_TRUE(source.WasUtf8());
    EXPECT_EQ(source.StoredPassword(), "secret");
    // Each load appends CR LF, the encoded body included.
    EXPECT_EQ(source.Text(), std::string(plain.Text()) + "\r\n");
    // Decrypting gives back the teacher's UTF-8 file.
    std::ostringstream decrypted;
    source.Save(decrypted, false, {});
    EXPECT_EQ(decrypted.str(), kUtf8Test + "\r\n\r\n");
}

TEST(Utf8LoadingTest, ShiftsFollowTheRenamedCharset) {
    TestSource source;
    source.LoadMarkup("<meta charset='utf8'>√<answer>");
    EXPECT_EQ(source.Text(), "<meta charset='windows-1251'>&#8730;<answer>\r\n");
    ASSERT_EQ(source.Shifts().size(), 2u);
    EXPECT_EQ(source.Shifts()[0].position, 15);
    EXPECT_EQ(source.Shifts()[0].bytes, 12);
    EXPECT_EQ(source.Shifts()[0].characters, 4);
    EXPECT_EQ(source.Shifts()[1].position, 29);
    EXPECT_EQ(source.Text().substr(29, 7), "&#8730;");
}

}  // namespace
}  // namespace ardo
