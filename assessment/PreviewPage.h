#pragma once

#include <string>
#include <string_view>

#include "assessment/TestPageWriter.h"

namespace ardo {

// The page of the editor's preview: the test's markup as the editor holds it (UTF-8 or
// Windows-1251, as a plain test file may be) turned into the program's text the way a
// test file is loaded, and written as the test page of the part of the test the preview
// names, every question shown, none drawn. The page's relative addresses (the test's
// pictures) resolve against testFolder, wherever the page file lies; an empty folder
// leaves them as they are. The page is Windows-1251, like every test page.
std::string PreviewPage(std::string_view markup, std::string_view testFolder,
                        const std::string& modulePath, TestPageWriter::Preview preview);

}  // namespace ardo
