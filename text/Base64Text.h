#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ardo {

// Base64 of RFC 4648 (the standard alphabet, "=" padding), as XML files carry pictures.

std::string Base64Encode(std::string_view bytes);

// The bytes, or nothing when the text is not Base64. Blanks and line ends anywhere are
// passed over, as files wrap the text in lines; the padding may be left out.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace ardo
