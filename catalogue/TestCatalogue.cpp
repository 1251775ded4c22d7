#include "catalogue/TestCatalogue.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <thread>
#include <unordered_map>

#include "catalogue/FileIdentitySet.h"
#include "catalogue/TitleOrder.h"
#include "documents/TestSource.h"
#include "text/Cp1251.h"
#include "text/Utf8Text.h"

namespace ardo {

namespace fs = std::filesystem;

namespace {

// A title as one line of the list, in UTF-8.
std::string OneLineTitle(std::string_view title) {
    std::string text = Cp1251ToDisplayUtf8(title);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
    return text;
}

std::string_view FileNameOf(std::string_view path) {
    return path.substr(path.find_last_of('/') + 1);
}

// How much of a file the catalogue reads for a title: a test's title sits in its first
// lines, and a large file must not hold up the start dialog. A sealed test is listed by the
// title its header shows, with or without its password.
constexpr std::size_t kTitleHeadSize = 256 * 1024;

bool ReadTitleFromTest(const TitleReadQueue::TitleFile& file, std::string& title,
                       FileIdentity& identity) {
    TestSource test;
    if (!test.OpenHead(file.folder, file.name, kTitleHeadSize) && !test.IsLocked()) return false;
    identity = test.OpenedFile();
    title.assign(test.TestTitleText());
    test.Close();
    return true;
}

// Whether the file name ends in the extension, in any ASCII letter case. As for
// std::filesystem, the extension begins at the name's last "." unless that is its first
// character.
bool HasExtension(std::string_view name, std::string_view extension) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot != extension.size()) {
        return false;
    }
    for (std::size_t i = 0; i < extension.size(); ++i) {
        char c = name[dot + i];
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

std::string JoinPath(const std::string& folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    if (path.empty() || path.back() != '/') path += '/';
    return path += name;
}

// The entry's type, looked up in the folder by its name where the listing does not tell;
// symbolic links are followed.
bool IsOfType(int folder, const dirent& entry, unsigned char known, mode_t type) {
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return entry.d_type == known;
    struct stat info {};
    return ::fstatat(folder, entry.d_name, &info, 0) == 0 && (info.st_mode & S_IFMT) == type;
}

// The paths of the names in the folder, sorted. Names are sorted before they are joined to
// the folder: a short name is held without an allocation, and compares without the
// folder's part that every path shares.
std::vector<std::string> SortedPaths(const std::string& folder, std::vector<std::string>& names) {
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) paths.push_back(JoinPath(folder, name));
    return paths;
}

FolderListing ListFolder(const std::string& folder) {
    FolderListing listing;
    std::vector<std::string> qNames;
    std::vector<std::string> tstNames;
    std::vector<std::string> folderNames;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return listing;
    const int fd = ::dirfd(directory);
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (IsOfType(fd, *entry, DT_DIR, S_IFDIR)) {
            if (!name.starts_with('.')) folderNames.emplace_back(name);
        } else if (HasExtension(name, ".q") || HasExtension(name, ".tst")) {
            if (!IsOfType(fd, *entry, DT_REG, S_IFREG)) continue;
            (HasExtension(name, ".q") ? qNames : tstNames).emplace_back(name);
        }
    }
    ::closedir(directory);
    listing.tests = SortedPaths(folder, qNames);
    for (std::string& path : SortedPaths(folder, tstNames))
        listing.tests.push_back(std::move(path));
    listing.folders = SortedPaths(folder, folderNames);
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

// Opening a test is mostly waiting for the system and decoding its bytes, so a large scan's
// files are read by several threads, though never by more than there are processors.
unsigned ReaderThreads() {
    return std::min(TestCatalogue::kMaxReaders, std::thread::hardware_concurrency());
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
    return TitleOrder::Less(a, b);
}

int TestCatalogue::ScanForTests(const std::string& folder, int count) {
    TitleReadQueue reads(m_readTitle, ReaderThreads(), kParallelMinimum);
    std::set<FileId> visited;
    CollectTests(AbsoluteFolder(folder), visited,
                 [&reads](const std::string& listed, std::vector<std::string> tests) {
                     reads.Add(listed, std::move(tests));
                 });
    return AddScannedTests(reads, count);
}

int TestCatalogue::AddNewTests(const std::string& folder) {
    // A listed file keeps its entry under its path even when an editor has saved it anew
    // as another file (a new inode) under the same name.
    const std::set<std::string> listedPaths(m_paths.begin(), m_paths.end());
    TitleReadQueue reads(m_readTitle, ReaderThreads(), kParallelMinimum);
    std::set<FileId> visited;
    CollectTests(AbsoluteFolder(folder), visited,
                 [&](const std::string& listed, std::vector<std::string> candidates) {
                     std::erase_if(candidates, [&](const std::string& path) {
                         struct stat info {};
                         return listedPaths.count(path) != 0 || ::stat(path.c_str(), &info) != 0 ||
                                m_listedFiles.Contains({info.st_dev, info.st_ino});
                     });
                     reads.Add(listed, std::move(candidates));
                 });
    return AddScannedTests(reads, 0);
}

int TestCatalogue::ScanFolders(const std::vector<std::string>& folders,
                               std::vector<std::string>& unavailable) {
    TitleReadQueue reads(m_readTitle, ReaderThreads(), kParallelMinimum);
    std::set<FileId> visited;
    for (const std::string& folder : folders) {
        if (!IsAvailableFolder(folder)) {
            unavailable.push_back(folder);
            continue;
        }
        CollectTests(AbsoluteFolder(folder), visited,
                     [&reads](const std::string& listed, std::vector<std::string> tests) {
                         reads.Add(listed, std::move(tests));
                     });
    }
    return AddScannedTests(reads, 0);
}

void TestCatalogue::CollectTests(const std::string& folder, std::set<FileId>& visited,
                                 const FolderTake& take) const {
    if (!FirstVisit(folder, visited)) return;
    FolderListing listing = ListFolder(folder);
    take(folder, std::move(listing.tests));
    for (const std::string& subfolder : listing.folders) CollectTests(subfolder, visited, take);
}

int TestCatalogue::AddScannedTests(TitleReadQueue& reads, int count) {
    const std::size_t listed = m_entries.size();
    const std::size_t pathsListed = m_paths.size();
    const std::size_t titleBytesListed = m_titleBytes.size();
    m_entries.reserve(listed + reads.Count());
    m_paths.reserve(pathsListed + reads.Count());
    // The order is worked out while the files are still being read.
    TitleOrder order;
    // The files this scan adds, which join the listed ones once it is through.
    FileIdentitySet added;
    added.Reserve(reads.Count());
    if (m_progressTotal) m_progressTotal(static_cast<int>(reads.Count()));
    try {
        reads.TakeInOrder([&](TitleReadQueue::Read& read) {
            if (m_progressStep) m_progressStep();
            // Each file once, however many paths lead to it.
            if (!read.isTest || m_listedFiles.Contains(read.file) || !added.Insert(read.file))
                return;
            AppendTest(read.title, std::move(read.path));
            order.Add(TitleOf(m_entries.back()));
            ++count;
        });
    } catch (...) {
        // A scan cut short adds nothing: the list stays as it was, and a later scan still
        // takes the files this one met.
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(listed), m_entries.end());
        m_paths.erase(m_paths.begin() + static_cast<std::ptrdiff_t>(pathsListed), m_paths.end());
        m_titleBytes.resize(titleBytesListed);
        throw;
    }
    m_listedFiles.Merge(std::move(added));
    PlaceAppended(listed, order.Take());
    return count;
}

