#include "catalogue/StartRequest.h"

#include <gtest/gtest.h>

#include "documents/FieldString.h"

namespace ardo {
namespace {

TEST(StartRequestTest, EncodesValues) {
    const struct {
        std::string value;
        std::string encoded;
    } cases[] = {
        {"Ivanov Ivan", "Ivanov+Ivan"},
        {"  two", "++two"},
        {"R&D", "R%26D"},
        {"1+1", "1%2B1"},
        {"100%", "100%25"},
        {"#5", "%235"},
        {"a=b;c/d.q", "a=b;c/d.q"},
        {"\xC8\xE2\xE0\xED", "%C8%E2%E0%ED"},  // Windows-1251 "Иван"
        {"/т/x.q", "/%D1%82/x.q"},             // UTF-8 path bytes
        {std::string("\t\x7F", 2), "%09%7F"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeRequestValue(c.value), c.encoded) << c.value;
    }
}

TEST(StartRequestTest, BuildsTheThreeRequests) {
    EXPECT_EQ(BuildStartTestRequest("/opt/ardo/My tests/a.q", "Иванов И&К"),
              "http://ardo.invalid/QQQQQ?action=StartTest&file=/opt/ardo/My+tests/a.q"
              "&name=%D0%98%D0%B2%D0%B0%D0%BD%D0%BE%D0%B2+%D0%98%26%D0%9A");
    EXPECT_EQ(BuildQuestionListRequest("/a b/c.tst"),
              "http://ardo.invalid/QQQQQ?action=PrepareToList&file=/a+b/c.tst");
    EXPECT_EQ(BuildJournalRequest("/a b/c#1.q"),
              "http://ardo.invalid/QQQQQ?action=ShowLog&file=/a+b/c%231.q");
}

// Every byte a name or a path can hold comes back whole through the dispatcher's decoding.
TEST(StartRequestTest, EveryByteSurvivesTheFieldDecoding) {
    std::string name;
    for (int byte = 1; byte < 256; ++byte) name.push_back(static_cast<char>(byte));
    const std::string path = "/tmp/a b&c+d%e#f/\xD1\x82.q";
    const std::string address = BuildStartTestRequest(path, name);
    const FieldString query(address.substr(address.find('?') + 1));
    EXPECT_EQ(query.FieldValue("action"), "StartTest");
    EXPECT_EQ(query.FieldValue("file"), path);
    EXPECT_EQ(query.FieldValue("name"), name);
}

}  // namespace
}  // namespace ardo
