#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/TempFolder.h"
#include "text/NumberText.h"

namespace ardo {
namespace {

struct ReadCase {
    std::string_view text;
    std::optional<double> value;
};

// As strtod reads in the C locale, but for what no file of ours holds (hexadecimal).
TEST(NumberTextTest, ReadsTheNumberTheTextStartsWith) {
    const ReadCase cases[] = {
        {"50", 50},
        {"-33.33333", -33.33333},
        {"+50", 50},
        {" \t12.5", 12.5},
        {".5", 0.5},
        {"1e2", 100},
        {"2.5E-1", 0.25},
        {"100%", 100},
        {"7 points", 7},
        {"3,5", 3},  // a comma ends the number, as in the C locale
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"-", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(ReadDecimal(c.text), c.value) << c.text;
    }
}

struct WriteCase {
    double value;
    int digits;
    std::string_view text;
};

TEST(NumberTextTest, WritesAsPrintfDoesInTheCLocale) {
    const WriteCase significant[] = {
        {33.3333333, 5, "33.333"},
        {100, 5, "100"},
        {-50, 5, "-50"},
        {0.1, 7, "0.1"},
        {1e-7, 5, "1e-07"},
        {123456789, 5, "1.2346e+08"},
        {83.33333333, 7, "83.33333"},
        {0, 5, "0"},
    };
    for (const WriteCase& c : significant) {
        EXPECT_EQ(WriteSignificant(c.value, c.digits), c.text) << c.value;
    }
    const WriteCase fixed[] = {
        {66.66666, 1, "66.7"}, {100, 1, "100.0"}, {0.125, 2, "0.12"},
        {-0.04, 1, "-0.0"},    {2.5, 0, "2"},     {1.005, 2, "1.00"},
    };
    for (const WriteCase& c : fixed) {
        EXPECT_EQ(WriteFixed(c.value, c.digits), c.text) << c.value;
    }
    // The largest double in full: more digits than any small buffer holds.
    const std::string largest = WriteFixed(std::numeric_limits<double>::max(), 1);
    EXPECT_EQ(largest.size(), 311u);
    EXPECT_TRUE(largest.starts_with("17976931348623157")) << largest;
    EXPECT_TRUE(largest.ends_with(".0")) << largest;
}

// Under a locale with a decimal comma, where strtod and printf take and give commas, the
// numbers stay as the files have them. The locale is compiled into a temporary folder from
// Debian's locale sources (the locales package), since a machine has few locales installed.
TEST(NumberTextTest, TheLocaleDoesNotMatter) {
    testing::TempFolder folder;
    const std::string command =
        "localedef -i ru_RU -f UTF-8 '" + folder.File("ru_RU.UTF-8") + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot make ru_RU.UTF-8";
    setenv("LOCPATH", folder.Path().c_str(), 1);
    const bool russian = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    ASSERT_TRUE(russian);
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);
    const double read = std::strtod("2.5", nullptr);

    const std::optional<double> value = ReadDecimal("2.5");
    const std::string fixed = WriteFixed(2.5, 1);
    const std::string significant = WriteSignificant(33.333333, 5);
    std::setlocale(LC_NUMERIC, "C");

    EXPECT_STREQ(printed, "2,5");  // the locale is in force
    EXPECT_EQ(read, 2);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(fixed, "2.5");
    EXPECT_EQ(significant, "33.333");
}

}  // namespace
}  // namespace ardo
