#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "results/ResultEvent.h"
#include "results/ResultsReader.h"
#include "results/SealedQuestions.h"

class QWidget;

namespace ardo {

// Which tests of the results window are encoded, and which of them the teacher has opened
// with their password during this window's life. The questions, the answers ticked and the
// item analysis of an encoded test are its answer key: they stay shut until its password
// is given, as the question list does; the marks table stays open. A protected test's
// results keep their questions in a protected cell, which the same password opens.
class EncodedTestLocks {
public:
    void MarkEncoded(const std::string& testFile) { m_encoded.insert(testFile); }
    bool IsLocked(const std::string& testFile) const {
        return m_encoded.count(testFile) != 0 && m_unlocked.count(testFile) == 0;
    }
    // Asks for the test's password: true, and the test stays open, when it was given. A
    // test file that no longer opens stays shut.
    bool Unlock(const std::string& testFile, QWidget* parent);

    // Whether the result's protected answers wait for a password that was given.
    bool CanOpen(const ResultEvent& event) const;
    bool CanOpen(const ResultsReader::Row& row) const;
    // Gives the results of opened tests their questions from their protected cells.
    void OpenAnswers(std::vector<ResultEvent>& events) const;
    void OpenAnswers(ResultEvent& event) const;

private:
    std::set<std::string> m_encoded;
    std::set<std::string> m_unlocked;
    // Per opened test, what opens its results' cells: its password for the encoded form,
    // the keys of the run's keyring for the sealed one.
    std::map<std::string, std::unique_ptr<SealedQuestions>, std::less<>> m_openers;
};

}  // namespace ardo
