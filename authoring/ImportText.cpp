#include "authoring/ImportText.h"

#include "text/Cp1251.h"
#include "text/Utf8Text.h"

namespace ardo {

std::vector<std::string> ImportLines(std::string_view bytes) {
    bytes = WithoutByteOrderMark(bytes);
    // Pure ASCII reads the same either way.
    const std::string text = IsUtf8Text(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

std::string TitleFromCategories(const Quiz& quiz) {
    std::vector<std::string> shared;  // the parts of the path every category shares
    bool first = true;
    for (const QuizCategory& category : quiz.categories) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (std::size_t slash; (slash = category.name.find('/', start)) != std::string::npos;
             start = slash + 1) {
            parts.push_back(TrimmedText(category.name.substr(start, slash - start)));
        }
        parts.push_back(TrimmedText(category.name.substr(start)));
        if (first) {
            shared = parts;
            first = false;
            continue;
        }
        std::size_t same = 0;
        while (same < shared.size() && same < parts.size() && shared[same] == parts[same]) ++same;
        shared.resize(same);
    }
    const auto own = [](const std::string& name) {
        return !name.empty() && name != "top" && !name.starts_with('$');
    };
    if (!shared.empty() && own(shared.back())) return shared.back();
    // Nothing of their own in common: the first category's own name.
    if (quiz.categories.empty()) return {};
    const std::string& path = quiz.categories.front().name;
    const std::string last = TrimmedText(path.substr(path.rfind('/') + 1));
    return own(last) ? last : std::string();
}

std::string TrimmedText(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return std::string(text.substr(start, end - start));
}

}  // namespace ardo
