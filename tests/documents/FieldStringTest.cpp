#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "documents/FieldString.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

struct DecodeCase {
    std::string_view text;
    std::size_t position;
    int byte;
    std::size_t next;
};

TEST(FieldStringTest, DecodeCharEdges) {
    const DecodeCase cases[] = {
        {"a", 0, 'a', 1}, {"+", 0, ' ', 1},  {"&b", 0, 0, 1},      {"", 0, 0, 0},
        {"a", 1, 0, 1},   {"%41", 0, 65, 3}, {"%c8", 0, 0xC8, 3},  {"%4G", 0, 64, 2},
        {"%G1", 0, 0, 1}, {"%", 0, 0, 0},    {"%4", 0, 0, 0},      {"x%2", 1, 0, 1},
        {"%00", 0, 0, 3}, {"%%", 0, 0, 1},   {"\xE0", 0, 0xE0, 1},
    };
    for (const DecodeCase& c : cases) {
        const FieldString field{std::string(c.text)};
        std::size_t next = 99;
        EXPECT_EQ(field.DecodeChar(c.position, &next), c.byte) << c.text;
        EXPECT_EQ(next, c.next) << c.text;
    }
}

struct FieldCase {
    std::string_view text;
    std::string_view name;
    bool present;
    std::string_view value;
};

TEST(FieldStringTest, FindsFieldsAndDecodesValues) {
    const FieldCase cases[] = {
        {"action=Ready&name=a+b%2Cc&Q3=", "name", true, "a b,c"},
        {"action=Ready&name=a+b%2Cc&Q3=", "Q3", true, ""},
        {"action=Ready&name=a+b%2Cc&Q3=", "Q", false, ""},
        {"action=Ready&name=a+b%2Cc&Q3=", "action", true, "Ready"},
        {"action=Ready&name=a+b%2Cc&Q3=", "Action", false, ""},
        {"file=x&res", "res", true, ""},
        {"file=x&res", "file", true, "x"},
        {"res=1", "res", true, "1"},
        {"res=1", "re", false, ""},
        {"res=1", "res=", false, ""},
        {"", "res", false, ""},
        {"a=1&", "b", false, ""},
        // A field name may itself be encoded; "+" in a name is a space.
        {"%51%31=yes", "Q1", true, "yes"},
        {"my+name=x", "my name", true, "x"},
        // A value ends at a decoded 0: the next "&", %00 or a malformed escape.
        {"n=ab%00cd", "n", true, "ab"},
        {"n=a%G1", "n", true, "a"},
        {"n=a%4Gb", "n", true, "a@Gb"},
        {"n=%", "n", true, ""},
        {"n=%C8%E2%E0%ED", "n", true, "Иван"_cp1251},
        // The first field of that name wins; empty fields are stepped over.
        {"n=1&n=2", "n", true, "1"},
        {"&&n=3", "n", true, "3"},
        {"x=a=b&n=c", "x", true, "a=b"},
    };
    for (const FieldCase& c : cases) {
        const FieldString field{std::string(c.text)};
        EXPECT_EQ(field.HasField(c.name), c.present) << c.text << " / " << c.name;
        EXPECT_EQ(field.FieldValue(c.name), c.value) << c.text << " / " << c.name;
        EXPECT_EQ(field.Text(), c.text);  // look-ups leave the text as it was
    }
}

TEST(FieldStringTest, FieldIntReadsLikeAtoi) {
    const FieldString field{std::string("action=Ready&a=12&b=-3x&c=+%34&d=&big=99999999999")};
    EXPECT_EQ(field.FieldInt("action"), 0);
    EXPECT_EQ(field.FieldInt("a"), 12);
    EXPECT_EQ(field.FieldInt("b"), -3);
    EXPECT_EQ(field.FieldInt("c"), 4);  // "+" decodes to a space, skipped by atoi
    EXPECT_EQ(field.FieldInt("d"), 0);
    EXPECT_EQ(field.FieldInt("missing"), 0);
    EXPECT_EQ(field.FieldInt("big"), 2147483647);
}

TEST(FieldStringTest, LowerCaseUsesTheWindows1251Table) {
    FieldString field{std::string("TimeDate")};
    field.LowerCase();
    EXPECT_EQ(field.Text(), "timedate");

    FieldString cyrillic{std::string("ЁЖАЯ Ё ж1"_cp1251)};
    cyrillic.LowerCase();
    EXPECT_EQ(cyrillic.Text(), "Ёжая Ё ж1"_cp1251);  // Ё (168) stays
}

}  // namespace
}  // namespace ardo
