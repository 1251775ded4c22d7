#include "tests/support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ardo::testing {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

std::string FixturePath(std::string_view relative) {
    return std::string(ARDO_FIXTURES) + "/" + std::string(relative);
}

std::string CopyFixture(const TempFolder& folder, std::string_view relative,
                        std::string_view name) {
    const fs::path source = FixturePath(relative);
    const std::string target =
        folder.File(name.empty() ? source.filename().string() : std::string(name));
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target;
}

std::string PercentEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                           c == '/';
        if (plain) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    return encoded;
}

}  // namespace ardo::testing
