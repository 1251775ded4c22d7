#include "assessment/TagSearch.h"

namespace ardo {

int FindNextTag(const TestSource& source, int p, std::string_view name) {
    return source.FindTag(source.NextTagStart(p), name);
}

bool TestNamesFile(const TestSource& source, std::string_view tag, const std::string& file) {
    for (int p = FindNextTag(source, -1, tag); p != -1; p = FindNextTag(source, p, tag)) {
        if (source.FindAttribute(p, "file") && source.AttributeValue(p, "file") == file) {
            return true;
        }
    }
    return false;
}

}  // namespace ardo
