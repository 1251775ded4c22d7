#include "authoring/ImportText.h"

#include <algorithm>
#include <cctype>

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

namespace {

bool IsSafeNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// Letters, digits, "-" and "_", every other run of bytes one "_", at most 60 bytes.
std::string SafeNamePart(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (IsSafeNameByte(c)) {
            out += c;
        } else if (!out.ends_with('_')) {
            out += '_';
        }
        if (out.size() >= 60) break;
    }
    while (out.starts_with('_')) out.erase(0, 1);
    while (out.ends_with('_')) out.pop_back();
    return out;
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// "%20" and the like as the bytes they stand for.
std::string PercentDecodedText(std::string_view text) {
    std::string out;
    const auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string AddPicture(Quiz& quiz, std::string_view wanted, std::string bytes) {
    const std::string decoded = PercentDecodedText(wanted);
    const std::string_view last = std::string_view(decoded).substr(decoded.find_last_of("/\\") + 1);
    const std::size_t dot = last.rfind('.');
    std::string stem = SafeNamePart(last.substr(0, dot));
    std::string extension =
        dot == std::string_view::npos ? std::string() : SafeNamePart(last.substr(dot + 1));
    if (stem.empty()) stem = "picture";
    if (extension.size() > 8) extension.resize(8);
    if (!extension.empty()) extension = "." + extension;
    for (int n = 1;; ++n) {
        const std::string name =
            n == 1 ? stem + extension : stem + "-" + std::to_string(n) + extension;
        const auto same =
            std::find_if(quiz.pictures.begin(), quiz.pictures.end(),
                         [&name](const QuizPicture& p) { return SameNameNoCase(p.name, name); });
        if (same == quiz.pictures.end()) {
            quiz.pictures.push_back({name, std::move(bytes), std::string(wanted)});
            return name;
        }
        if (same->bytes == bytes) return same->name;
    }
}

std::vector<std::string> CategoryPathParts(std::string_view path) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/') {
            parts.back() += path[i];
        } else if (i + 1 < path.size() && path[i + 1] == '/') {
            parts.back() += '/';
            ++i;
        } else {
            parts.emplace_back();
        }
    }
    for (std::string& part : parts) part = TrimmedText(part);
    return parts;
}

std::string CategoryPathPart(std::string_view name) {
    std::string out;
    for (const char c : name) {
        out += c;
        if (c == '/') out += '/';
    }
    return out;
}

std::string TitleFromCategories(const Quiz& quiz) {
    std::vector<std::string> shared;  // the parts of the path every category shares
    bool first = true;
    for (const QuizCategory& category : quiz.categories) {
        const std::vector<std::string> parts = CategoryPathParts(category.name);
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
    const std::string last = CategoryPathParts(quiz.categories.front().name).back();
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
