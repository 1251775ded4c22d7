// The help pages in resources/help: UTF-8 pages that link only to what exists, all reached
// from index.htm, and whose complete example is the sample test itself, byte for byte.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "assessment/QuestionAnswers.h"
#include "assessment/Scoring.h"
#include "assessment/SubmittedFields.h"
#include "assessment/TypedAnswer.h"
#include "authoring/AikenFormat.h"
#include "authoring/FindingReport.h"
#include "authoring/GiftFormat.h"
#include "authoring/QuizMarkup.h"
#include "authoring/TestChecker.h"
#include "documents/RequestProtocol.h"
#include "documents/TestSource.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

namespace fs = std::filesystem;

const std::string kHelpDir = std::string(ARDO_SOURCE_DIR) + "/resources/help";
const std::string kSamplesDir = std::string(ARDO_SOURCE_DIR) + "/samples";

bool IsUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80         ? 1
                                   : (lead >> 5) == 6  ? 2
                                   : (lead >> 4) == 14 ? 3
                                   : (lead >> 3) == 30 ? 4
                                                       : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        }
        i += length;
    }
    return true;
}

std::map<std::string, std::string> HelpPages() {
    std::map<std::string, std::string> pages;
    for (const auto& entry : fs::directory_iterator(kHelpDir)) {
        if (entry.path().extension() == ".htm") {
            pages[entry.path().filename().string()] = testing::ReadBytes(entry.path().string());
        }
    }
    return pages;
}

// The local targets of a page's links and images: "file#fragment", "file" or "#fragment".
std::vector<std::string> LocalTargets(const std::string& page) {
    // Inside a tag only: markup shown as text in the pages is escaped and not matched.
    static const std::regex link(R"re(<[A-Za-z][^<>]*?\b(?:href|src)="([^"]*)")re");
    std::vector<std::string> targets;
    for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it) {
        const std::string target = (*it)[1];
        if (target.find(':') == std::string::npos) targets.push_back(target);
    }
    return targets;
}

// The text of <pre id="...">, with the character references of HTML text undone.
std::string PreText(const std::string& page, const std::string& id) {
    const std::string start = "<pre id=\"" + id + "\">";
    const auto from = page.find(start);
    if (from == std::string::npos) return {};
    const auto to = page.find("</pre>", from);
    std::string text = page.substr(from + start.size(), to - from - start.size());
    for (const auto& [entity, character] :
         {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        text = std::regex_replace(text, std::regex(entity), character);
    }
    return text;
}

// A sample as the help shows it: in UTF-8 with the lines ending in a line feed alone.
std::string SampleAsShown(const std::string& file) {
    const std::string text = Cp1251ToUtf8(testing::ReadBytes(kSamplesDir + "/" + file));
    return std::regex_replace(text, std::regex("\r\n"), "\n");
}

TEST(HelpPagesTest, AreUtf8AndSayItAndLinkOnlyToWhatExists) {
    const auto pages = HelpPages();
    ASSERT_TRUE(pages.contains("index.htm"));
    for (const auto& [name, page] : pages) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsUtf8(page));
        EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
        for (const std::string& target : LocalTargets(page)) {
            const auto hash = target.find('#');
            const std::string file = hash == 0 ? name : target.substr(0, hash);
            ASSERT_TRUE(testing::FileExists(kHelpDir + "/" + file)) << target;
            if (hash != std::string::npos) {
                const std::string id = "id=\"" + target.substr(hash + 1) + "\"";
                const std::string linked = testing::ReadBytes(kHelpDir + "/" + file);
                EXPECT_NE(linked.find(id), std::string::npos) << target;
            }
        }
    }
}

TEST(HelpPagesTest, EveryPageIsReachedFromTheIndex) {
    const auto pages = HelpPages();
    std::set<std::string> reached = {"index.htm"};
    std::vector<std::string> queue = {"index.htm"};
    while (!queue.empty()) {
        const std::string name = queue.back();
        queue.pop_back();
        for (const std::string& target : LocalTargets(pages.at(name))) {
            const std::string file = target.substr(0, target.find('#'));
            if (pages.contains(file) && reached.insert(file).second) queue.push_back(file);
        }
    }
    for (const auto& [name, page] : pages) EXPECT_TRUE(reached.contains(name)) << name;
}

TEST(HelpPagesTest, CompleteExamplesAreTheSampleFiles) {
    const std::string example = testing::ReadBytes(kHelpDir + "/example.htm");
    EXPECT_EQ(PreText(example, "example-test"), SampleAsShown("fractions-5.q"));
    EXPECT_EQ(PreText(example, "example-result"), SampleAsShown("geography-6-result.htm"));
}

// Warnings and errors of the checker, one line each; notes left out.
std::string FaultsOf(const Findings& findings) {
    std::string text;
    for (const Finding& f : findings) {
        if (f.severity != Finding::Severity::Note) text += FindingLine(f) + "\n";
    }
    return text;
}

