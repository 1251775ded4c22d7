#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "documents/FieldString.h"

namespace ardo {

// The fields of one request, decoded once, so that the hundreds of thousands of look-ups of
// a long test cost no more than one pass over the query. A name reads exactly as
// FieldString::FieldValue reads it: the first field of that decoded name counts.
//
// The fields a test page names by number ("k", the ordinal of page question k; "Qk", its
// ticked answer; "QkAa", its answer a ticked) are kept in arrays by number with their
// values read, so that scoring looks nothing up by name.
class SubmittedFields {
public:
    explicit SubmittedFields(const std::string& query);

    bool Has(std::string_view name) const;
    std::string Value(std::string_view name) const;
    int Int(std::string_view name) const;

    // Int of the fields "k", "Qk" and "QkAa".
    int Ordinal(int k) const;
    int TickedAnswer(int k) const;
    int Tick(int k, int a) const;

private:
    struct Field {
        bool present = false;
        std::size_t valueStart = std::string::npos;  // after the "=", npos without one
        int value = 0;                               // the value as atoi reads it
    };
    struct TickField {
        int k = 0;
        int a = 0;
        Field field;
    };
    enum class Shape { Ordinal, TickedAnswer, Tick, Other };
    struct Name {
        Shape shape = Shape::Other;
        int k = 0;
        int a = 0;
    };

    static constexpr int kLargestNumber = 999'999'999;

    // The shape of a decoded name; a name with a number above limit has none.
    static Name ShapeOf(std::string_view name, int limit);
    void Add(std::string name, std::size_t valueStart, Name shape, std::vector<TickField>& ticks);
    void IndexTicks(std::vector<TickField> ticks);
    // The field of that name, or nullptr when the query has none.
    const Field* Find(std::string_view name) const;
    const Field* FindTick(int k, int a) const;
    std::string Value(const Field& field) const;
    static int IntOf(const Field* field) { return field != nullptr ? field->value : 0; }

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>()(name);
        }
    };

    FieldString m_fields;
    int m_limit = 0;                        // the largest number kept in the arrays
    std::vector<Field> m_ordinals;          // by k
    std::vector<Field> m_tickedAnswers;     // by k
    std::vector<TickField> m_ticks;         // by k, then a
    std::vector<std::size_t> m_tickStarts;  // by k: the first of its m_ticks; one more at the end
    std::unordered_map<std::string, Field, NameHash, std::equal_to<>> m_others;
};

}  // namespace ardo
