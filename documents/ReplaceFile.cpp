#include "ReplaceFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace ardo {

namespace fs = std::filesystem;

namespace {

// A name in the target's folder that no file has yet, so that the rename stays within one
// file system and is atomic.
fs::path TemporaryNameBeside(const fs::path& target) {
    std::random_device random;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0;; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        fs::path candidate = folder / ("." + target.filename().string() + ".tmp-" + suffix);
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error)) || attempt == 16) return candidate;
    }
}

}  // namespace

bool ReplaceFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
    std::error_code error;
    fs::path target(path);
    if (target.empty()) return false;
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        const fs::path resolved = fs::weakly_canonical(target, error);
        if (error) return false;
        target = resolved;
    }
    const fs::file_status existing = fs::status(target, error);
    if (fs::exists(existing) && !fs::is_regular_file(existing)) return false;

    const fs::path temporary = TemporaryNameBeside(target);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        write(out);
        out.close();
        if (out.fail()) {
            fs::remove(temporary, error);
            return false;
        }
    }
    if (fs::exists(existing)) fs::permissions(temporary, existing.permissions(), error);
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace ardo