TEST(HelpPagesTest, ExamplesOfWritingOnLinuxDoWhatThePageSays) {
    const std::string page = testing::ReadBytes(kHelpDir + "/linux.htm");
    testing::TempFolder folder;

    // The UTF-8 test passes the checker; the faulty one gives the output shown, word for word.
    const std::string utf8 = PreText(page, "example-utf8");
    ASSERT_FALSE(utf8.empty());
    EXPECT_EQ(FaultsOf(TestChecker().CheckFile(folder.Write("корень.q", utf8))), "");
    const std::string faulty = folder.Write("проба.q", PreText(page, "example-faulty"));
    const Findings findings = TestChecker().CheckFile(faulty);
    std::string output;
    for (const Finding& f : findings) output += FindingLine(f) + "\n";
    output += FindingsSummary(findings, 1) + "\n";
    EXPECT_EQ(std::regex_replace(output, std::regex(folder.Path() + "/"), ""),
              PreText(page, "example-check-output"));

    // The banks import without errors or skipped items, into tests that pass the checker.
    for (const auto& [id, reading] :
         {std::pair{"example-gift", GiftFormat::Read(PreText(page, "example-gift"))},
          {"example-aiken", AikenFormat::Read(PreText(page, "example-aiken"))}}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(reading.error);
        EXPECT_TRUE(reading.faults.empty());
        EXPECT_TRUE(reading.notes.empty());
        std::vector<QuizNote> notes;
        const std::string test =
            QuizMarkup::WriteTest(reading.quiz, "Пример", "j.htm", "j-images", notes);
        EXPECT_NE(test.find("<question"), std::string::npos);
        EXPECT_EQ(FaultsOf(TestChecker().CheckFile(folder.Write("пример.q", test))), "");
    }
}

// An example question of the help in a test of its own, one division asking it.
std::string ExampleTest(const std::string& question) {
    return "<html><head><title>Пример</title><mark>2</mark></head><body>"
           "<division inquire=\"1\">\n" +
           question + "\n</division></body></html>\n";
}

// The request of a pupil who answered the example's only question: typed the text, or put
// the answers (by their text) in these places, or chose these pairs (left side, right).
struct ExampleAnswer {
    std::string typed;
    std::vector<std::pair<std::string, std::string>> placed;  // text -> place or pair
};

std::string ExampleQuery(const TestSource& source, const ExampleAnswer& answer) {
    std::string query = "1=1";
    if (answer.placed.empty()) {
        return query + "&" + TypedFieldName(1) + "=" +
               testing::PercentEncode(Utf8ToCp1251(answer.typed));
    }
    const int q = source.FindTag(0, "question");
    int end = -1;
    const std::vector<AnswerSpan> answers = QuestionAnswers(source, q, end);
    int slot = 0;
    for (const auto& [text, given] : answer.placed) {
        for (const AnswerSpan& span : answers) {
            const std::string_view own = source.Slice(span.textStart, span.stop);
            if (own.find(Utf8ToCp1251(text)) != 0) continue;
            ++slot;
            query += "&" + SlotFieldName(1, slot) + "=" + AnswerToken(own);
            const bool place = !given.empty() && std::isdigit(static_cast<unsigned char>(given[0]));
            query +=
                "&" + (place ? PlaceFieldName(1, slot) + "=" + given
                             : PairFieldName(1, slot) + "=" + AnswerToken(Utf8ToCp1251(given)));
        }
    }
    return query;
}

TEST(HelpPagesTest, ExamplesOfTheQuestionTypesPassTheCheckerAndScoreAsThePageSays) {
    const std::string page = testing::ReadBytes(kHelpDir + "/writing.htm");
    struct Case {
        std::string id;
        ExampleAnswer answer;
        int score;
    } cases[] = {
        {"example-type-text", {"париж", {}}, 2},
        {"example-type-text", {"Paris", {}}, 1},
        {"example-type-text", {"Лондон", {}}, 0},
        {"example-type-number", {"3,5", {}}, 2},
        {"example-type-number", {"3.52", {}}, 2},
        {"example-type-number", {"3,45", {}}, 2},
        {"example-type-number", {"3,6", {}}, 0},
        {"example-type-order",
         {"", {{"Крещение", "1"}, {"Куликовская", "2"}, {"Полтавская", "3"}}},
         3},
        {"example-type-order",
         {"", {{"Крещение", "2"}, {"Куликовская", "1"}, {"Полтавская", "3"}}},
         1},
        {"example-type-match", {"", {{"Италия", "Рим"}, {"Испания", "Мадрид"}}}, 2},
        {"example-type-match", {"", {{"Италия", "Рим"}, {"Испания", "Лиссабон"}}}, 1},
        {"example-type-match", {"", {{"Италия", "Мадрид"}, {"Испания", "Рим"}}}, 0},
    };
    std::set<std::string> checked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + c.answer.typed);
        const std::string question = PreText(page, c.id);
        ASSERT_FALSE(question.empty());
        TestSource source;
        source.LoadMarkup(ExampleTest(question));
        if (checked.insert(c.id).second) {
            testing::TempFolder folder;
            const Findings findings = TestChecker().CheckSource(source, folder.File("t.q"), true);
            for (const Finding& f : findings) ADD_FAILURE() << FindingLine(f);
        }
        const ScoredResult result =
            Scoring(source).Score(SubmittedFields(ExampleQuery(source, c.answer)));
        EXPECT_EQ(result.achieved, c.score);
    }
    EXPECT_EQ(checked.size(), 4u);
}

}  // namespace
}  // namespace ardo
