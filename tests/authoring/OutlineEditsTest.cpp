#include "authoring/OutlineEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "authoring/TestOutline.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using testing::FixturePath;
using testing::ReadBytes;

const std::string kTest =
    "<html>\n<head>\n<title>Тест</title>\n"
    "<mark score=\"50%\">3</mark>\n"
    "<mark>2</mark>\n"
    "</head>\n<body>\n"
    "<division inquire=\"1\">\nОбщий\n"
    "<question qbgcolor=\"#E0ECFF\">\nВопрос один\n"
    "<answer score=\"1\">да\n"
    "<answer score=\"0\">нет\n"
    "<question type=\"checkbox\">\nВопрос два\n"
    "<answer score=\"1\">а\n"
    "<answer score=\"1\">б\n"
    "</division>\n"
    "<division inquire=\"2\">\n"
    "<question type=\"number\">Сколько?\n"
    "<answer score=\"2\" tolerance=\"0,5\">3,5\n"
    "</division>\n"
    "</body>\n</html>\n";

std::string Apply(const std::string& text, const TextEdits& edits) {
    EXPECT_TRUE(AreApplicable(edits, text.size()));
    return ApplyEdits(text, edits);
}

std::string Replaced(const std::string& text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) return text;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "not unique: " << from;
    std::string result = text;
    result.replace(at, from.size(), to);
    return result;
}

using Operation = std::function<TextEdits(std::string_view, const TestOutline&)>;

struct ReplaceCase {
    const char* name;
    Operation operation;
    std::string before;  // the one stretch of the fixture that changes ...
    std::string after;   // ... and what it becomes; every other byte stays
};

