#include "tests/support/TempFolder.h"

#include <filesystem>
#include <stdexcept>

#include <stdlib.h>

#include "tests/support/TestFiles.h"

namespace ardo::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "ardo-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::string TempFolder::File(std::string_view name) const {
    return m_path + "/" + std::string(name);
}

std::string TempFolder::Write(std::string_view name, std::string_view bytes) const {
    const std::string path = File(name);
    fs::create_directories(fs::path(path).parent_path());
    WriteBytes(path, bytes);
    return path;
}

}  // namespace ardo::testing
