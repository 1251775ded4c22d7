#include "assessment/PreviewPage.h"

#include <gtest/gtest.h>

#include <string>

#include "text/Cp1251.h"

namespace ardo {
namespace {

// The editor's text of a test as a teacher on Linux writes it: UTF-8, a sign that
// Windows-1251 lacks, a picture beside the test, two divisions.
const char kEditorText[] =
    "<html><head><title>Корни</title></head>\n"
    "<mark>2</mark><mark score=\"50%\">5</mark>\n"
    "<body><h1>Корни</h1>\n"
    "<division><question>√9 = ?<img src=\"pictures/root.png\">"
    "<answer score=\"1\">3<answer score=\"0\">9\n"
    "<question>√16 = ?<answer score=\"1\">4<answer score=\"0\">8</division>\n"
    "<division><question>Один<answer score=\"1\">да</division>\n"
    "</body></html>\n";

TEST(PreviewPageTest, PageOfTheEditorsTextInTheProgramsCodePage) {
    const std::string page =
        PreviewPage(kEditorText, "/home/учитель/тесты", "/usr/bin/ardo", {0, 1});
    // The one question asked for, its text in Windows-1251 with the missing sign as a
    // reference, as a test file's would be.
    EXPECT_NE(page.find("&#8730;16 = ?"), std::string::npos) << page;
    EXPECT_EQ(page.find("&#8730;9"), std::string::npos);
    EXPECT_EQ(page.find("Один"_cp1251), std::string::npos);
    EXPECT_NE(page.find(std::string("<h1>") + std::string("Корни"_cp1251) + "</h1>"),
              std::string::npos);
    // The picture is found beside the test, not beside the preview's own page file.
    EXPECT_NE(page.find("<base href=\"file:///home/%D1%83%D1%87%D0%B8%D1%82%D0%B5%D0%BB%D1%8C/"
                        "%D1%82%D0%B5%D1%81%D1%82%D1%8B/\">"),
              std::string::npos)
        << page;

    const std::string whole = PreviewPage(kEditorText, "", "/usr/bin/ardo", {});
    EXPECT_NE(whole.find("&#8730;9"), std::string::npos);
    EXPECT_NE(whole.find("Один"_cp1251), std::string::npos);
    EXPECT_EQ(whole.find("<base"), std::string::npos);
}

}  // namespace
}  // namespace ardo