// Each change of a form rewrites only its own bytes.
TEST(OutlineEditsTest, EachChangeRewritesOnlyItsOwnBytes) {
    const std::vector<ReplaceCase> cases = {
        {"title", [](auto t, auto& o) { return SetTitle(t, o, "Дроби"); }, "<title>Тест</title>",
         "<title>Дроби</title>"},
        {"title holding a tag of the test",
         [](auto t, auto& o) { return SetTitle(t, o, "a<question>b</title>"); },
         "<title>Тест</title>", "<title>a&lt;question>b&lt;/title></title>"},
        {"mark text", [](auto t, auto& o) { return SetMarkText(t, o, 0, "<b>3</b>"); },
         "\">3</mark>", "\"><b>3</b></mark>"},
        {"mark threshold keeps percent",
         [](auto t, auto& o) { return SetMarkThreshold(t, o, 0, 60); }, "score=\"50%\"",
         "score=\"60%\""},
        {"threshold of the lowest mark takes the scale",
         [](auto t, auto& o) { return SetMarkThreshold(t, o, 1, 10); }, "<mark>2",
         "<mark score=\"10%\">2"},
        {"threshold removed", [](auto t, auto& o) { return SetMarkThreshold(t, o, 0, {}); },
         "<mark score=\"50%\">3", "<mark>3"},
        {"mark added after the last", [](auto t, auto& o) { return AddMark(t, o, 85, true, "5"); },
         "<mark>2</mark>\n", "<mark>2</mark>\n<MARK score=\"85%\">5</MARK>\n"},
        {"mark removed", [](auto t, auto& o) { return RemoveMark(t, o, 1); },
         "</mark>\n<mark>2</mark>\n", "</mark>\n"},
        // The most a sitting scores is 2 + 2: 50% of it is 2 points.
        {"marks in points", [](auto t, auto& o) { return SetMarkScale(t, o, MarkScale::Points); },
         "score=\"50%\"", "score=\"2\""},
        {"journal added at the body's start",
         [](auto t, auto& o) { return SetJournal(t, o, "журнал.htm"); }, "<body>\n",
         "<body>\n<LOG file=\"журнал.htm\">\n"},
        {"result template added in the head",
         [](auto t, auto& o) { return SetResultTemplate(t, o, "r.htm"); }, "</head>",
         "<RES file=\"r.htm\">\n</head>"},
        {"draw count", [](auto t, auto& o) { return SetDrawCount(t, o, 1, 3); }, "inquire=\"2\"",
         "inquire=\"3\""},
        {"division skipped", [](auto t, auto& o) { return SetDivisionSkip(t, o, 1, true); },
         "<division inquire=\"2\">", "<division inquire=\"2\" skip>"},
        {"division heading added",
         [](auto t, auto& o) { return SetDivisionHeading(t, o, 0, "Дроби"); }, "<body>\n<division",
         "<body>\n<h3>Дроби</h3>\n<division"},
        {"division text", [](auto t, auto& o) { return SetDivisionText(t, o, 0, "Новый"); },
         "\nОбщий\n", "\nНовый\n"},
        {"question text",
         [](auto t, auto& o) {
             return SetQuestionText(t, o, {0, 0}, "Два?");
         },
         "\nВопрос один\n", "\nДва?\n"},
        {"question text on the tag's line",
         [](auto t, auto& o) {
             return SetQuestionText(t, o, {1, 0}, "Сколько всего?");
         },
         ">Сколько?\n", ">Сколько всего?\n"},
        {"kind",
         [](auto t, auto& o) {
             return SetQuestionKind(t, o, {0, 0}, AnswerKind::Match);
         },
         "\"#E0ECFF\">", "\"#E0ECFF\" type=\"match\">"},
        {"one choice drops the type",
         [](auto t, auto& o) {
             return SetQuestionKind(t, o, {0, 1}, AnswerKind::OneChoice);
         },
         "<question type=\"checkbox\">", "<question>"},
        {"colour",
         [](auto t, auto& o) {
             return SetQuestionAttribute(t, o, {0, 0}, "qbgcolor", std::string("red"));
         },
         "\"#E0ECFF\"", "\"red\""},
        {"colour removed",
         [](auto t, auto& o) {
             return SetQuestionAttribute(t, o, {0, 0}, "qbgcolor", {});
         },
         "<question qbgcolor=\"#E0ECFF\">", "<question>"},
        {"feedback with quotes",
         [](auto t, auto& o) {
             return SetQuestionAttribute(t, o, {0, 1}, "feedback", std::string("\"a\" > b"));
         },
         "\"checkbox\">", "\"checkbox\" feedback=\"&quot;a&quot; &gt; b\">"},
        {"question skipped",
         [](auto t, auto& o) {
             return SetQuestionSkip(t, o, {1, 0}, true);
         },
         "\"number\">", "\"number\" skip>"},
        {"answer text",
         [](auto t, auto& o) {
             return SetAnswerText(t, o, {0, 0, 1}, "нет же");
         },
         ">нет\n", ">нет же\n"},
        {"answer score",
         [](auto t, auto& o) {
             return SetAnswerScore(t, o, {0, 0, 1}, -2);
         },
         "score=\"0\">нет", "score=\"-2\">нет"},
        {"tolerance",
         [](auto t, auto& o) {
             return SetAnswerTolerance(t, o, {1, 0, 0}, "1");
         },
         "tolerance=\"0,5\"", "tolerance=\"1\""},
        {"tolerance removed",
         [](auto t, auto& o) {
             return SetAnswerTolerance(t, o, {1, 0, 0}, "");
         },
         " tolerance=\"0,5\"", ""},
        {"pair",
         [](auto t, auto& o) {
             return SetAnswerMatch(t, o, {0, 1, 0}, "Марс");
         },
         "score=\"1\">а", "score=\"1\" match=\"Марс\">а"},
        {"answer added last",
         [](auto t, auto& o) {
             return AddAnswer(t, o, {0, 0}, 2, "может", 0);
         },
         ">нет\n", ">нет\n<ANSWER score=\"0\">может\n"},
        {"answer added first",
         [](auto t, auto& o) {
             return AddAnswer(t, o, {0, 0}, 0, "ага", 1);
         },
         "Вопрос один\n<answer score=\"1\">да",
         "Вопрос один\n<ANSWER score=\"1\">ага\n<answer score=\"1\">да"},
        {"last answer removed",
         [](auto t, auto& o) {
             return RemoveAnswer(t, o, {0, 1, 1});
         },
         ">а\n<answer score=\"1\">б\n", ">а\n"},
        {"first answer removed",
         [](auto t, auto& o) {
             return RemoveAnswer(t, o, {0, 0, 0});
         },
         "<answer score=\"1\">да\n", ""},
        {"answer moved up",
         [](auto t, auto& o) {
             return MoveAnswer(t, o, {0, 0, 1}, 0);
         },
         "<answer score=\"1\">да\n<answer score=\"0\">нет\n",
         "<answer score=\"0\">нет\n<answer score=\"1\">да\n"},
        {"answer moved down",
         [](auto t, auto& o) {
             return MoveAnswer(t, o, {0, 1, 0}, 1);
         },
         "<answer score=\"1\">а\n<answer score=\"1\">б\n",
         "<answer score=\"1\">б\n<answer score=\"1\">а\n"},
        {"question removed",
         [](auto t, auto& o) {
             return RemoveQuestion(t, o, {0, 1});
         },
         "<question type=\"checkbox\">\nВопрос два\n<answer score=\"1\">а\n<answer "
         "score=\"1\">б\n",
         ""},
        {"question moved up",
         [](auto t, auto& o) {
             return MoveQuestion(t, o, {0, 1}, {0, 0});
         },
         "<question qbgcolor=\"#E0ECFF\">\nВопрос один\n<answer score=\"1\">да\n<answer "
         "score=\"0\">нет\n<question type=\"checkbox\">\nВопрос два\n<answer "
         "score=\"1\">а\n<answer score=\"1\">б\n",
         "<question type=\"checkbox\">\nВопрос два\n<answer score=\"1\">а\n<answer "
         "score=\"1\">б\n<question qbgcolor=\"#E0ECFF\">\nВопрос один\n<answer "
         "score=\"1\">да\n<answer score=\"0\">нет\n"},
    };
    const TestOutline outline = ReadOutline(kTest);
    for (const ReplaceCase& c : cases) {
        const TextEdits edits = c.operation(kTest, outline);
        ASSERT_FALSE(edits.empty()) << c.name;
        EXPECT_EQ(Apply(kTest, edits), Replaced(kTest, c.before, c.after)) << c.name;
    }
}

