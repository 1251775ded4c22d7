#include "assessment/TagSearch.h"

namespace ardo {

int FindNextTag(const TestSource& source, int p, std::string_view name) {
    return source.FindTag(source.NextTagStart(p), name);
}

}  // namespace ardo
