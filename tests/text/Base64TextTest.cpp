// Base64 of RFC 4648 on its own test vectors (section 10), with the line breaks and
// faults that files bring.

#include <gtest/gtest.h>

#include "text/Base64Text.h"

namespace ardo {
namespace {

TEST(Base64TextTest, StandardVectorsBothWays) {
    const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(Base64Encode(bytes), text);
        EXPECT_EQ(Base64Decode(text), bytes);
    }
    const std::string all = [] {
        std::string s;
        for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
        return s;
    }();
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
}

TEST(Base64TextTest, LineBreaksAndMissingPaddingAreReadFaultsAreNot) {
    EXPECT_EQ(Base64Decode("Zm9v\r\n  YmFy\n"), "foobar");
    EXPECT_EQ(Base64Decode("Zm9vYg"), "foob");
    EXPECT_EQ(Base64Decode("Zm9v!mFy"), std::nullopt);  // not of the alphabet
    EXPECT_EQ(Base64Decode("Zg==Zg=="), std::nullopt);  // a digit after the padding
    EXPECT_EQ(Base64Decode("Zm9vY"), std::nullopt);     // one digit cannot make a byte
}

}  // namespace
}  // namespace ardo
