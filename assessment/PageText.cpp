#include "assessment/PageText.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "assessment/Clock.h"
#include "text/HtmlText.h"

namespace ardo {

void WriteText(std::ostream& out, std::string_view text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void WriteFormatted(std::ostream& out, const char* format, ...) {
    // Page fragments are short: one formatting into the stack buffer, and a second one only
    // for a fragment that does not fit (a long colour value from a test).
    char buffer[512];
    va_list args;
    va_start(args, format);
    va_list retry;
    va_copy(retry, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        out.write(buffer, length);
    } else if (length > 0) {
        std::string large(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(large.data(), large.size(), format, retry);
        out.write(large.data(), length);
    }
    va_end(retry);
}

void WriteDateTime(std::ostream& out) {
    const std::time_t now = Clock::Now();
    std::tm local{};
    localtime_r(&now, &local);
    WriteFormatted(out, "%02d/%02d/%04d %02d:%02d", local.tm_mday, local.tm_mon + 1,
                   local.tm_year + 1900, local.tm_hour, local.tm_min);
}

namespace {

// The position just after the first tag of that name ("<head", then a blank, "/" or ">"),
// with its letters in any case; npos when there is none.
std::size_t AfterTag(std::string_view page, std::string_view name) {
    for (std::size_t at = page.find('<'); at != std::string_view::npos;
         at = page.find('<', at + 1)) {
        std::size_t i = 0;
        while (i < name.size() && at + 1 + i < page.size() &&
               std::tolower(static_cast<unsigned char>(page[at + 1 + i])) == name[i]) {
            ++i;
        }
        const std::size_t next = at + 1 + i;
        if (i < name.size() || next >= page.size()) continue;
        const char c = page[next];
        if (c != '>' && c != '/' && !std::isspace(static_cast<unsigned char>(c))) continue;
        const std::size_t end = page.find('>', next);
        return end == std::string_view::npos ? page.size() : end + 1;
    }
    return std::string_view::npos;
}

}  // namespace

std::string FolderUrl(std::string_view folder) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : folder) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) && byte < 0x80) {
            url += c;
        } else if (c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 15];
        }
    }
    if (url.back() != '/') url += '/';
    return url;
}

void InsertBaseFolder(std::string& page, std::string_view folder) {
    std::size_t at = AfterTag(page, "head");
    if (at == std::string::npos) at = AfterTag(page, "html");
    if (at == std::string::npos) at = 0;
    page.insert(at, "<base href=\"" + HtmlEscape(FolderUrl(folder)) + "\">");
}

}  // namespace ardo
