#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace ardo {

// The test files, the names list, the journal and the passwords are Windows-1251 bytes;
// the widgets show QString. These two are the only crossing between them.
QString FromCp1251(std::string_view text);
// Characters that Windows-1251 lacks become '?'.
std::string ToCp1251(const QString& text);

}  // namespace ardo
