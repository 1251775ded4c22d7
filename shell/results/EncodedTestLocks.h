#pragma once

#include <set>
#include <string>

class QWidget;

namespace ardo {

// Which tests of the results window are encoded, and which of them the teacher has opened
// with their password during this window's life. The questions, the answers ticked and the
// item analysis of an encoded test are its answer key: they stay shut until its password
// is given, as the question list does; the marks table stays open.
class EncodedTestLocks {
public:
    void MarkEncoded(const std::string& testFile) { m_encoded.insert(testFile); }
    bool IsLocked(const std::string& testFile) const {
        return m_encoded.count(testFile) != 0 && m_unlocked.count(testFile) == 0;
    }
    // Asks for the test's password: true, and the test stays open, when it was given. A
    // test file that no longer opens stays shut.
    bool Unlock(const std::string& testFile, QWidget* parent);

private:
    std::set<std::string> m_encoded;
    std::set<std::string> m_unlocked;
};

}  // namespace ardo
