#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <string>
#include <string_view>

#include "documents/Ascii.h"
#include "documents/TestSource.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

std::unique_ptr<TestSource> Loaded(std::string_view markup) {
    auto source = std::make_unique<TestSource>();
    source->LoadMarkup(markup);
    return source;
}

TEST(MarkupScannerTest, LoadedMarkupEndsWithCrLfAtLastIndex) {
    TestSource source;
    source.LoadMarkup("<b>");
    EXPECT_EQ(source.LastIndex(), 4);
    EXPECT_EQ(source.Text(), "<b>\r\n");
    EXPECT_EQ(source.At(source.LastIndex()), '\n');
    EXPECT_EQ(source.At(source.LastIndex() + 1), 0);
}

struct TagKindCase {
    std::string_view markup;
    int position;
    int kind;
};

class TagKindTest : public ::testing::TestWithParam<TagKindCase> {};

TEST_P(TagKindTest, ClassifiesTheTagAtPosition) {
    const TagKindCase& c = GetParam();
    EXPECT_EQ(Loaded(c.markup)->TagKind(c.position), c.kind) << c.markup;
}

INSTANTIATE_TEST_SUITE_P(
    Tags, TagKindTest,
    ::testing::Values(
        TagKindCase{"<html>", 0, kTagHtml}, TagKindCase{"</HTML>", 0, kTagHtmlEnd},
        TagKindCase{"<Title>", 0, kTagTitle}, TagKindCase{"<question>", 0, kTagQuestion},
        TagKindCase{"< QUESTION>", 0, kTagQuestion},
        TagKindCase{"<answer\tscore=1>", 0, kTagAnswer},
        TagKindCase{"<DIVISION inquire=2>", 0, kTagDivision},
        TagKindCase{"</division>", 0, kTagDivisionEnd}, TagKindCase{"<log\r\nfile=x>", 0, kTagLog},
        TagKindCase{"<res file=a>", 0, kTagRes}, TagKindCase{"<!-- a -->", 0, kTagComment},
        // No end tags exist for the single tags, names must end where the
        // tag's word ends, and a comment needs white space after "!--".
        TagKindCase{"</QUESTION>", 0, -1}, TagKindCase{"</ANSWER>", 0, -1},
        TagKindCase{"<INSERTX>", 0, -1}, TagKindCase{"<!--a-->", 0, -1}, TagKindCase{"<b>", 0, -1},
        TagKindCase{"<   ", 0, -1},
        // Not at a "<" at all.
        TagKindCase{"x<html>", 0, -2}, TagKindCase{"<html>", 1, -2}, TagKindCase{"<html>", -1, -2},
        TagKindCase{"<html>", 100, -2}));

TEST(MarkupScannerTest, NextTagStartAndTagEndStopAtLastIndex) {
    const auto source = Loaded("a<b>c<d>");
    EXPECT_EQ(source->NextTagStart(-1), 1);
    EXPECT_EQ(source->NextTagStart(0), 1);
    EXPECT_EQ(source->NextTagStart(1), 5);  // strictly after p
    EXPECT_EQ(source->NextTagStart(5), -1);
    EXPECT_EQ(source->NextTagStart(source->LastIndex()), -1);
    EXPECT_EQ(source->NextTagStart(INT_MAX), -1);

    EXPECT_EQ(source->TagEnd(1), 4);   // just after the ">"
    EXPECT_EQ(source->TagEnd(3), 4);   // a ">" at p itself counts
    EXPECT_EQ(source->TagEnd(8), -1);  // after the last ">"
    EXPECT_EQ(source->TagEnd(-1), -1);
    EXPECT_EQ(source->TagEnd(source->LastIndex() + 1), -1);

    const TestSource empty;
    EXPECT_EQ(empty.NextTagStart(-1), -1);
    EXPECT_EQ(empty.TagEnd(0), -1);
    EXPECT_EQ(empty.FindTag(0, "a"), -1);
    EXPECT_EQ(empty.TagKind(0), -2);
}

