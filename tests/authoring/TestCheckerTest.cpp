#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/FindingReport.h"
#include "authoring/TestChecker.h"
#include "documents/TestSource.h"
#include "tests/support/TempFolder.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using Severity = Finding::Severity;

// A small test that passes clean; each case below replaces some of its lines with a fault.
const std::vector<std::string> kCleanLines = {
    R"(<html><head><title>T</title></head>)",
    R"(<mark score="0">2</mark> <mark score="50%">3</mark>)",
    R"(<body>)",
    R"(<division inquire="1">)",
    R"(<question>Q<answer score="1">A<answer score="0">B)",
    R"(</division>)",
    R"(</body></html>)",
};

std::string TestWith(const std::map<int, std::string>& replaced) {
    std::string text;
    for (std::size_t i = 0; i < kCleanLines.size(); ++i) {
        const auto line = replaced.find(static_cast<int>(i + 1));
        text += (line == replaced.end() ? kCleanLines[i] : line->second) + "\n";
    }
    return text;
}

std::string Describe(const Findings& findings) {
    std::string text;
    for (const Finding& f : findings) text += "  " + f.code + " " + FindingLine(f) + "\n";
    return text;
}

struct FindingCase {
    std::string code;
    std::map<int, std::string> lines;  // line number -> the faulty line
    int line;
    int column;
    Severity severity = Severity::Error;
    std::map<std::string, std::string> files = {};  // further files beside the test
};

TEST(TestCheckerTest, CleanTestAndSamplesHaveNoFindings) {
    TempFolder folder;
    EXPECT_EQ(Describe(TestChecker().CheckFile(folder.Write("t.q", TestWith({})))), "");

    const auto password = [] { return std::optional<std::string>("istoriya"); };
    for (const auto& entry :
         fs::directory_iterator(std::string(ARDO_FIXTURES) + "/../../samples")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".q" && extension != ".tst") continue;
        const Findings findings = TestChecker().CheckFile(entry.path().string(), password);
        EXPECT_EQ(Describe(findings), "") << entry.path();
    }
}

