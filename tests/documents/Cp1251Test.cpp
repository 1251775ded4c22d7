#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text/Cp1251.h"

namespace ardo {
namespace {

TEST(Cp1251Test, EveryByteSurvivesARoundTripThroughUtf8) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
    EXPECT_EQ(Cp1251ToUtf8("Ёж №"_cp1251), "Ёж №");
}

TEST(Cp1251Test, Utf8ToCp1251ReplacesWhatItCannotTake) {
    const struct {
        const char* what;
        std::string_view utf8;
        std::string_view cp1251;
    } cases[] = {
        {"Cyrillic and signs", "Иван €", "\xC8\xE2\xE0\xED \x88"},
        {"outside the code page", "a😀b", "a?b"},
        {"cut short", "a\xD0", "a?"},
        {"lone continuation byte", "\x80z", "?z"},
        // Overlong forms and surrogates are not UTF-8: they must not turn into ASCII
        // characters such as "<", "/" or a NUL.
        {"overlong <", "\xC0\xBC", "??"},
        {"overlong NUL", "\xC0\x80", "??"},
        {"overlong / in three bytes", "\xE0\x80\xAF", "???"},
        {"overlong in four bytes", "\xF0\x80\x81\xBC", "????"},
        {"surrogate", "\xED\xA0\x80", "???"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.what;
}

}  // namespace
}  // namespace ardo
