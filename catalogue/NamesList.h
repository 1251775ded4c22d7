#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ardo {

// The longest name one line of the names list gives; a longer line goes on as the next
// name.
inline constexpr std::size_t kMaxNameLength = 511;

// The names of a names list ("names.lst", Windows-1251, one name a line), in file order.
// CR LF counts as one line end; the last line counts without a line end too; an empty line
// gives an empty name. A missing file gives no names.
std::vector<std::string> ReadNamesList(const std::string& path);
std::vector<std::string> ParseNamesList(std::string_view text);

}  // namespace ardo