TEST(TestCheckerTest, EachFaultIsFoundOnceWhereItStands) {
    const std::string question = R"(<question>Q<answer score="1">A<answer score="0">B)";
    const FindingCase cases[] = {
        {"no-title", {{1, "<html><head></head>"}}, 1, 1},
        {"empty-title", {{1, "<html><head><title> </title></head>"}}, 1, 13, Severity::Warning},
        {"no-mark", {{2, ""}}, 1, 1},
        {"empty-mark", {{2, R"(<mark score="0"> </mark> <mark score="50%">3</mark>)"}}, 2, 1},
        {"unterminated-mark", {{2, R"(<mark score="0">2)"}}, 2, 1},
        {"mark-above-100", {{2, R"(<mark score="0">2</mark> <mark score="150%">3</mark>)"}}, 2, 26},
        {"mark-above-maximum",
         {{2, R"(<mark score="0">2</mark> <mark score="5">3</mark>)"}},
         2,
         26},
        {"zero-without-mark", {{2, R"(<mark score="1">2</mark>)"}}, 2, 1},
        {"mark-never-shown", {{2, R"(<mark score="0">2</mark> <mark score="0%">3</mark>)"}}, 2, 1},
        {"marks-out-of-order",
         {{2, R"(<mark score="50%">3</mark><mark score="0">2</mark><mark score="100%">5</mark>)"}},
         2,
         1,
         Severity::Warning},
        {"score-not-number",
         {{5, R"(<question>Q<answer score="1.5">A<answer score="0">B)"}},
         5,
         12},
        {"value-not-read", {{5, R"(<question>Q<answer score="1">A<answer score=0>B)"}}, 5, 31},
        {"value-not-read", {{5, R"(<question>Q<answer score="1">A<answer score = "0">B)"}}, 5, 31},
        {"attribute-not-read",
         {{5, R"(<question>Q<answer score="1">A<answer Score="0">B)"}},
         5,
         31},
        {"division-without-inquire",
         {{4, "<division>"}, {5, question + question}},
         4,
         1,
         Severity::Warning},
        {"inquire-above-questions", {{4, R"(<division inquire="3">)"}}, 4, 1, Severity::Warning},
        {"division-asks-none", {{4, R"(<division inquire="0">)"}}, 4, 1},
        {"inquire-not-number", {{4, R"(<division inquire="1.5">)"}}, 4, 1},
        {"empty-division",
         {{5, R"(<question skip>Q<answer score="1">A)"}},
         4,
         1,
         Severity::Warning},
        {"unterminated-division", {{6, ""}}, 4, 1},
        {"question-outside-division", {{3, "<body>" + question}}, 3, 7},
        {"question-without-answers", {{5, R"(<question>Q<insert item="questionnumber">)"}}, 5, 1},
        {"no-best-answer", {{5, R"(<question>Q<answer score="1">A<answer score="1">B)"}}, 5, 1},
        {"two-best-answers",
         {{5, R"(<question>Q<answer score="1">A<answer score="1">B<answer score="0">C)"}},
         5,
         1,
         Severity::Warning},
        {"free-wrong-answers",
         {{5, R"(<question type="checkbox">Q<answer score="1">A<answer score="0">B)"}},
         5,
         1},
        {"no-right-answer",
         {{5, R"(<question type="checkbox">Q<answer score="0">A<answer score="-1">B)"}},
         5,
         1},
        {"value-not-read",  // type=checkbox> reads as an empty type: a one-choice question
         {{5, R"(<question type=checkbox>Q<answer score="1">A<answer score="0">B)"}},
         5,
         1},
        {"unknown-insert-item", {{3, R"(<body><insert item="time">)"}}, 3, 7},
        {"unknown-insert-item",
         {{5, R"(<question>Q <insert item="submitbutton"><answer score="1">A<answer score="0">B)"}},
         5,
         13},
        {"button-image-missing",
         {{7, R"(<insert item="submitbutton" img="go.gif"></body></html>)"}},
         7,
         1},
        {"image-missing", {{3, R"(<body><IMG alt="x" SRC="pic.png">)"}}, 3, 7},
        {"link-target-missing",
         {{3, R"(<body><a href="notes.htm#top">x</a>)"}},
         3,
         7,
         Severity::Warning},
        {"log-outside-body",
         {{1, R"(<html><head><title>T</title><log file="j.htm"></head>)"}},
         1,
         29},
        {"journal-folder-missing", {{3, R"(<body><log file="nowhere/j.htm">)"}}, 3, 7},
        {"res-outside-body",
         {{7, R"(</body><res file="r.htm"></html>)"}},
         7,
         8,
         Severity::Error,
         {{"r.htm", R"(<insert item="aprise">)"}}},
        {"template-missing", {{3, R"(<body><res file="r.htm">)"}}, 3, 7},
        {"template-unreadable",
         {{3, R"(<body><res file="r.htm">)"}},
         3,
         7,
         Severity::Error,
         {{"r.htm", "<html><body>result</body></html>"}}},
        {"template-without-items",
         {{3, R"(<body><res file="r.htm">)"}},
         3,
         7,
         Severity::Warning,
         {{"r.htm", "<html><body><insert></body></html>"}}},
        {"no-body", {{3, ""}, {7, "</html>"}}, 1, 1},
        {"no-body-end", {{7, "</html>"}}, 7, 8},
        {"unterminated-tag", {{7, "</body></html"}}, 7, 8},
        {"feedback-cut",
         {{5, R"(<question>Q<answer score="1">A<answer score="0" feedback="2 > 1">B)"}},
         5,
         31},
        {"feedback-reads-as-attribute",
         {{5, R"(<question feedback="you may skip it">Q<answer score="1">A<answer score="0">B)" +
                  question}},
         5,
         1},
        {"feedback-reads-as-attribute",
         {{5, R"(<question>Q<answer score="1">A<answer feedback="no match here" score="0">B)"}},
         5,
         31},
        {"attribute-not-read",
         {{5, R"(<question>Q<answer score="1">A<answer score="0" Feedback="нет">B)"}},
         5,
         31},
    };
    for (const FindingCase& c : cases) {
        TempFolder folder;
        for (const auto& [name, bytes] : c.files) folder.Write(name, bytes);
        const std::string path = folder.Write("t.q", TestWith(c.lines));
        const Findings findings = TestChecker().CheckFile(path);
        ASSERT_EQ(findings.size(), 1u) << c.code << "\n" << Describe(findings);
        const Finding& found = findings.front();
        EXPECT_EQ(found.code, c.code);
        EXPECT_EQ(found.file, path) << c.code;
        EXPECT_EQ(found.line, c.line) << c.code;
        EXPECT_EQ(found.column, c.column) << c.code;
        EXPECT_EQ(found.severity, c.severity) << c.code;
        EXPECT_FALSE(found.message.empty());
    }
}

// Runs the cases of a table, each a test whose line 5 is the question given, and expects
// exactly the one finding the case names.
void ExpectEachFinding(std::span<const FindingCase> cases) {
    for (const FindingCase& c : cases) {
        TempFolder folder;
        for (const auto& [name, bytes] : c.files) folder.Write(name, bytes);
        const std::string path = folder.Write("t.q", TestWith(c.lines));
        const Findings findings = TestChecker().CheckFile(path);
        ASSERT_EQ(findings.size(), 1u) << c.code << "\n" << Describe(findings);
        const Finding& found = findings.front();
        EXPECT_EQ(found.code, c.code);
        EXPECT_EQ(found.line, c.line) << c.code;
        EXPECT_EQ(found.column, c.column) << c.code << " " << c.lines.begin()->second;
        EXPECT_EQ(found.severity, c.severity) << c.code;
        EXPECT_FALSE(found.message.empty());
    }
}

TEST(TestCheckerTest, FaultsOfTheTypedOrderedAndPairedQuestions) {
    const FindingCase cases[] = {
        {"typed-without-answers",
         {{5, R"(<question type="text">Q<insert item="timedate">)"}},
         5,
         1},
        {"typed-without-answers",
         {{5, R"(<question type="Number">Q<insert item="timedate">)"}},
         5,
         1},
        {"typed-answer-empty",
         {{5, R"(<question type="text">Q<answer score="1">Париж<answer score="1"> <b></b>)"}},
         5,
         47},
        {"no-right-answer", {{5, R"(<question type="text">Q<answer score="0">Париж)"}}, 5, 1},
        {"answer-not-number", {{5, R"(<question type="number">Q<answer score="1">три)"}}, 5, 26},
        {"answer-not-number", {{5, R"(<question type="number">Q<answer score="1">3,5 см)"}}, 5, 26},
        {"answer-not-number", {{5, R"(<question type="number">Q<answer score="1">1,2,3)"}}, 5, 26},
        {"tolerance-not-number",
         {{5, R"(<question type="number">Q<answer score="1" tolerance="0.1.">3)"}},
         5,
         26},
        {"tolerance-not-number",
         {{5, R"(<question type="number">Q<answer score="1" tolerance="">3)"}},
         5,
         26},
        {"tolerance-negative",
         {{5, R"(<question type="number">Q<answer score="1" tolerance="-0,1">3)"}},
         5,
         26,
         Severity::Warning},
        {"order-too-few", {{5, R"(<question type="order">Q<answer score="1">A)"}}, 5, 1},
        {"order-too-few", {{5, R"(<question type="order">Q<insert item="timedate">)"}}, 5, 1},
        {"order-repeated",
         {{5, R"(<question type="order">Q<answer score="1">Ёж<answer score="1"> ЕЖ )"}},
         5,
         45},
        {"order-answer-empty",
         {{5, R"(<question type="order">Q<answer score="1">A<answer score="1">)"}},
         5,
         44},
        {"no-right-answer",
         {{5, R"(<question type="order">Q<answer score="0">A<answer score="0">B)"}},
         5,
         1},
        {"match-without-pair",
         {{5, R"(<question type="match">Q<answer score="1" match="1">A<answer score="1">B)"}},
         5,
         54},
        {"match-without-pair",
         {{5,
           R"(<question type="match">Q<answer score="1" match="1">A<answer score="1" match=" ">B)"}},
         5,
         54},
        {"match-without-answers", {{5, R"(<question type="match">Q<answer match="x">)"}}, 5, 1},
        {"match-without-answers",
         {{5, R"(<question type="match">Q<insert item="timedate">)"}},
         5,
         1},
        {"pair-ambiguous",
         {{5,
           R"(<question type="match">Q<answer score="1" match="1">Кит<answer score="1" match="2"> кит)"}},
         5,
         56},
        {"pair-repeated",
         {{5,
           R"(<question type="match">Q<answer score="1" match="1">A<answer score="1" match="1">A)"}},
         5,
         54,
         Severity::Warning},
        {"pairs-look-alike",
         {{5, R"(<question type="match">Q<answer score="1" match="Рим">A<answer match="рим ">)"}},
         5,
         56},
        {"no-right-answer",
         {{5,
           R"(<question type="match">Q<answer score="0" match="1">A<answer score="5" match="2">)"}},
         5,
         1},
    };
    ExpectEachFinding(cases);
}

TEST(TestCheckerTest, MisspeltTypesAndTagsCutByAQuotedEnd) {
    const std::string answers = R"(<answer score="1">A<answer score="0">B)";
    const FindingCase cases[] = {
        {"type-misspelt",
         {{5, R"(<question type="chekbox">Q)" + answers}},
         5,
         1,
         Severity::Warning},
        {"type-misspelt", {{5, R"(<question type="txt">Q)" + answers}}, 5, 1, Severity::Warning},
        {"type-misspelt", {{5, R"(<question type="nubmer">Q)" + answers}}, 5, 1, Severity::Warning},
        {"type-misspelt", {{5, R"(<question type="Oder">Q)" + answers}}, 5, 1, Severity::Warning},
        {"type-misspelt",
         {{5, R"(<question type="matches">Q)" + answers}},
         5,
         1,
         Severity::Warning},
        {"type-misspelt", {{5, R"(<question type="check">Q)" + answers}}, 5, 1, Severity::Warning},
        {"type-with-blanks",
         {{5, R"(<question type=" text">Q)" + answers}},
         5,
         1,
         Severity::Warning},
        {"type-with-blanks",
         {{5, R"(<question type="checkbox ">Q)" + answers}},
         5,
         1,
         Severity::Warning},
        {"quoted-tag-end",
         {{5, R"(<question>Q <img alt="a>b" src="pic.png">)" + answers}},
         5,
         24,
         Severity::Warning},
        {"quoted-tag-end",
         {{5, R"(<question type="text" name='1>2'>Q<answer score="1">A)"}},
         5,
         30,
         Severity::Warning},
        {"quoted-tag-end",
         {{4, R"(<division inquire="1" title='a>b'>)"}},
         4,
         31,
         Severity::Warning},
    };
    ExpectEachFinding(cases);
}

TEST(TestCheckerTest, SoundQuestionsOfEveryTypeHaveNoFindings) {
    const std::string answers = R"(<answer score="1">A<answer score="0">B)";
    const std::string questions[] = {
        R"(<question type="text">Q<answer score="2">Париж<answer score="1">Pari*)",
        R"(<question type="NUMBER">Q<answer score="1" tolerance="0,05"><b>3,5</b>)",
        R"(<question type="number">Q<answer score="2">-2.5<answer score="1" tolerance=" 0.5 ">-2)",
        R"(<question type="order">Q<answer score="1">A<answer score="1">B)",
        // one right side for two left sides, and a distractor
        R"(<question type="match">Q<answer score="1" match="зверь">кит<answer score="1" )"
        R"(match="зверь">дельфин<answer score="1" match="рыба">окунь<answer match="птица">)",
        R"(<question type="radio">Q)" + answers,
        R"(<question type="single">Q)" + answers,
        R"(<question type="one">Q)" + answers,
        R"(<question>Q <b title="a&gt;b">'x>y'</b> "a>b")" + answers,
        R"(<question>Q <!-- a "b>c" -->)" + answers,
    };
    for (const std::string& question : questions) {
        TempFolder folder;
        const Findings findings =
            TestChecker().CheckFile(folder.Write("t.q", TestWith({{5, question}})));
        EXPECT_EQ(Describe(findings), "") << question;
    }
}

TEST(TestCheckerTest, MaximumOfEachTypeAsTheScoringCountsIt) {
    const std::pair<std::string, int> cases[] = {
        {R"(<question type="text">Q<answer score="2">A<answer score="3">B<answer score="1">C)", 3},
        {R"(<question type="number">Q<answer score="4">1<answer score="2" tolerance="1">1)", 4},
        {R"(<question type="order">Q<answer score="1">A<answer score="2">B<answer score="3">C)", 6},
        {R"(<question type="match">Q<answer score="2" match="1">A<answer score="3" match="2">B)"
         R"(<answer score="5" match="3">)",
         5},
        {R"(<question type="checkbox">Q<answer score="2">A<answer score="-1">B<answer score="3">C)",
         5},
    };
    for (const auto& [question, maximum] : cases) {
        const auto check = [&question](int threshold) {
            TempFolder folder;
            return Describe(TestChecker().CheckFile(
                folder.Write("t.q", TestWith({{2, R"(<mark score="0">2</mark> <mark score=")" +
                                                      std::to_string(threshold) + R"(">5</mark>)"},
                                              {5, question}}))));
        };
        EXPECT_EQ(check(maximum), "") << question;
        EXPECT_NE(check(maximum + 1).find("mark-above-maximum"), std::string::npos) << question;
    }
}

TEST(TestCheckerTest, TemplateItemsAreCheckedInTheTemplate) {
    TempFolder folder;
    const std::string result = folder.Write("r.htm",
                                            "<html><body><insert item=\"aprise\">\n"
                                            "<p><INSERT item=\"StatInfo\"> "
                                            "<insert item=\"score\"></body></html>");
    const std::string test = folder.Write("t.q", TestWith({{3, R"(<body><res file="r.htm">)"}}));
    const Findings findings = TestChecker().CheckFile(test);
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    EXPECT_EQ(findings[0].code, "unknown-template-item");
    EXPECT_EQ(findings[0].file, result);
    EXPECT_EQ(findings[0].line, 2);
    EXPECT_EQ(findings[0].column, 29);
}

TEST(TestCheckerTest, ColumnsCountCharactersOfAUtf8File) {
    // √ became "&#8730;" and Cyrillic letters one byte each, yet columns are those of the file.
    TempFolder folder;
    const std::string path = folder.Write(
        "t.q", TestWith({{5, R"(<question>Корень √4<answer score="1">2<answer score=0>3)"}}));
    const Findings findings = TestChecker().CheckFile(path);
    ASSERT_EQ(findings.size(), 2u) << Describe(findings);
    EXPECT_EQ(findings[0].code, "utf8-references");
    EXPECT_EQ(findings[0].severity, Severity::Note);
    EXPECT_EQ(findings[0].line, 5);
    EXPECT_EQ(findings[0].column, 18);
    EXPECT_NE(findings[0].message.find("«√»"), std::string::npos) << findings[0].message;
    EXPECT_EQ(findings[1].code, "value-not-read");
    EXPECT_EQ(findings[1].column, 39);
    EXPECT_EQ(CheckStatus(findings), 2);
}

TEST(TestCheckerTest, FilesThatAreNoTest) {
    TempFolder folder;
    const std::string huge = folder.File("huge.q");
    { std::ofstream(huge, std::ios::binary) << "<answer>"; }
    fs::resize_file(huge, TestSource::kMaxFileSize + 1);  // sparse: nothing is written
    const std::pair<std::string, std::string> cases[] = {
        {folder.File("missing.q"), "cannot-read"},
        {folder.File(""), "cannot-read"},
        {folder.Write("notes.txt", "hello"), "unknown-form"},
        {folder.Write("empty.q", ""), "unknown-form"},
        {folder.Write("binary.q", std::string("\0\x01\x02<html>\xFF", 10)), "unknown-form"},
        {huge, "too-large"},
    };
    for (const auto& [path, code] : cases) {
        const Findings findings = TestChecker().CheckFile(path);
        ASSERT_EQ(findings.size(), 1u) << path;
        EXPECT_EQ(findings[0].code, code) << path;
        EXPECT_EQ(findings[0].line, 1);
        EXPECT_EQ(CheckStatus(findings), 2);
    }
}

TEST(TestCheckerTest, EncodedTestWithoutItsPasswordKeepsItsAnswersHidden) {
    // A fault of the answers (two equal scores) and one of the structure (no </body>).
    TestSource plain;
    plain.LoadMarkup(
        TestWith({{5, R"(<question>Q<answer score="1">A<answer score="1">B)"}, {7, "</html>"}}));
    std::ostringstream encoded;
    plain.Save(encoded, true, std::string("пароль"_cp1251));
    TempFolder folder;
    const std::string path = folder.Write("e.q", encoded.str());

    const auto codes = [&path](const TestChecker::PasswordPrompt& prompt) {
        std::string text;
        for (const Finding& f : TestChecker().CheckFile(path, prompt)) text += f.code + " ";
        return text;
    };
    EXPECT_EQ(codes({}), "no-password no-body-end ");
    EXPECT_EQ(codes([] { return std::optional<std::string>("wrong"); }),
              "wrong-password no-body-end ");
    EXPECT_EQ(codes([] { return std::optional<std::string>("пароль"_cp1251); }),
              "no-best-answer no-body-end ");
}

TEST(TestCheckerTest, JournalThatCannotBeWritten) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    TempFolder folder;
    fs::create_directory(folder.File("closed"));
    fs::permissions(folder.File("closed"), fs::perms::owner_read | fs::perms::owner_exec);
    const Findings findings = TestChecker().CheckFile(
        folder.Write("t.q", TestWith({{3, R"(<body><log file="closed/j.htm">)"}})));
    fs::permissions(folder.File("closed"), fs::perms::owner_all);
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    EXPECT_EQ(findings[0].code, "journal-not-writable");
}

