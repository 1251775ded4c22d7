#include "authoring/TextLocator.h"

#include <algorithm>

namespace ardo {

TextLocator::TextLocator(std::string_view text, const std::vector<TextShift>& shifts)
    : m_shifts(shifts) {
    m_lineStarts.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\r' || text[i] == '\n') m_lineStarts.push_back(static_cast<int>(i + 1));
    }
}

TextLocator::Location TextLocator::Locate(int position) const {
    position = std::max(position, 0);
    const auto next = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), position);
    const int lineStart = *(next - 1);
    int column = position - lineStart + 1;
    auto shift = std::lower_bound(m_shifts.begin(), m_shifts.end(), lineStart,
                                  [](const TextShift& s, int p) { return s.position < p; });
    for (; shift != m_shifts.end() && shift->position + shift->bytes <= position; ++shift) {
        column -= shift->bytes - shift->characters;
    }
    return {static_cast<int>(next - m_lineStarts.begin()), column};
}

}  // namespace ardo
