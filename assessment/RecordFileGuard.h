#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ardo {

// The files of a test that only the program itself may write: the test, each journal its
// LOG tags name, the results file beside each journal and each template its RES tags
// name. The test window's Save and Print take any path a pupil types, so what they would
// write is checked against these first: saving over the journal would wipe the class's
// records, printing into the results file would turn it into a PDF.
//
// A path is the guarded file when it leads to it by any way: a symbolic link (one that
// points to a file not yet there included), "..", a doubled "/" or a hard link.
class RecordFileGuard {
public:
    enum class Kind { Test, Journal, ResultsFile, Template };
    struct Guarded {
        Kind kind = Kind::Test;
        std::string path;  // as the test names it, made absolute
    };

    // Guards nothing.
    RecordFileGuard() = default;
    // Guards the files of the test at testPath: the test alone when it does not open.
    explicit RecordFileGuard(const std::string& testPath);

    const std::vector<Guarded>& Files() const { return m_files; }

    // The guarded file that writing to target would replace, or nothing. Beyond the files
    // of the test, any existing test file (*.q, *.tst in any letter case) is refused too:
    // another test of the class folder is as much the teacher's.
    std::optional<Guarded> Refuses(const std::string& target) const;

    // Where writing to path actually goes: symbolic links followed, even to a file that
    // does not exist yet, and the path made absolute and normal.
    static std::string WrittenPath(const std::string& path);

private:
    void Add(Kind kind, const std::string& path);

    std::vector<Guarded> m_files;
};

}  // namespace ardo