void TestCatalogue::PlaceAppended(std::size_t from, const std::vector<std::size_t>& order) {
    // The entries were appended in the order the scan met them; putting them in order once
    // and merging them after the entries listed before gives the order that adding them one
    // by one gives, equal titles included, without moving the whole list for every test.
    // Each entry is moved once, into a list of its own.
    std::vector<Entry> placed;
    placed.reserve(m_entries.size());
    auto listed = m_entries.begin();
    const auto listedEnd = m_entries.begin() + static_cast<std::ptrdiff_t>(from);
    for (const std::size_t i : order) {
        Entry& next = listedEnd[static_cast<std::ptrdiff_t>(i)];
        while (listed != listedEnd && !EntryLess(next, *listed))
            placed.push_back(std::move(*listed++));
        placed.push_back(std::move(next));
    }
    std::move(listed, listedEnd, std::back_inserter(placed));
    m_entries.swap(placed);
}

int TestCatalogue::CountTestFiles(const std::vector<std::string>& folders) const {
    std::set<FileId> visited;
    int count = 0;
    const auto add = [&count](const std::string&, const std::vector<std::string>& tests) {
        count += static_cast<int>(tests.size());
    };
    for (const std::string& folder : folders) CollectTests(AbsoluteFolder(folder), visited, add);
    return count;
}