TEST(MarkupScannerTest, FindTagComparesTheWordAfterStartFirst) {
    const auto source = Loaded("<Question a><QUESTIONS><question>");
    EXPECT_EQ(source->FindTag(0, "question"), 0);  // the tag at start is compared first
    // From start + 1 the first comparison begins inside the name and fails; "QUESTIONS"
    // is a different name.
    EXPECT_EQ(source->FindTag(1, "question"), 23);
    EXPECT_EQ(source->FindTag(23, "QUESTION"), 23);
    EXPECT_EQ(source->FindTag(24, "question"), -1);
    EXPECT_EQ(source->FindTag(-1, "question"), -1);
    EXPECT_EQ(source->FindTag(source->LastIndex(), "question"), -1);
}

TEST(MarkupScannerTest, FindTagSeesNamesInsideCommentsAndAtLineBreaks) {
    const auto source = Loaded("<!-- a --><p>\r\n<log\r\nfile=x><title\n>");
    EXPECT_EQ(source->FindTag(0, "a"), 0);  // the comment's own "<" is returned
    EXPECT_EQ(source->FindTag(1, "log"), 15);
    EXPECT_EQ(source->FindTag(16, "title"), 28);
    EXPECT_EQ(source->FindTag(0, "/title"), -1);
}

struct AttributeCase {
    std::string_view tag;
    std::string_view name;
    bool found;
    std::string_view value;
    int number;
};

class AttributeTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeTest, ReadsNameValueAndNumber) {
    const AttributeCase& c = GetParam();
    const auto source = Loaded(c.tag);
    int position = -7;
    EXPECT_EQ(source->FindAttribute(0, c.name, &position), c.found) << c.tag;
    if (!c.found) {
        EXPECT_EQ(position, 0) << c.tag;
    }
    EXPECT_EQ(source->AttributeValue(0, c.name), c.value) << c.tag;
    EXPECT_EQ(source->AttributeInt(0, c.name), c.number) << c.tag;
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, AttributeTest,
    ::testing::Values(AttributeCase{R"(<answer score="5">)", "score", true, "5", 5},
                      AttributeCase{"<answer score=5 >", "score", true, "5", 5},
                      AttributeCase{"<answer score=-3 x>", "score", true, "-3", -3},
                      // A value that runs into the ">" reads as empty.
                      AttributeCase{"<answer score=5>", "score", true, "", 0},
                      AttributeCase{R"(<answer score = "5">)", "score", true, "", 0},
                      AttributeCase{R"(<answer SCORE="5">)", "score", false, "", 0},
                      AttributeCase{"<question type=checkbox>", "type", true, "", 0},
                      AttributeCase{R"(<question type="checkbox">)", "type", true, "checkbox", 0},
                      AttributeCase{R"(<insert item=a"b >)", "item", true, R"(a"b)", 0},
                      AttributeCase{R"(<insert item="a b" >)", "item", true, "a b", 0},
                      AttributeCase{R"(<insert item="a>b">)", "item", true, "", 0},
                      AttributeCase{R"(<answer score="12abc">)", "score", true, "12abc", 12},
                      // Flags without a value.
                      AttributeCase{"<question skip>", "skip", true, "", 0},
                      AttributeCase{R"(<question skip qbgcolor="white">)", "skip", true, "", 0},
                      AttributeCase{R"(<question skip qbgcolor="white">)", "qbgcolor", true,
                                    "white", 0},
                      AttributeCase{"<question noskip>", "skip", false, "", 0},
                      AttributeCase{"<question skipped>", "skip", false, "", 0},
                      AttributeCase{"<question skip\t>", "skip", false, "", 0},
                      AttributeCase{"<question\tskip >", "skip", true, "", 0},
                      // The tag's own name is never an attribute, nor is anything after its ">".
                      AttributeCase{"<skip >", "skip", false, "", 0},
                      AttributeCase{"<question> skip =1", "skip", false, "", 0},
                      AttributeCase{"<question sk>", "skip", false, "", 0},
                      // Without a ">" there is no tag to read.
                      AttributeCase{"<question skip ", "skip", false, "", 0}));