// The titles of the questions, division by division, as the outline reads them.
std::vector<std::vector<std::string>> QuestionTexts(const std::string& text) {
    std::vector<std::vector<std::string>> texts;
    const TestOutline outline = ReadOutline(text);
    for (const OutlineDivision& division : outline.divisions) {
        texts.emplace_back();
        for (const OutlineQuestion& q : division.questions) {
            const TextSpan content = ContentOf(text, q.text);
            texts.back().emplace_back(text.substr(content.from, content.size()));
        }
    }
    return texts;
}

TEST(OutlineEditsTest, AddsRemovesAndMovesDivisionsAndQuestions) {
    using Texts = std::vector<std::vector<std::string>>;
    const TestOutline outline = ReadOutline(kTest);
    const auto after = [&](const TextEdits& edits) { return Apply(kTest, edits); };

    EXPECT_EQ(QuestionTexts(after(MoveQuestion(kTest, outline, {0, 0}, {1, 1}))),
              (Texts{{"Вопрос два"}, {"Сколько?", "Вопрос один"}}));
    EXPECT_EQ(QuestionTexts(after(MoveQuestion(kTest, outline, {1, 0}, {0, 0}))),
              (Texts{{"Сколько?", "Вопрос один", "Вопрос два"}, {}}));
    EXPECT_EQ(QuestionTexts(after(MoveQuestion(kTest, outline, {0, 0}, {0, 1}))),
              (Texts{{"Вопрос два", "Вопрос один"}, {"Сколько?"}}));
    EXPECT_EQ(QuestionTexts(after(MoveDivision(kTest, outline, 0, 1))),
              (Texts{{"Сколько?"}, {"Вопрос один", "Вопрос два"}}));
    EXPECT_EQ(QuestionTexts(after(MoveDivision(kTest, outline, 1, 0))),
              (Texts{{"Сколько?"}, {"Вопрос один", "Вопрос два"}}));
    EXPECT_EQ(QuestionTexts(after(RemoveDivision(kTest, outline, 0))), (Texts{{"Сколько?"}}));

    const std::string added = after(AddQuestion(kTest, outline, 1, 1, AnswerKind::Order));
    const TestOutline addedOutline = ReadOutline(added);
    ASSERT_EQ(addedOutline.divisions[1].questions.size(), 2u);
    EXPECT_EQ(addedOutline.divisions[1].questions[1].kind, AnswerKind::Order);
    EXPECT_EQ(addedOutline.divisions[1].questions[1].answers.size(), 3u);
    // The number's answer before it keeps its text.
    const TextSpan kept = ContentOf(added, addedOutline.divisions[1].questions[0].answers[0].text);
    EXPECT_EQ(added.substr(kept.from, kept.size()), "3,5");

    const std::string withDivision = after(AddDivision(kTest, outline, 1, AnswerKind::Text));
    const TestOutline divisionOutline = ReadOutline(withDivision);
    ASSERT_EQ(divisionOutline.divisions.size(), 3u);
    EXPECT_EQ(divisionOutline.divisions[1].inquire, 1);
    ASSERT_EQ(divisionOutline.divisions[1].questions.size(), 1u);
    EXPECT_EQ(divisionOutline.divisions[1].questions[0].kind, AnswerKind::Text);
    EXPECT_EQ(QuestionTexts(withDivision)[2], std::vector<std::string>{"Сколько?"});

    // Nothing moves where nothing is named or the place is the same.
    EXPECT_TRUE(MoveQuestion(kTest, outline, {0, 0}, {0, 0}).empty());
    EXPECT_TRUE(MoveQuestion(kTest, outline, {0, 0}, {0, 2}).empty());
    EXPECT_TRUE(MoveQuestion(kTest, outline, {0, 0}, {1, 2}).empty());
    EXPECT_TRUE(MoveDivision(kTest, outline, 0, 2).empty());
    EXPECT_TRUE(MoveAnswer(kTest, outline, {0, 0, 0}, -1).empty());
    EXPECT_TRUE(RemoveQuestion(kTest, outline, {2, 0}).empty());
    EXPECT_TRUE(SetAnswerScore(kTest, outline, {0, 0, 2}, 1).empty());
    EXPECT_TRUE(AddQuestion(kTest, outline, 0, 3, AnswerKind::Text).empty());
    EXPECT_TRUE(SetMarkText(kTest, outline, 2, "x").empty());
    // A value already there changes nothing.
    EXPECT_TRUE(SetAnswerScore(kTest, outline, {0, 0, 0}, 1).empty());
    EXPECT_TRUE(SetDivisionSkip(kTest, outline, 0, false).empty());
    EXPECT_TRUE(SetJournal(kTest, outline, "").empty());
}

