#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/Finding.h"

namespace ardo {

// A finding of the checker placed in the editor's text.
struct TextFinding {
    // Its line (from 1) and column (from 1, in characters of the UTF-8 text) are the
    // text's own.
    Finding finding;
    // Where it points in the UTF-8 text, a byte offset: the start of the character at its
    // line and column. A finding about another file (a result template) or the whole test
    // points at the start.
    std::size_t offset = 0;
};

// Checks the editor's text (UTF-8) as the program would check the file the text is saved
// as: loaded as the program loads a test (characters Windows-1251 lacks as numeric
// references), its files found beside testPath. The test is checked whole, answers
// included: the editor has its password already. It shares nothing with other calls, so
// the editor may run it off its window's thread.
std::vector<TextFinding> CheckText(std::string_view utf8Text, const std::string& testPath);

}  // namespace ardo
