#include "assessment/SubmittedFields.h"

#include <algorithm>

#include "documents/Ascii.h"

namespace ardo {

namespace {

// The number that std::to_string writes as the text: digits without a leading zero, from 1
// up to limit; -1 for any other text.
int NumberOf(std::string_view text, int limit) {
    if (text.empty() || text.size() > 9 || text[0] == '0') return -1;
    int number = 0;
    for (const char c : text) {
        if (!IsAsciiDigit(static_cast<unsigned char>(c))) return -1;
        number = number * 10 + (c - '0');
    }
    return number <= limit ? number : -1;
}

}  // namespace

SubmittedFields::SubmittedFields(const std::string& query) : m_fields(query) {
    const std::string& text = m_fields.Text();
    struct Decoded {
        std::string name;
        std::size_t valueStart;
        Name shape;
    };
    std::vector<Decoded> decoded;
    std::size_t numbered = 0;
    // The fields start at the text's start and after every "&" that is not its last
    // character. A field's name is what decodes before the first "=" or the field's end,
    // which is exactly what FieldString compares a wanted name with.
    std::size_t fieldStart = 0;
    while (!text.empty()) {
        std::string name;
        std::size_t position = fieldStart;
        std::size_t next = position;
        unsigned char c = m_fields.DecodeChar(position, &next);
        while (c != 0 && c != '=') {
            name += static_cast<char>(c);
            position = next;
            c = m_fields.DecodeChar(position, &next);
        }
        const Name shape = ShapeOf(name, kLargestNumber);
        numbered += shape.shape != Shape::Other;
        decoded.push_back({std::move(name), c == '=' ? next : std::string::npos, shape});
        const std::size_t ampersand = text.find('&', fieldStart);
        if (ampersand == std::string::npos || ampersand + 1 >= text.size()) break;
        fieldStart = ampersand + 1;
    }

    // A page numbers its questions and answers from 1 on, so its numbers never exceed the
    // count of numbered fields; a name with a larger number goes by name, which keeps the
    // arrays as small as the query whatever numbers a hand-made request holds.
    m_limit = static_cast<int>(numbered);
    m_ordinals.resize(numbered + 1);
    m_tickedAnswers.resize(numbered + 1);
    std::vector<TickField> ticks;
    for (Decoded& field : decoded) {
        const bool inRange = field.shape.k <= m_limit && field.shape.a <= m_limit;
        Add(std::move(field.name), field.valueStart, inRange ? field.shape : Name{}, ticks);
    }
    IndexTicks(std::move(ticks));
}

SubmittedFields::Name SubmittedFields::ShapeOf(std::string_view name, int limit) {
    if (!name.empty() && name[0] != 'Q') {
        const int k = NumberOf(name, limit);
        return k > 0 ? Name{Shape::Ordinal, k, 0} : Name{};
    }
    const std::string_view rest = name.substr(std::min<std::size_t>(1, name.size()));
    const std::size_t letterA = rest.find('A');
    const int k = NumberOf(rest.substr(0, letterA), limit);
    if (k <= 0) return {};
    if (letterA == std::string_view::npos) return {Shape::TickedAnswer, k, 0};
    const int a = NumberOf(rest.substr(letterA + 1), limit);
    return a > 0 ? Name{Shape::Tick, k, a} : Name{};
}

void SubmittedFields::Add(std::string name, std::size_t valueStart, Name shape,
                          std::vector<TickField>& ticks) {
    Field field{true, valueStart, 0};
    if (shape.shape == Shape::Tick) {
        field.value = ParseAtoi(Value(field));
        ticks.push_back({shape.k, shape.a, field});
        return;
    }
    Field* slot = nullptr;
    if (shape.shape == Shape::Ordinal) {
        slot = &m_ordinals[static_cast<std::size_t>(shape.k)];
    } else if (shape.shape == Shape::TickedAnswer) {
        slot = &m_tickedAnswers[static_cast<std::size_t>(shape.k)];
    } else {
        slot = &m_others.try_emplace(std::move(name)).first->second;
    }
    if (slot->present) return;  // the first field of a name counts
    *slot = field;
    slot->value = ParseAtoi(Value(*slot));
}

void SubmittedFields::IndexTicks(std::vector<TickField> ticks) {
    const auto byNumbers = [](const TickField& x, const TickField& y) {
        return x.k != y.k ? x.k < y.k : x.a < y.a;
    };
    // A test page sends them in order already; a stable sort keeps the first of a name
    // ahead of its repeats.
    if (!std::is_sorted(ticks.begin(), ticks.end(), byNumbers)) {
        std::stable_sort(ticks.begin(), ticks.end(), byNumbers);
    }
    const auto sameName = [](const TickField& x, const TickField& y) {
        return x.k == y.k && x.a == y.a;
    };
    ticks.erase(std::unique(ticks.begin(), ticks.end(), sameName), ticks.end());
    m_ticks = std::move(ticks);

    m_tickStarts.assign(static_cast<std::size_t>(m_limit) + 2, 0);
    for (const TickField& tick : m_ticks) ++m_tickStarts[static_cast<std::size_t>(tick.k) + 1];
    for (std::size_t k = 1; k < m_tickStarts.size(); ++k) m_tickStarts[k] += m_tickStarts[k - 1];
}

const SubmittedFields::Field* SubmittedFields::Find(std::string_view name) const {
    const Name shape = ShapeOf(name, m_limit);
    const Field* field = nullptr;
    switch (shape.shape) {
        case Shape::Ordinal:
            field = &m_ordinals[static_cast<std::size_t>(shape.k)];
            break;
        case Shape::TickedAnswer:
            field = &m_tickedAnswers[static_cast<std::size_t>(shape.k)];
            break;
        case Shape::Tick:
            return FindTick(shape.k, shape.a);
        case Shape::Other: {
            const auto found = m_others.find(name);
            return found != m_others.end() ? &found->second : nullptr;
        }
    }
    return field->present ? field : nullptr;
}

const SubmittedFields::Field* SubmittedFields::FindTick(int k, int a) const {
    if (k <= 0 || k > m_limit || a <= 0 || a > m_limit)
        return Find("Q" + std::to_string(k) + "A" + std::to_string(a));
    const auto first = m_ticks.begin() + static_cast<std::ptrdiff_t>(m_tickStarts[k]);
    const auto last = m_ticks.begin() + static_cast<std::ptrdiff_t>(m_tickStarts[k + 1]);
    const auto found = std::lower_bound(
        first, last, a, [](const TickField& tick, int wanted) { return tick.a < wanted; });
    return found != last && found->a == a ? &found->field : nullptr;
}

bool SubmittedFields::Has(std::string_view name) const {
    return Find(name) != nullptr;
}

std::string SubmittedFields::Value(std::string_view name) const {
    const Field* field = Find(name);
    return field != nullptr ? Value(*field) : std::string();
}

std::string SubmittedFields::Value(const Field& field) const {
    std::string value;
    if (field.valueStart == std::string::npos) return value;
    std::size_t position = field.valueStart;
    for (;;) {
        std::size_t next = position;
        const unsigned char c = m_fields.DecodeChar(position, &next);
        if (c == 0) break;
        value += static_cast<char>(c);
        position = next;
    }
    return value;
}

int SubmittedFields::Int(std::string_view name) const {
    return IntOf(Find(name));
}

int SubmittedFields::Ordinal(int k) const {
    if (k <= 0 || k > m_limit) return Int(std::to_string(k));
    return IntOf(&m_ordinals[static_cast<std::size_t>(k)]);
}

int SubmittedFields::TickedAnswer(int k) const {
    if (k <= 0 || k > m_limit) return Int("Q" + std::to_string(k));
    return IntOf(&m_tickedAnswers[static_cast<std::size_t>(k)]);
}

int SubmittedFields::Tick(int k, int a) const {
    return IntOf(FindTick(k, a));
}

}  // namespace ardo