// Values that the program's scanner reads as empty or partial are written anew, quoted, so
// that the value set is the value read.
TEST(OutlineEditsTest, RewritesValuesTheProgramWouldMisread) {
    struct Case {
        std::string tag;
        std::string expected;
    };
    const Case cases[] = {
        {"<answer score=5>", "<answer score=\"7\">"},
        {"<answer score=5 >", "<answer score=\"7\" >"},
        {"<answer score=\"5>", "<answer score=\"7\">"},
        {"<answer score>", "<answer score=\"7\">"},
        {"<answer>", "<answer score=\"7\">"},
        {"<answer SCORE=\"1\">", "<answer SCORE=\"1\" score=\"7\">"},
    };
    for (const Case& c : cases) {
        const std::string text = "<division><question>Q" + c.tag + "A</division>";
        const std::string changed =
            Apply(text, SetAnswerScore(text, ReadOutline(text), {0, 0, 0}, 7));
        EXPECT_EQ(changed, "<division><question>Q" + c.expected + "A</division>") << c.tag;
        EXPECT_EQ(ReadOutline(changed).Answer(0, 0, 0)->score, 7) << c.tag;
    }
}

TEST(OutlineEditsTest, TimeLimitIsAddedChangedAndRemovedWhole) {
    const TestOutline outline = ReadOutline(kTest);
    const std::string limited = Apply(kTest, SetTimeLimit(kTest, outline, 600));
    const TestOutline limitedOutline = ReadOutline(limited);
    ASSERT_TRUE(limitedOutline.timeLimit);
    EXPECT_EQ(limitedOutline.timeLimit->seconds, 600);
    EXPECT_EQ(limitedOutline.body->Value("onLoad"), "NextSecond()");
    EXPECT_NE(limited.find("<p id=\"TimeStamp\">Время:</p>"), std::string::npos);
    // The test around stays as it was.
    EXPECT_EQ(QuestionTexts(limited), QuestionTexts(kTest));

    const std::string changed = Apply(limited, SetTimeLimit(limited, limitedOutline, 90));
    EXPECT_EQ(changed, Replaced(limited, "Time =600;", "Time =90;"));

    EXPECT_EQ(Apply(limited, SetTimeLimit(limited, limitedOutline, 0)), kTest);
    EXPECT_TRUE(SetTimeLimit(kTest, outline, 0).empty());

    // A body that already starts something on loading keeps it.
    const std::string own = Replaced(kTest, "<body>", "<body onload=\"Start()\">");
    const std::string ownLimited = Apply(own, SetTimeLimit(own, ReadOutline(own), 60));
    EXPECT_EQ(ReadOutline(ownLimited).body->Value("onload"), "NextSecond();Start()");
    EXPECT_EQ(Apply(ownLimited, SetTimeLimit(ownLimited, ReadOutline(ownLimited), 0)), own);

    // A script left open over the body tag: the body goes with the script, in one edit.
    const std::string open =
        "<script> Time =60;\nfunction NextSecond(){}\n<body onLoad=\"NextSecond()\">"
        "</script>\n<division><question>Q<answer score=\"1\">A</division>";
    EXPECT_EQ(Apply(open, SetTimeLimit(open, ReadOutline(open), 0)),
              "<division><question>Q<answer score=\"1\">A</division>");
    // A script in the head, before the body that starts it.
    const std::string head =
        "<head><script> Time =60;\nfunction NextSecond(){}\n</script>\n</head>"
        "<body onLoad=\"NextSecond()\"><division><question>Q<answer score=\"1\">A</division>";
    EXPECT_EQ(Apply(head, SetTimeLimit(head, ReadOutline(head), 0)),
              "<head></head><body><division><question>Q<answer score=\"1\">A</division>");
}

