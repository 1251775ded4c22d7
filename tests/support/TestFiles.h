#pragma once

#include <string>
#include <string_view>

#include "tests/support/TempFolder.h"

namespace ardo::testing {

// The whole file as bytes; empty when it does not open.
std::string ReadBytes(const std::string& path);
// Writes the bytes, replacing the file.
void WriteBytes(const std::string& path, std::string_view bytes);
bool FileExists(const std::string& path);
// The path of a file under tests/fixtures.
std::string FixturePath(std::string_view relative);
// Copies a fixture into the folder under the given name (its own name when empty) and
// returns the copy's path.
std::string CopyFixture(const TempFolder& folder, std::string_view relative,
                        std::string_view name = {});

// Percent-encodes every byte outside letters, digits and "-._/", as the engine hands over
// the query of a request.
std::string PercentEncode(std::string_view value);

}  // namespace ardo::testing