TEST(TestCheckerTest, ReportForms) {
    const Findings findings = {
        {Severity::Warning, "a b.q", 3, 7, "x", "Текст с \"кавычками\"\tи табуляцией"},
        {Severity::Note, "a b.q", 1, 1, "y", "Замечание"},
    };
    EXPECT_EQ(FindingLine(findings[0]),
              "a b.q:3:7: предупреждение: Текст с \"кавычками\"\tи табуляцией");
    EXPECT_EQ(FindingsSummary(findings, 2),
              "Проверено файлов: 2; ошибок: 0, предупреждений: 1, замечаний: 1.");
    EXPECT_EQ(FindingsJson({findings[0]}),
              "{\"findings\": [\n  {\"file\": \"a b.q\", \"line\": 3, \"column\": 7, "
              "\"severity\": \"warning\", \"code\": \"x\", \"message\": \"Текст с "
              "\\\"кавычками\\\"\\tи табуляцией\"}\n], \"errors\": 0, \"warnings\": 1, "
              "\"notes\": 0}\n");
    EXPECT_EQ(CheckStatus(findings), 1);
    EXPECT_EQ(CheckStatus({findings[1]}), 0);
    EXPECT_EQ(FindingsJson({}),
              "{\"findings\": [], \"errors\": 0, \"warnings\": 0, \"notes\": 0}\n");
}

}  // namespace
}  // namespace ardo
