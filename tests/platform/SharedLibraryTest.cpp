// A library opened by its soname while the program runs: one that is not there is said by
// name, a function it has is the real one, and of those it lacks the first is named.

#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace ardo {
namespace {

using Length = std::size_t (*)(const char*);

TEST(SharedLibraryTest, ALibraryThatIsNotThereIsNamedAndHasNoFunctions) {
    const SharedLibrary library("libardo-no-such-library.so.1");
    EXPECT_FALSE(library.IsOpen());
    EXPECT_NE(library.Error().find("libardo-no-such-library.so.1"), std::string::npos)
        << library.Error();
    Length length = nullptr;
    std::string missing;
    library.Find("strlen", length, missing);
    EXPECT_EQ(length, nullptr);
    EXPECT_EQ(missing, "strlen");
}

TEST(SharedLibraryTest, FoundFunctionsWorkAndTheFirstMissingOneIsKept) {
    const SharedLibrary library("libc.so.6");
    ASSERT_TRUE(library.IsOpen()) << library.Error();
    Length length = nullptr;
    Length absent = nullptr;
    Length alsoAbsent = nullptr;
    std::string missing;
    library.Find("strlen", length, missing);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("шесть"), 10u);
    EXPECT_EQ(missing, "");
    library.Find("ardo_no_such_function", absent, missing);
    library.Find("ardo_nor_this_one", alsoAbsent, missing);
    EXPECT_EQ(absent, nullptr);
    EXPECT_EQ(alsoAbsent, nullptr);
    EXPECT_EQ(missing, "ardo_no_such_function");
}

}  // namespace
}  // namespace ardo
