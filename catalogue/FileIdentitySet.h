#pragma once

#include <cstddef>
#include <vector>

#include "documents/TestSource.h"

namespace ardo {

// A set of files by device and inode, kept in one table: a catalogue of tens of thousands
// of tests holds their files without an allocation for each, and lets them go at once.
class FileIdentitySet {
public:
    // Adds the file; false when it is in the set already.
    bool Insert(const FileIdentity& file);
    bool Contains(const FileIdentity& file) const;
    std::size_t Size() const { return m_size; }
    // Makes room for count files in all without growing the table again.
    void Reserve(std::size_t count);
    // Adds every file of the other set.
    void Merge(FileIdentitySet other);

private:
    // The slot that holds the file, or the empty one where it would go.
    std::size_t SlotOf(const FileIdentity& file) const;
    void Grow(std::size_t slots);

    // Open addressing, looked up in turn from the file's hash; an empty slot holds zeros,
    // so the file of zeros (what a reader that names no file gives) is kept aside.
    std::vector<FileIdentity> m_slots;
    std::size_t m_size = 0;
    bool m_hasZero = false;
};

}  // namespace ardo
