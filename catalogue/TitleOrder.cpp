#include "catalogue/TitleOrder.h"

#include <algorithm>
#include <array>

namespace ardo {

namespace {

// Sort weight of a Windows-1251 byte: letters of either case weigh the same, "Ё" and "ё"
// fall between "Е" and "Ж".
constexpr int SortWeightOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c >= 0xC0 && c <= 0xDF) c = static_cast<unsigned char>(c + 0x20);
    if (c == 0xA8 || c == 0xB8) return 0xE5 * 2 + 1;
    return c * 2;
}

// The place of each byte's weight among the weights of all 256 bytes, counted from 1: fewer
// than 256 weights differ, so a place fits in a byte, and a title written as the places of
// its bytes compares byte by byte, as memcmp does, in the order of the titles. No byte has
// the place 0, so a key filled up with zeros still sorts before every longer key.
constexpr auto kSortPlaces = [] {
    std::array<bool, 2 * 256> used{};
    for (int c = 0; c < 256; ++c) {
        used[static_cast<std::size_t>(SortWeightOf(static_cast<unsigned char>(c)))] = true;
    }
    std::array<unsigned char, 2 * 256> placeOfWeight{};
    int place = 0;
    for (std::size_t weight = 0; weight < used.size(); ++weight) {
        if (used[weight]) placeOfWeight[weight] = static_cast<unsigned char>(++place);
    }
    std::array<unsigned char, 256> places{};
    for (int c = 0; c < 256; ++c) {
        const auto weight = static_cast<std::size_t>(SortWeightOf(static_cast<unsigned char>(c)));
        places[static_cast<std::size_t>(c)] = placeOfWeight[weight];
    }
    return places;
}();

unsigned char SortPlace(char c) {
    return kSortPlaces[static_cast<unsigned char>(c)];
}

// Keys sorted here at a time; the merges of runs cost a pass over the keys for each halving
// of their count above it.
constexpr std::size_t kRunSize = 512;

}  // namespace

bool TitleOrder::Less(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char pa = SortPlace(a[i]);
        const unsigned char pb = SortPlace(b[i]);
        if (pa != pb) return pa < pb;
    }
    return a.size() < b.size();
}

void TitleOrder::Add(std::string_view title) {
    // A title comes from the head of a test file, far shorter than 4 GiB, and a catalogue
    // lists fewer tests than that.
    Key key{.offset = m_keyBytes.size(),
            .size = static_cast<std::uint32_t>(title.size()),
            .index = static_cast<std::uint32_t>(m_keys.size())};
    for (const char c : title) m_keyBytes += static_cast<char>(SortPlace(c));
    for (std::size_t k = 0; k < kHeadSize; ++k) {
        const unsigned char place =
            k < title.size() ? static_cast<unsigned char>(m_keyBytes[key.offset + k]) : 0;
        std::uint64_t& word = key.head[k / 8];
        word = word << 8 | place;
    }
    m_keys.push_back(key);
    if (m_keys.size() - m_sorted == kRunSize) SortNewRun();
}

bool TitleOrder::KeyLess(const Key& a, const Key& b) const {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    // The heads are alike: so are the keys as far as the shorter one or the head reaches.
    const std::size_t same = std::min<std::size_t>({kHeadSize, a.size, b.size});
    const std::string_view bytes = m_keyBytes;
    const int order = bytes.substr(a.offset + same, a.size - same)
                          .compare(bytes.substr(b.offset + same, b.size - same));
    return order != 0 ? order < 0 : a.index < b.index;
}

void TitleOrder::SortNewRun() {
    const auto less = [this](const Key& a, const Key& b) { return KeyLess(a, b); };
    const auto at = [this](std::size_t position) {
        return m_keys.begin() + static_cast<std::ptrdiff_t>(position);
    };
    std::sort(at(m_sorted), m_keys.end(), less);
    m_runStarts.push_back(m_sorted);
    m_sorted = m_keys.size();
    while (m_runStarts.size() >= 2) {
        const std::size_t newest = m_runStarts.back();
        const std::size_t before = m_runStarts[m_runStarts.size() - 2];
        if (m_sorted - newest < newest - before) break;
        std::inplace_merge(at(before), at(newest), m_keys.end(), less);
        m_runStarts.pop_back();
    }
}

std::vector<std::size_t> TitleOrder::Take() {
    if (m_sorted < m_keys.size()) SortNewRun();
    // The runs left, fewer than the halvings of the count, are merged in one pass straight
    // into the order.
    struct Run {
        std::size_t next;
        std::size_t end;
    };
    std::vector<Run> runs;
    for (std::size_t k = 0; k < m_runStarts.size(); ++k) {
        const std::size_t end = k + 1 < m_runStarts.size() ? m_runStarts[k + 1] : m_keys.size();
        runs.push_back({m_runStarts[k], end});
    }
    std::vector<std::size_t> order;
    order.reserve(m_keys.size());
    while (!runs.empty()) {
        std::size_t first = 0;
        for (std::size_t r = 1; r < runs.size(); ++r) {
            if (KeyLess(m_keys[runs[r].next], m_keys[runs[first].next])) first = r;
        }
        order.push_back(m_keys[runs[first].next].index);
        if (++runs[first].next == runs[first].end)
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(first));
    }
    *this = TitleOrder();
    return order;
}

}  // namespace ardo
