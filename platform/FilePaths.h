#pragma once

#include <string>

namespace ardo {

// The folder part of a path, without its last separator; "." for a bare file name.
std::string DirectoryOf(const std::string& path);

// A path taken relative to a folder, an absolute one unchanged.
std::string ResolveAgainst(const std::string& folder, const std::string& path);

// The full path of the running program file.
std::string ModulePath();

}  // namespace ardo