TEST(MarkupScannerTest, FindAttributeOutsideATagLeavesTheOutPositionAlone) {
    const auto source = Loaded("x <a b>");
    int position = 42;
    EXPECT_FALSE(source->FindAttribute(0, "b", &position));
    EXPECT_EQ(position, 42);
    EXPECT_TRUE(source->FindAttribute(2, "b", &position));
    EXPECT_EQ(position, 5);
    EXPECT_TRUE(source->FindAttribute(2, "b"));  // the out-position is optional
}

TEST(MarkupScannerTest, AttributeIntClampsHugeNumbers) {
    EXPECT_EQ(Loaded(R"(<answer score="99999999999">)")->AttributeInt(0, "score"), INT_MAX);
    EXPECT_EQ(Loaded(R"(<answer score="-99999999999">)")->AttributeInt(0, "score"), INT_MIN);
}

struct TitleCase {
    std::string_view markup;
    std::string_view title;
};

class TestTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TestTitleTest, TakesTheTextBetweenTheTitleTags) {
    EXPECT_EQ(Loaded(GetParam().markup)->TestTitle(), GetParam().title) << GetParam().markup;
}

constexpr std::string_view kNoTitle = "Имя теста не обнаружено"_cp1251;

INSTANTIATE_TEST_SUITE_P(
    Titles, TestTitleTest,
    ::testing::Values(TitleCase{"<title>Physics 9</title>", "Physics 9"},
                      TitleCase{"<html><TITLE>\r\n &lt;9&gt; </Title>", "\r\n &lt;9&gt; "},
                      TitleCase{"<title></title>", ""}, TitleCase{"<html><body>", kNoTitle},
                      TitleCase{"<title>Physics 9", kNoTitle},
                      TitleCase{"Physics 9</title>", kNoTitle},
                      TitleCase{"</title><title>Physics", kNoTitle},
                      TitleCase{"<!-- <title>old</title> --><title>new</title>", "old"}));

TEST(MarkupScannerTest, MatchKeywordFindsTheFirstWholeKeyword) {
    constexpr std::array<std::string_view, 4> items = {"user", "username", "testname", ""};
    const auto match = [&](std::string_view s, bool caseSensitive = false) {
        return TestSource::MatchKeyword(s, " ", items, " ", caseSensitive);
    };
    EXPECT_EQ(match("username"), 1);  // "user" is followed by "n", not a delimiter
    EXPECT_EQ(match("  UserName"), 1);
    EXPECT_EQ(match("user name"), 0);
    EXPECT_EQ(match("TestName", true), 3);
    EXPECT_EQ(match("testname", true), 2);
    EXPECT_EQ(match("test"), 3);  // the end of s before the keyword's end is no match
    EXPECT_EQ(match(""), 3);
    EXPECT_EQ(match("usernames"), 3);
    // The list ends at its empty keyword even when the span goes on.
    constexpr std::array<std::string_view, 3> shortList = {"a", "", "b"};
    EXPECT_EQ(TestSource::MatchKeyword("b", nullptr, shortList, nullptr, false), 1);
    EXPECT_EQ(TestSource::MatchKeyword("a", nullptr, shortList, nullptr, false), 0);
}

TEST(MarkupScannerTest, CharInSet) {
    EXPECT_TRUE(TestSource::CharInSet(' ', " \t"));
    EXPECT_TRUE(TestSource::CharInSet('\t', " \t"));
    EXPECT_FALSE(TestSource::CharInSet('x', " \t"));
    EXPECT_FALSE(TestSource::CharInSet('\0', " \t"));
    EXPECT_FALSE(TestSource::CharInSet(' ', nullptr));
}

TEST(AsciiTest, ParseAtoiReadsLikeAtoiWithoutOverflow) {
    const std::pair<std::string_view, int> cases[] = {
        {"42", 42},
        {"  -12x", -12},
        {"\t\r\n+7", 7},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"--5", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
        {"-99999999999999999999", INT_MIN},
        {"00012", 12},
        {std::string_view("7\0"
                          "8",
                          3),
         7},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseAtoi(text), value) << text;
    // Cyrillic bytes are not white space, whatever a locale says.
    EXPECT_EQ(ParseAtoi("\xA0"
                        "5"),
              0);
}

}  // namespace
}  // namespace ardo