// A text with CR LF line breaks gets CR LF in everything an edit adds.
TEST(OutlineEditsTest, NewPartsTakeTheTextsLineBreak) {
    std::string crlf;
    for (char c : kTest) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const TestOutline outline = ReadOutline(crlf);
    const std::vector<TextEdits> additions = {
        AddQuestion(crlf, outline, 0, 2, AnswerKind::Choices),
        AddDivision(crlf, outline, 2, AnswerKind::Match),
        AddAnswer(crlf, outline, {0, 0}, 2, "x", 0),
        AddMark(crlf, outline, 1, false, "1"),
        SetTimeLimit(crlf, outline, 60),
        MoveQuestion(crlf, outline, {0, 0}, {1, 1}),
    };
    for (const TextEdits& edits : additions) {
        const std::string changed = Apply(crlf, edits);
        for (std::size_t i = 0; i < changed.size(); ++i) {
            if (changed[i] == '\n') {
                ASSERT_TRUE(i > 0 && changed[i - 1] == '\r') << changed;
            }
        }
    }
}

// A division's heading goes with it when it moves or goes, and is renamed or removed alone.
TEST(OutlineEditsTest, ADivisionsHeadingGoesWithIt) {
    const std::string text = Cp1251ToUtf8(ReadBytes(FixturePath("../../samples/fractions-5.q")));
    const TestOutline outline = ReadOutline(text);
    ASSERT_EQ(outline.divisions.size(), 2u);
    const auto headings = [](const std::string& t) {
        std::vector<std::string> all;
        for (const OutlineDivision& d : ReadOutline(t).divisions) {
            all.emplace_back(d.heading ? t.substr(d.heading->text.from, d.heading->text.size())
                                       : "");
        }
        return all;
    };
    EXPECT_EQ(headings(text),
              (std::vector<std::string>{"Сравнение и сокращение дробей", "Действия с дробями"}));
    const std::string moved = Apply(text, MoveDivision(text, outline, 1, 0));
    EXPECT_EQ(headings(moved),
              (std::vector<std::string>{"Действия с дробями", "Сравнение и сокращение дробей"}));
    EXPECT_EQ(QuestionTexts(moved)[0], QuestionTexts(text)[1]);
    // Moved back, the divisions are as they were (the blank lines between may differ).
    const std::string back = Apply(moved, MoveDivision(moved, ReadOutline(moved), 0, 1));
    EXPECT_EQ(headings(back), headings(text));
    EXPECT_EQ(QuestionTexts(back), QuestionTexts(text));

    const std::string removed = Apply(text, RemoveDivision(text, outline, 0));
    EXPECT_EQ(headings(removed), std::vector<std::string>{"Действия с дробями"});
    EXPECT_EQ(removed.find("Сравнение и сокращение"), std::string::npos);

    EXPECT_EQ(Apply(text, SetDivisionHeading(text, outline, 1, "Сложение")),
              Replaced(text, "<h3>Действия с дробями</h3>", "<h3>Сложение</h3>"));
    EXPECT_EQ(Apply(text, SetDivisionHeading(text, outline, 1, "")),
              Replaced(text, "<h3>Действия с дробями</h3>\r\n", ""));
}

