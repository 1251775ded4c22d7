#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "documents/SealedFile.h"

namespace ardo {

// The keys of sealed tests that were opened with their password during this run of the
// program, so that a sealed test asks for its password once per run and every later
// opening of it (the test page, the scoring, the catalogue) reads it without asking. Keys
// are held in memory only, locked against being swapped out where the system allows it,
// and wiped when forgotten; never the password itself, and never on disk.
//
// Safe to use from several threads at once (the catalogue reads folders in parallel).
class TestKeyring {
public:
    TestKeyring() = default;
    ~TestKeyring();
    TestKeyring(const TestKeyring&) = delete;
    TestKeyring& operator=(const TestKeyring&) = delete;

    // The keyring that TestSource::Open looks in, one for the whole process.
    static TestKeyring& Process();

    // Keeps the key of the file with this header; the key must fit it.
    void Remember(const SealedFile::Header& header, const SealedFile::Key& key);
    // The key kept for a file sealed under this header's salt and limits, when it fits
    // the header.
    std::optional<SealedFile::Key> KeyFor(const SealedFile::Header& header) const;
    // Wipes every key.
    void Forget();

private:
    mutable std::mutex m_mutex;
    // By the salt and the derivation limits: what the key depends on besides the password.
    std::map<std::string, SealedFile::Key> m_keys;
};

}  // namespace ardo
