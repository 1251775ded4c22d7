#pragma once

#include <string_view>
#include <vector>

#include "text/Utf8Text.h"

namespace ardo {

// Line and column of a byte position in a loaded test text. Lines end at LF, CR LF or a
// lone CR; columns count characters of the file as stored, so a character that became a
// numeric reference on loading counts once.
class TextLocator {
public:
    struct Location {
        int line = 1;
        int column = 1;
    };

    TextLocator(std::string_view text, const std::vector<TextShift>& shifts);

    Location Locate(int position) const;

private:
    std::vector<int> m_lineStarts;
    const std::vector<TextShift>& m_shifts;
};

}  // namespace ardo
