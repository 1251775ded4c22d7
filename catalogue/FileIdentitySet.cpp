#include "catalogue/FileIdentitySet.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace ardo {

namespace {

constexpr FileIdentity kEmpty{};
constexpr std::size_t kFirstSlots = 64;

// Inodes of one folder are often close together: the multiplication spreads them over the
// table's high bits, which the slot is taken from.
std::uint64_t HashOf(const FileIdentity& file) {
    return (file.inode ^ (file.device * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
}

}  // namespace

std::size_t FileIdentitySet::SlotOf(const FileIdentity& file) const {
    const std::size_t mask = m_slots.size() - 1;
    const int shift = 64 - std::countr_zero(m_slots.size());
    std::size_t slot = static_cast<std::size_t>(HashOf(file) >> shift) & mask;
    while (m_slots[slot] != kEmpty && m_slots[slot] != file) slot = (slot + 1) & mask;
    return slot;
}

bool FileIdentitySet::Contains(const FileIdentity& file) const {
    if (file == kEmpty) return m_hasZero;
    return !m_slots.empty() && m_slots[SlotOf(file)] == file;
}

bool FileIdentitySet::Insert(const FileIdentity& file) {
    if (file == kEmpty) {
        const bool added = !m_hasZero;
        m_hasZero = true;
        return added;
    }
    // At most half full, so that a look-up meets few other files.
    if (2 * (m_size + 1) > m_slots.size()) Grow(std::max(kFirstSlots, 2 * m_slots.size()));
    const std::size_t slot = SlotOf(file);
    if (m_slots[slot] == file) return false;
    m_slots[slot] = file;
    ++m_size;
    return true;
}

void FileIdentitySet::Reserve(std::size_t count) {
    const std::size_t slots = std::bit_ceil(std::max(kFirstSlots, 2 * count));
    if (slots > m_slots.size()) Grow(slots);
}

void FileIdentitySet::Merge(FileIdentitySet other) {
    if (m_size == 0 && !m_hasZero) {
        *this = std::move(other);
        return;
    }
    if (other.m_hasZero) Insert(kEmpty);
    Reserve(m_size + other.m_size);
    for (const FileIdentity& file : other.m_slots) {
        if (file != kEmpty) Insert(file);
    }
}

void FileIdentitySet::Grow(std::size_t slots) {
    std::vector<FileIdentity> old(slots);
    old.swap(m_slots);
    for (const FileIdentity& file : old) {
        if (file != kEmpty) m_slots[SlotOf(file)] = file;
    }
}

}  // namespace ardo
