#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ardo {

// Form-encoded text: fields of name "=" value joined by "&", "+" for a space and "%" with
// two hexadecimal digits for any byte. Reads the query of a request and INSERT item names.
class FieldString {
public:
    FieldString() = default;
    explicit FieldString(std::string text) : m_text(std::move(text)) {}
    virtual ~FieldString() = default;

    // Decodes the character at i: the byte (0 at the end of a field) and, in *next, the
    // position after what was decoded.
    unsigned char DecodeChar(std::size_t i, std::size_t* next) const;
    bool HasField(std::string_view name) const;
    std::string FieldValue(std::string_view name) const;
    int FieldInt(std::string_view name) const;
    // Lower-cases the text in place through the Windows-1251 table.
    void LowerCase();

    const std::string& Text() const { return m_text; }

private:
    // Finds the field of that name; *valueStart is the position after its "=", or npos for
    // a field without a value.
    bool FindField(std::string_view name, std::size_t* valueStart) const;

    std::string m_text;
};

}  // namespace ardo
