#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ardo {

// The alphabetical order of Windows-1251 titles given one at a time: letter case ignored,
// Latin before Cyrillic, "Ё" after "Е", equal titles in the order they were given.
//
// Each title's sort key is made once, when it is given, and the keys are sorted in runs as
// they come, so that a scan that gives the titles while it waits for its files has little
// left to sort once the last one is in.
class TitleOrder {
public:
    void Add(std::string_view title);
    std::size_t Count() const { return m_keys.size(); }
    // The positions, in the order of adding, of the titles in alphabetical order; leaves the
    // order empty.
    std::vector<std::size_t> Take();

    // Whether a sorts before b.
    static bool Less(std::string_view a, std::string_view b);

private:
    // A title's key is its bytes' places in the order (see the table): keys compare byte
    // by byte as the titles do. Its first kHeadSize bytes, held as two numbers, settle most
    // comparisons without reading the key, even among titles that begin alike.
    static constexpr std::size_t kHeadSize = 16;
    struct Key {
        std::uint64_t head[2] = {0, 0};
        std::size_t offset = 0;  // into m_keyBytes
        std::uint32_t size = 0;
        std::uint32_t index = 0;  // the title's position in the order of adding
    };

    bool KeyLess(const Key& a, const Key& b) const;
    // Sorts the keys added since the last run into a run of their own, then merges runs
    // while the newest is no shorter than the one before it, so that there are never more
    // runs than halvings of the count.
    void SortNewRun();

    std::string m_keyBytes;
    std::vector<Key> m_keys;
    std::vector<std::size_t> m_runStarts;
    std::size_t m_sorted = 0;  // keys in runs
};

}  // namespace ardo
