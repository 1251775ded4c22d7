#include "catalogue/TestCatalogue.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "documents/TestSource.h"
#include "text/Cp1251.h"

namespace ardo {

namespace fs = std::filesystem;

namespace {

bool ReadTitleFromTest(const std::string& path, std::string& title) {
    TestSource test;
    if (!test.Open(path)) return false;
    title = test.TestTitle();
    test.Close();
    return true;
}

bool HasExtension(const fs::path& file, std::string_view extension) {
    const std::string name = file.extension().string();
    if (name.size() != extension.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != extension[i]) return false;
    }
    return true;
}

// The candidates of one folder in the order the scan takes them: the *.q files, then the
// *.tst files, then the subfolders. Each group is sorted by name so that two tests with one
// title are always listed in the same order.
struct FolderListing {
    std::vector<std::string> tests;
    std::vector<std::string> folders;
};

FolderListing ListFolder(const std::string& folder) {
    FolderListing listing;
    std::vector<std::string> qFiles;
    std::vector<std::string> tstFiles;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        std::error_code statError;
        if (it->is_directory(statError)) {
            if (path.filename().string().starts_with('.')) continue;
            listing.folders.push_back(path.string());
        } else if (it->is_regular_file(statError)) {
            if (HasExtension(path, ".q")) qFiles.push_back(path.string());
            if (HasExtension(path, ".tst")) tstFiles.push_back(path.string());
        }
    }
    std::sort(qFiles.begin(), qFiles.end());
    std::sort(tstFiles.begin(), tstFiles.end());
    std::sort(listing.folders.begin(), listing.folders.end());
    listing.tests = std::move(qFiles);
    listing.tests.insert(listing.tests.end(), tstFiles.begin(), tstFiles.end());
    return listing;
}

// Folders are visited once each: a symbolic link back up the tree would otherwise make
// the scan run until the stack gives out.
bool FirstVisit(const std::string& folder,
                std::set<std::pair<unsigned long long, unsigned long long>>& visited) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return false;
    return visited.insert({info.st_dev, info.st_ino}).second;
}

std::string AbsoluteFolder(const std::string& folder) {
    std::error_code error;
    fs::path absolute = fs::absolute(folder.empty() ? "." : folder, error);
    if (error) return folder;
    std::string text = absolute.lexically_normal().string();
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Sort weight of a Windows-1251 byte: letters of either case weigh the same, "Ё" and "ё"
// fall between "Е" and "Ж".
int SortWeight(unsigned char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c >= 0xC0 && c <= 0xDF) c = static_cast<unsigned char>(c + 0x20);
    if (c == 0xA8 || c == 0xB8) return 0xE5 * 2 + 1;
    return c * 2;
}

}  // namespace

TestCatalogue::TestCatalogue() : m_readTitle(ReadTitleFromTest) {}

TestCatalogue::TestCatalogue(TitleReader reader) : m_readTitle(std::move(reader)) {}

std::string TestCatalogue::UnreadableTitle() {
    return std::string("Не удалось открыть файл"_cp1251);
}

std::string_view TestCatalogue::StripLeadingSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() &&
           std::string_view(" \t\n\v\f\r").find(text[i]) != std::string_view::npos) {
        ++i;
    }
    return text.substr(i);
}

bool TestCatalogue::TitleLess(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int wa = SortWeight(static_cast<unsigned char>(a[i]));
        const int wb = SortWeight(static_cast<unsigned char>(b[i]));
        if (wa != wb) return wa < wb;
    }
    return a.size() < b.size();
}

int TestCatalogue::ScanForTests(const std::string& folder, int count) {
    std::set<FileId> visited;
    return Scan(AbsoluteFolder(folder), count, visited);
}

int TestCatalogue::Scan(const std::string& folder, int count, std::set<FileId>& visited) {
    if (!FirstVisit(folder, visited)) return count;
    const FolderListing listing = ListFolder(folder);
    for (const std::string& path : listing.tests) {
        std::string title;
        if (!IsListed(path) && m_readTitle(path, title)) {
            AddTest(title, path);
            ++count;
        }
        if (m_progressStep) m_progressStep();
    }
    for (const std::string& subfolder : listing.folders) count = Scan(subfolder, count, visited);
    return count;
}

int TestCatalogue::ScanFolders(const std::vector<std::string>& folders,
                               std::vector<std::string>& unavailable) {
    std::set<FileId> visited;
    int count = 0;
    for (const std::string& folder : folders) {
        if (!IsAvailableFolder(folder)) {
            unavailable.push_back(folder);
            continue;
        }
        count = Scan(AbsoluteFolder(folder), count, visited);
    }
    return count;
}

int TestCatalogue::CountTestFiles(const std::vector<std::string>& folders) const {
    std::set<FileId> visited;
    int count = 0;
    for (const std::string& folder : folders)
        count = CountIn(AbsoluteFolder(folder), count, visited);
    return count;
}

bool TestCatalogue::IsAvailableFolder(const std::string& folder) {
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return false;
    ::closedir(listing);
    return true;
}

int TestCatalogue::CountTestFiles(const std::string& folder, int count) const {
    std::set<FileId> visited;
    return CountIn(AbsoluteFolder(folder), count, visited);
}

int TestCatalogue::CountIn(const std::string& folder, int count, std::set<FileId>& visited) const {
    if (!FirstVisit(folder, visited)) return count;
    const FolderListing listing = ListFolder(folder);
    count += static_cast<int>(listing.tests.size());
    for (const std::string& subfolder : listing.folders) count = CountIn(subfolder, count, visited);
    return count;
}

int TestCatalogue::AddTest(std::string_view title, const std::string& path) {
    Entry entry{std::string(StripLeadingSpace(title)), static_cast<int>(m_paths.size())};
    m_paths.push_back(path);
    // After the entries with an equal title, so that equal titles keep the order they
    // were added in.
    const auto place = std::upper_bound(
        m_entries.begin(), m_entries.end(), entry,
        [](const Entry& a, const Entry& b) { return TitleLess(a.title, b.title); });
    const auto inserted = m_entries.insert(place, std::move(entry));
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) m_listedFiles.insert({info.st_dev, info.st_ino});
    return static_cast<int>(inserted - m_entries.begin());
}

int TestCatalogue::Find(const std::string& path) const {
    struct stat wanted {};
    if (::stat(path.c_str(), &wanted) != 0) return -1;
    for (int i = 0; i < Count(); ++i) {
        struct stat info {};
        if (::stat(PathAt(i).c_str(), &info) == 0 && info.st_dev == wanted.st_dev &&
            info.st_ino == wanted.st_ino) {
            return i;
        }
    }
    return -1;
}

bool TestCatalogue::IsListed(const std::string& path) const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && m_listedFiles.count({info.st_dev, info.st_ino});
}

int TestCatalogue::SelectOrAddTest(const std::string& path, bool keepUnreadable) {
    const int found = Find(path);
    if (found >= 0) return found;
    std::string title;
    if (!m_readTitle(path, title)) {
        if (!keepUnreadable) return -1;
        title = UnreadableTitle();
    }
    return AddTest(title, path);
}

}  // namespace ardo
