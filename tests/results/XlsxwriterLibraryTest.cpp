// libxlsxwriter opened on first use: the program's own opens with every function it calls
// (a library that is missing or is not the one is refused as PostgresLibraryTest shows, by
// the same code; the workbooks written are checked by XlsxExportTest).

#include "results/XlsxwriterLibrary.h"

#include <gtest/gtest.h>

namespace ardo {
namespace {

TEST(XlsxwriterLibraryTest, TheProgramsLibraryIsOpenedOnceWithEveryFunction) {
    const XlsxwriterLibrary& library = XlsxwriterLibrary::Shared();
    ASSERT_TRUE(library.Loaded()) << library.Error();
    EXPECT_EQ(&XlsxwriterLibrary::Shared(), &library);
    EXPECT_NE(library->workbook_new_opt, nullptr);
    EXPECT_NE(library->worksheet_write_datetime, nullptr);
}

}  // namespace
}  // namespace ardo
