#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/FileIdentitySet.h"
#include "catalogue/TitleReadQueue.h"
#include "documents/TestSource.h"

namespace ardo {

// The start dialog's list of tests: one entry per catalogued test file, shown by its title
// and kept in alphabetical order of the titles. Entries are only ever added. Titles are
// Windows-1251 bytes; paths are the operating system's bytes.
//
// The catalogue never changes the current directory: a relative folder or path is taken
// against it, and every path it stores is absolute.
class TestCatalogue {
public:
    // The title of a test file, and the file that the path led to; false when the file does
    // not open as a test.
    using TitleReader = TitleReadQueue::TitleReader;

    struct Entry {
        std::size_t titleStart = 0;  // the title's bytes, kept with all others
        std::uint32_t titleSize = 0;
        int pathIndex = -1;  // into Paths()
    };

    // Reads titles by opening the head of each file as a TestSource: a title that begins or
    // ends past the first 256 KiB is not found there.
    TestCatalogue();
    explicit TestCatalogue(TitleReader reader);

    // Called once for every candidate file the scan meets, opened or not (the splash
    // screen's progress).
    void SetProgressStep(std::function<void()> step) { m_progressStep = std::move(step); }
    // Called once a scan has listed its folders, before its first progress step, with the
    // number of candidate files it steps through (the splash screen's full bar).
    void SetProgressTotal(std::function<void(int)> total) { m_progressTotal = std::move(total); }

    // Adds every test file (*.q, *.tst in any letter case) of the folder and of its
    // subfolders, leaving out folders whose names begin with "."; returns count plus the
    // number of tests added.
    // A file that is already listed, under this path or another, is not added again.
    int ScanForTests(const std::string& folder, int count);
    // The number of candidate files ScanForTests would meet, plus count. Reads no file.
    int CountTestFiles(const std::string& folder, int count) const;
    // ScanForTests for each folder in turn; returns the number of tests added. The folders
    // that are missing or cannot be read (a share that is not mounted) are put in
    // unavailable, and the others are still scanned.
    int ScanFolders(const std::vector<std::string>& folders, std::vector<std::string>& unavailable);
    int CountTestFiles(const std::vector<std::string>& folders) const;
    // Whether the folder exists and can be listed.
    static bool IsAvailableFolder(const std::string& folder);

    // Adds the tests of the folder and its subfolders that are not listed yet (saved there
    // since the scan), reading no file that is listed already; returns how many were added.
    int AddNewTests(const std::string& folder);

    // Adds an entry with the title, its leading white space removed; returns its position.
    int AddTest(std::string_view title, const std::string& path);
    // The position of the entry whose file is the same file as path, or -1. Two paths name
    // the same file when they lead to the same device and inode (a hard link, a symbolic
    // link, "..", a doubled "/"); a path that names no existing file matches nothing.
    int Find(const std::string& path) const;
    // The position to select for path: its entry, or a new one when the file opens as a
    // test. An unreadable file gets the entry kUnreadableTitle when keepUnreadable is set;
    // otherwise -1 and nothing changes.
    int SelectOrAddTest(const std::string& path, bool keepUnreadable);

    int Count() const { return static_cast<int>(m_entries.size()); }
    const Entry& At(int position) const { return m_entries.at(position); }
    std::string_view TitleAt(int position) const { return TitleOf(At(position)); }
    const std::string& PathAt(int position) const { return m_paths.at(At(position).pathIndex); }
    const std::vector<std::string>& Paths() const { return m_paths; }

    // What the list shows for each entry, in order, as UTF-8: the title on one line
    // (line breaks and tabs as blanks, numeric references as the characters they name).
    // A title that two entries share (a test and its encoded copy) is followed by the
    // file's name in brackets, or by its whole path where the file names are the same
    // too, so that the entries can be told apart.
    std::vector<std::string> ListTexts() const;

    // Windows-1251 text of the entry for a file that does not open.
    static std::string UnreadableTitle();
    static std::string_view StripLeadingSpace(std::string_view text);
    // Alphabetical order of Windows-1251 titles: letter case ignored, Latin before
    // Cyrillic, "Ё" after "Е".
    static bool TitleLess(std::string_view a, std::string_view b);

    // Threads that read a large scan's files, and the number of candidates from which they
    // are used (also what the benchmark's raw read of the same files uses).
    static constexpr unsigned kMaxReaders = 4;
    static constexpr std::size_t kParallelMinimum = 64;

private:
    using FileId = std::pair<unsigned long long, unsigned long long>;  // device, inode

    // A folder's path and the paths of its candidate files.
    using FolderTake = std::function<void(const std::string& folder, std::vector<std::string>)>;
    // Hands each folder's candidate files to take, in the order the scan takes them: the
    // folder's *.q files, its *.tst files, then each subfolder.
    void CollectTests(const std::string& folder, std::set<FileId>& visited,
                      const FolderTake& take) const;
    // Adds the candidates that open as tests, each file once, in their places, reporting a
    // progress step for each candidate in order; returns count plus the number added.
    int AddScannedTests(TitleReadQueue& reads, int count);
    // Adds an entry at the end of the list, out of order until the scan sorts the list.
    void AppendTest(std::string_view title, std::string path);
    // Puts the entries from the position on in the order given (their positions counted
    // from it), and merges them after the entries before it.
    void PlaceAppended(std::size_t from, const std::vector<std::size_t>& order);
    std::string_view TitleOf(const Entry& entry) const;
    bool EntryLess(const Entry& a, const Entry& b) const;

    TitleReader m_readTitle;
    std::function<void()> m_progressStep;
    std::function<void(int)> m_progressTotal;
    std::vector<Entry> m_entries;
    // Every title in one string, so that a catalogue of many tests makes no allocation for
    // each and lets them go at once.
    std::string m_titleBytes;
    std::vector<std::string> m_paths;
    FileIdentitySet m_listedFiles;
};

}  // namespace ardo
