#include "documents/TestKeyring.h"

#include <sodium.h>

namespace ardo {

namespace {

std::string DerivationOf(const SealedFile::Header& header) {
    std::string id(reinterpret_cast<const char*>(header.salt.data()), header.salt.size());
    id += std::to_string(header.operations);
    id += '/';
    id += std::to_string(header.memoryKib);
    return id;
}

}  // namespace

TestKeyring::~TestKeyring() {
    Forget();
}

TestKeyring& TestKeyring::Process() {
    static TestKeyring keyring;
    return keyring;
}

void TestKeyring::Remember(const SealedFile::Header& header, const SealedFile::Key& key) {
    if (!SealedFile::KeyFits(header, key)) return;
    const std::lock_guard lock(m_mutex);
    const auto [entry, added] = m_keys.try_emplace(DerivationOf(header), key);
    if (added) {
        // Best effort: a small RLIMIT_MEMLOCK only leaves the key swappable.
        (void)sodium_mlock(entry->second.data(), entry->second.size());
    } else {
        entry->second = key;
    }
}

std::optional<SealedFile::Key> TestKeyring::KeyFor(const SealedFile::Header& header) const {
    std::optional<SealedFile::Key> key;
    {
        const std::lock_guard lock(m_mutex);
        const auto entry = m_keys.find(DerivationOf(header));
        if (entry == m_keys.end()) return std::nullopt;
        key = entry->second;
    }
    if (!SealedFile::KeyFits(header, *key)) return std::nullopt;
    return key;
}

void TestKeyring::Forget() {
    const std::lock_guard lock(m_mutex);
    for (auto& [derivation, key] : m_keys) sodium_munlock(key.data(), key.size());
    m_keys.clear();
}

}  // namespace ardo
