#pragma once

#include <string>
#include <string_view>

#include "documents/TestSource.h"

namespace ardo {

// The first tag of that name after the tag at p, or from the start of the text for p = -1;
// -1 when there is none. The search starts at the next "<" rather than one byte on: FindTag
// takes its start for a tag's "<", so a tag written as "< MARK>" would be found again at
// its blank, and text before the first tag would be read as a tag.
int FindNextTag(const TestSource& source, int p, std::string_view name);

// True when one of the test's tags of that name (LOG, RES) has exactly this file value.
// A request's "log" and "res" fields come from such tags; checking them keeps a forged
// request from writing to, or reading from, any file it likes.
bool TestNamesFile(const TestSource& source, std::string_view tag, const std::string& file);

}  // namespace ardo