bool TestCatalogue::IsAvailableFolder(const std::string& folder) {
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return false;
    ::closedir(listing);
    return true;
}

int TestCatalogue::CountTestFiles(const std::string& folder, int count) const {
    return count + CountTestFiles(std::vector<std::string>{folder});
}

int TestCatalogue::AddTest(std::string_view title, const std::string& path) {
    AppendTest(title, path);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) m_listedFiles.Insert({info.st_dev, info.st_ino});
    // After the entries with an equal title, so that equal titles keep the order they
    // were added in.
    const auto place =
        std::upper_bound(m_entries.begin(), m_entries.end() - 1, m_entries.back(),
                         [this](const Entry& a, const Entry& b) { return EntryLess(a, b); });
    std::rotate(place, m_entries.end() - 1, m_entries.end());
    return static_cast<int>(place - m_entries.begin());
}

std::vector<std::string> TestCatalogue::ListTexts() const {
    std::vector<std::string> texts;
    texts.reserve(m_entries.size());
    for (int i = 0; i < Count(); ++i) texts.push_back(OneLineTitle(TitleAt(i)));
    // Most titles are listed once: only the files of a title listed more than once are
    // counted by name. The counts look at the texts in place, which stay put until the
    // names are added at the end.
    std::unordered_map<std::string_view, int> titleUses;
    titleUses.reserve(texts.size());
    for (const std::string& text : texts) ++titleUses[text];
    std::vector<int> shared;
    std::map<std::pair<std::string_view, std::string_view>, int> nameUses;  // title, file name
    for (int i = 0; i < Count(); ++i) {
        if (titleUses[texts[i]] < 2) continue;
        shared.push_back(i);
        ++nameUses[{texts[i], FileNameOf(PathAt(i))}];
    }
    std::vector<bool> nameShared;
    nameShared.reserve(shared.size());
    for (const int i : shared)
        nameShared.push_back(nameUses[{texts[i], FileNameOf(PathAt(i))}] > 1);
    for (std::size_t k = 0; k < shared.size(); ++k) {
        const int i = shared[k];
        texts[i] += " (" + std::string(nameShared[k] ? PathAt(i) : FileNameOf(PathAt(i))) + ")";
    }
    return texts;
}

void TestCatalogue::AppendTest(std::string_view title, std::string path) {
    title = StripLeadingSpace(title);
    // A title comes from the head of a test file, far shorter than 4 GiB.
    m_entries.push_back({m_titleBytes.size(), static_cast<std::uint32_t>(title.size()),
                         static_cast<int>(m_paths.size())});
    m_titleBytes += title;
    m_paths.push_back(std::move(path));
}

std::string_view TestCatalogue::TitleOf(const Entry& entry) const {
    return std::string_view(m_titleBytes).substr(entry.titleStart, entry.titleSize);
}

bool TestCatalogue::EntryLess(const Entry& a, const Entry& b) const {
    return TitleLess(TitleOf(a), TitleOf(b));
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

int TestCatalogue::SelectOrAddTest(const std::string& path, bool keepUnreadable) {
    const int found = Find(path);
    if (found >= 0) return found;
    std::string title;
    FileIdentity file;
    if (!m_readTitle({path, AT_FDCWD, path.c_str()}, title, file)) {
        if (!keepUnreadable) return -1;
        title = UnreadableTitle();
    }
    return AddTest(title, path);
}

}  // namespace ardo
