#include "catalogue/NamesList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ardo {
namespace {

using Names = std::vector<std::string>;

TEST(NamesListTest, SplitsLines) {
    const struct {
        const char* text;
        Names names;
    } cases[] = {
        {"", {}},
        {"Иванов\nПетров\n", {"Иванов", "Петров"}},
        {"Иванов\r\nПетров\r\n", {"Иванов", "Петров"}},
        {"Иванов\r\nПетров", {"Иванов", "Петров"}},  // last line without a line end
        {"\n\nСидоров\n\n", {"", "", "Сидоров", ""}},
        {"a\rb\n", {"a\rb"}},  // a lone CR is part of the name
        {"trailing  \n", {"trailing  "}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseNamesList(c.text), c.names) << c.text;
    }
}

TEST(NamesListTest, LongLineGoesOnAsNextName) {
    const std::string full(kMaxNameLength, 'x');
    EXPECT_EQ(ParseNamesList(full + "\nend"), (Names{full, "end"}));
    EXPECT_EQ(ParseNamesList(full + "yz\n"), (Names{full, "yz"}));
    EXPECT_EQ(ParseNamesList(full + full + "\r\n"), (Names{full, full}));
    const std::string twiceAndOne(2 * kMaxNameLength + 1, 'q');
    EXPECT_EQ(ParseNamesList(twiceAndOne),
              (Names{std::string(511, 'q'), std::string(511, 'q'), "q"}));
}

TEST(NamesListTest, ReadsFileBytesAndToleratesMissingFile) {
    const auto path = std::filesystem::temp_directory_path() / "ardo-names-test.lst";
    {
        std::ofstream file(path, std::ios::binary);
        file << "\xC8\xE2\xE0\xED\xEE\xE2 \xC8.\r\nPetrov";  // "Иванов И." in Windows-1251
    }
    EXPECT_EQ(ReadNamesList(path.string()), (Names{"\xC8\xE2\xE0\xED\xEE\xE2 \xC8.", "Petrov"}));
    std::filesystem::remove(path);
    EXPECT_TRUE(ReadNamesList(path.string()).empty());
}

}  // namespace
}  // namespace ardo
