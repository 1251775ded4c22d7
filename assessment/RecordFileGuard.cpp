#include "assessment/RecordFileGuard.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "assessment/Journal.h"
#include "assessment/TagSearch.h"
#include "documents/TestSource.h"
#include "platform/FilePaths.h"
#include "results/ResultsFile.h"

namespace ardo {

namespace {

namespace fs = std::filesystem;

// Links are followed this far, as the kernel follows them; a longer chain is a loop.
constexpr int kMaxLinks = 40;

bool SameExistingFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool HasTestExtension(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".q" || extension == ".tst";
}

}  // namespace

RecordFileGuard::RecordFileGuard(const std::string& testPath) {
    Add(Kind::Test, testPath);
    TestSource source;
    if (!source.Open(testPath, 1)) return;
    for (const auto& [tag, kind] : {std::pair{"log", Kind::Journal}, {"res", Kind::Template}}) {
        for (int p = FindNextTag(source, -1, tag); p != -1; p = FindNextTag(source, p, tag)) {
            if (!source.FindAttribute(p, "file")) continue;
            const std::string path = PathFromTestName(testPath, source.AttributeValue(p, "file"));
            Add(kind, path);
            if (kind == Kind::Journal) Add(Kind::ResultsFile, ResultsFile::PathBesideJournal(path));
        }
    }
    source.Close();
}

void RecordFileGuard::Add(Kind kind, const std::string& path) {
    std::error_code error;
    const fs::path full = fs::absolute(path, error);
    m_files.push_back({kind, (error ? fs::path(path) : full).lexically_normal().string()});
}

std::string RecordFileGuard::WrittenPath(const std::string& path) {
    std::error_code error;
    fs::path current = fs::absolute(path, error);
    if (error) current = path;
    for (int i = 0; i < kMaxLinks && fs::is_symlink(current, error); ++i) {
        const fs::path target = fs::read_symlink(current, error);
        if (error) break;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    // The folders on the way may be links too: the existing part of the path is resolved.
    const fs::path resolved = fs::weakly_canonical(current, error);
    return (error ? current : resolved).lexically_normal().string();
}

std::optional<RecordFileGuard::Guarded> RecordFileGuard::Refuses(const std::string& target) const {
    const std::string written = WrittenPath(target);
    for (const Guarded& file : m_files) {
        if (written == WrittenPath(file.path) || SameExistingFile(written, file.path)) return file;
    }
    std::error_code error;
    if (HasTestExtension(written) && fs::is_regular_file(written, error)) {
        return Guarded{Kind::Test, written};
    }
    return std::nullopt;
}

}  // namespace ardo
