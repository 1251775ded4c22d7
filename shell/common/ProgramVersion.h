#pragma once

#include <QString>

namespace ardo {

// The program's version, "2.60", set once in the top CMakeLists.txt (project VERSION).
QString ProgramVersion();
// The title of the program's windows: "Тарволин v" and the version.
QString ProgramTitle();

}  // namespace ardo