// Moving every question of a sample to each other place keeps every question's text and
// answers: only their order changes.
TEST(OutlineEditsTest, MovesInASampleLoseNothing) {
    const std::string text = Cp1251ToUtf8(ReadBytes(FixturePath("../../samples/fractions-5.q")));
    const TestOutline outline = ReadOutline(text);
    const auto sortedQuestions = [](const std::string& t) {
        std::vector<std::string> all;
        const TestOutline o = ReadOutline(t);
        for (const OutlineDivision& d : o.divisions) {
            for (const OutlineQuestion& q : d.questions) {
                const TextSpan content = ContentOf(t, q.whole);
                all.emplace_back(t.substr(content.from, content.size()));
            }
        }
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<std::string> expected = sortedQuestions(text);
    for (int d = 0; d < static_cast<int>(outline.divisions.size()); ++d) {
        for (int q = 0; q < static_cast<int>(outline.divisions[d].questions.size()); ++q) {
            for (int target = 0; target < static_cast<int>(outline.divisions.size()); ++target) {
                const int size = static_cast<int>(outline.divisions[target].questions.size());
                for (int to = 0; to <= size; ++to) {
                    const TextEdits edits = MoveQuestion(text, outline, {d, q}, {target, to});
                    if (edits.empty()) continue;
                    const std::string moved = Apply(text, edits);
                    EXPECT_EQ(sortedQuestions(moved), expected) << d << q << target << to;
                    const TestOutline after = ReadOutline(moved);
                    const OutlineQuestion* at = after.Question(target, to);
                    ASSERT_NE(at, nullptr);
                    const TextSpan was = ContentOf(text, outline.divisions[d].questions[q].whole);
                    const TextSpan is = ContentOf(moved, at->whole);
                    EXPECT_EQ(moved.substr(is.from, is.size()), text.substr(was.from, was.size()));
                }
            }
        }
    }
}

}  // namespace
}  // namespace ardo
