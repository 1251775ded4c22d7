#include "catalogue/NamesList.h"

#include <fstream>
#include <iterator>

namespace ardo {

std::vector<std::string> ParseNamesList(std::string_view text) {
    std::vector<std::string> names;
    std::string name;
    bool pending = false;  // a name has been started and not yet added
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n') {
            names.push_back(std::move(name));
            name.clear();
            pending = false;
            continue;
        }
        if (name.size() == kMaxNameLength) {
            names.push_back(std::move(name));
            name.clear();
        }
        name.push_back(c);
        pending = true;
    }
    if (pending) names.push_back(std::move(name));
    return names;
}

std::vector<std::string> ReadNamesList(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    return ParseNamesList(text);
}

}  // namespace ardo
