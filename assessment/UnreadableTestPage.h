#pragma once

#include <ostream>
#include <string>

namespace ardo {

// The short page shown in place of any page of a test whose file did not open as a test:
// it names the file (a path of the system, UTF-8, shown in the page's code page) and the loader's
// status text (Windows-1251), and leads back to the start dialog.
void WriteUnreadableTestPage(std::ostream& out, const std::string& testPath,
                             const std::string& status);

}  // namespace ardo
