// The tests shipped in samples/: each loads in its stored form with its title, renders its
// test page and question list cleanly, scores a full and an empty attempt with the right
// marks, and its content holds up: one best answer per one-choice question, and marks that
// give every total a test-taker can reach a mark.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assessment/Clock.h"
#include "assessment/QuestionListWriter.h"
#include "assessment/ResultPageWriter.h"
#include "assessment/ResultRecorder.h"
#include "assessment/TestPageWriter.h"
#include "assessment/TypedAnswer.h"
#include "documents/RequestProtocol.h"
#include "documents/TestSource.h"
#include "tests/samples/support/SampleModel.h"
#include "tests/support/ScoreQuery.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

namespace fs = std::filesystem;
using testing::ReadTestModel;
using testing::TestModel;

const std::string kSamplesDir = std::string(ARDO_SOURCE_DIR) + "/samples";
const std::string kModulePath = "/opt/ardo/ardo";
// The password of the encoded sample, as the README gives it.
const std::string kEncodedSamplePassword = "istoriya";

const std::string kBadItem("Ошибка: неверное значение параметра тега INSERT"_cp1251);
const std::string kCutOff("Неожиданный конец файла"_cp1251);
const std::string kNoMark("Не обнаружены оценки"_cp1251);
const std::string kZeroMaximum("Максимальная сумма баллов равна нулю"_cp1251);
const std::string kNoErrors("Ошибок не обнаружено"_cp1251);
const std::string kName("Иванова Мария Петровна"_cp1251);

struct Sample {
    const char* file;
    TestFileFormat format;
    const char* title;    // UTF-8
    int asked;            // questions on a test page
    int listed;           // questions in the question list
    const char* journal;  // the LOG file, or nullptr
};

const Sample kSamples[] = {
    {"fractions-5.q", TestFileFormat::Plain, "Математика, 5 класс. Обыкновенные дроби", 4, 7,
     "fractions-5-journal.htm"},
    {"physics-7.q", TestFileFormat::Plain, "Физика, 7 класс. Механика", 5, 11,
     "physics-7-journal.htm"},
    {"geography-6.tst", TestFileFormat::Plain, "География, 6 класс. Материки и океаны", 5, 10,
     nullptr},
    {"russian-5.q", TestFileFormat::Plain, "Русский язык, 5 класс. Орфография и пунктуация", 3, 7,
     nullptr},
    {"geometry-8.q", TestFileFormat::Plain, "Геометрия, 8 класс. Теорема Пифагора", 5, 8, nullptr},
    {"history-russia.q", TestFileFormat::Encoded,
     "История России с древнейших времён до конца XVII века", 4, 8, "history-russia-journal.htm"},
    {"solar-system-4.q", TestFileFormat::Plain, "Окружающий мир, 4 класс. Солнечная система", 8, 8,
     nullptr},
    {"biology-6-v1.tst", TestFileFormat::Legacy, "Биология, 6 класс. Строение клетки", 5, 9,
     "log.htm"},
};

void PrintTo(const Sample& sample, std::ostream* out) {
    *out << sample.file;
}

std::string SamplePath(const Sample& sample) {
    return kSamplesDir + "/" + sample.file;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// The files a page refers to by a relative src, which must stand beside the test.
std::vector<std::string> RelativeSources(const std::string& page) {
    static const std::regex src(R"re(src="([^"]*)")re", std::regex::icase);
    std::vector<std::string> files;
    for (std::sregex_iterator it(page.begin(), page.end(), src), end; it != end; ++it) {
        const std::string target = (*it)[1];
        if (target.find(':') == std::string::npos) files.push_back(target);
    }
    return files;
}

TEST(SampleCatalogueTest, EveryTestFileOfTheSamplesFolderIsChecked) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(kSamplesDir)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".q" || extension == ".tst") {
            found.insert(fs::relative(entry.path(), kSamplesDir).string());
        }
    }
    std::set<std::string> listed;
    for (const Sample& sample : kSamples) listed.insert(sample.file);
    EXPECT_EQ(found, listed);
}

class SampleTest : public ::testing::TestWithParam<Sample> {
protected:
    void SetUp() override {
        Clock::SetFixedTime(1700000000);
        // Results append to the samples' journals: work on a copy of the folder.
        fs::copy(kSamplesDir, m_folder.Path(), fs::copy_options::recursive);
        m_path = m_folder.File(GetParam().file);
        ASSERT_TRUE(m_source.Open(m_path)) << m_source.Status();
    }
    void TearDown() override { Clock::SetFixedTime(std::nullopt); }

    std::string Query(const std::string& action) const {
        return "action=" + action + "&file=" + testing::PercentEncode(m_path) +
               "&name=" + testing::PercentEncode(kName);
    }

    std::size_t ChoiceQuestions() const {
        std::size_t count = 0;
        for (const auto& division : ReadTestModel(m_source).divisions) {
            for (const auto* question : division.Eligible()) {
                count += question->Typed() || question->Placed() ? 0 : 1;
            }
        }
        return count;
    }

    std::string TestPage() {
        std::ostringstream page;
        EXPECT_TRUE(TestPageWriter(m_source, kModulePath).WriteTestPage(page, Query("StartTest")))
            << "the page walk did not reach </html>";
        return page.str();
    }

    // The result page of a "Ready" request, its record written first, as the dispatcher
    // has them written.
    std::string ResultPage(const std::string& query) {
        std::ostringstream page;
        const ScoredResult result = testing::ScoreQuery(m_source, query);
        std::string notice;
        ResultRecorder(false).RecordFinished(m_source, result, notice);
        ResultPageWriter(m_source, kModulePath).WriteResultPage(page, result, notice);
        return page.str();
    }

    std::size_t SubmitButtonInserts() const {
        std::string text(m_source.Text());
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return Count(text, "<insert item=\"submitbutton\"");
    }

    void ExpectFilesBesideTest(const std::string& page) {
        for (const std::string& file : RelativeSources(page)) {
            EXPECT_TRUE(testing::FileExists(m_folder.File(file))) << file;
        }
    }

    testing::TempFolder m_folder;
    std::string m_path;
    TestSource m_source;
};

TEST_P(SampleTest, LoadsInItsStoredFormWithItsTitle) {
    std::ifstream file(SamplePath(GetParam()), std::ios::binary);
    EXPECT_EQ(TestSource::DetectFormat(file), GetParam().format);
    EXPECT_EQ(Cp1251ToUtf8(m_source.TestTitle()), GetParam().title);
}

TEST_P(SampleTest, TestPageAsksItsQuestionsWithOneSubmitButton) {
    const std::string page = TestPage();
    EXPECT_EQ(Count(page, kBadItem), 0u);
    EXPECT_EQ(Count(page, kCutOff), 0u);
    static const std::regex key(R"re(<INPUT type="hidden" name="\d+" value="\d+">)re");
    const auto keys =
        std::distance(std::sregex_iterator(page.begin(), page.end(), key), std::sregex_iterator());
    EXPECT_EQ(keys, GetParam().asked);
    EXPECT_EQ(Count(page, "value=\"Ready\" name=\"action\""), 1u);
    EXPECT_EQ(Count(page, "</form>"), 1u);
    ExpectFilesBesideTest(page);
}

TEST_P(SampleTest, QuestionListOfEveryTypeListsEveryQuestion) {
    for (int type = 1; type <= 4; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        std::ostringstream out;
        QuestionListWriter(m_source, kModulePath)
            .WriteQuestionList(out, Query("GetList") + "&type=" + std::to_string(type));
        const std::string page = out.str();
        // The list has no submit button: its own INSERT items are the only ones it knows.
        EXPECT_EQ(Count(page, kBadItem), SubmitButtonInserts());
        EXPECT_EQ(Count(page, kCutOff), 0u);
        EXPECT_EQ(Count(page, "<TABLE border=\"0\" width=\"100%\""),
                  static_cast<std::size_t>(GetParam().listed));
        // Types 2 and 4 tick the right answers: at least one in every choice question.
        if (type == 2 || type == 4) {
            EXPECT_GE(Count(page, "checked"), ChoiceQuestions());
        }
        ExpectFilesBesideTest(page);
    }
}

// The fields of a full-score answer to a question that is typed (its best answer's text),
// ordered (each slot's answer in its own place) or paired (each slot's pair), for the page
// question k; the slots are the page's, in the order it drew.
std::string RightTypedOrPlaced(const std::string& page, const std::string& k,
                               const testing::QuestionModel& question) {
    const int number = std::stoi(k);
    if (question.Typed()) {
        const auto best = std::max_element(question.scores.begin(), question.scores.end());
        std::string text = question.texts[static_cast<std::size_t>(best - question.scores.begin())];
        text = std::regex_replace(text, std::regex("^\\s+|\\s+$"), "");
        return TypedFieldName(number) + "=" + testing::PercentEncode(text) + "&";
    }
    std::string query;
    for (int s = 1;; ++s) {
        const std::string field = "name=\"" + SlotFieldName(number, s) + "\" value=\"";
        const auto at = page.find(field);
        if (at == std::string::npos) break;
        const std::string token = page.substr(at + field.size(), 16);
        for (std::size_t a = 0; a < question.texts.size(); ++a) {
            if (AnswerToken(question.texts[a]) != token) continue;
            query += question.type == "order"
                         ? PlaceFieldName(number, s) + "=" + std::to_string(a + 1) + "&"
                         : PairFieldName(number, s) + "=" + AnswerToken(question.matches[a]) + "&";
            break;
        }
    }
    return query;
}

// Sends back the page's hidden fields and, for every question on it, either its right
// answers or nothing, as the page's script would.
std::string Answers(const std::string& page, const TestModel& model, bool right) {
    static const std::regex hidden(R"re(<INPUT type="hidden" name="([^"]*)" value="([^"]*)">)re");
    static const std::regex number(R"(\d+)");
    std::string query;
    for (std::sregex_iterator it(page.begin(), page.end(), hidden), end; it != end; ++it) {
        const std::string name = (*it)[1], value = (*it)[2];
        query += name + "=" + testing::PercentEncode(value) + "&";
        if (!right || !std::regex_match(name, number)) continue;
        const testing::QuestionModel* question = model.ByOrdinal(std::stoi(value));
        if (question == nullptr) continue;
        if (question->Typed() || question->Placed()) {
            query += RightTypedOrPlaced(page, name, *question);
            continue;
        }
        for (const int a : question->RightAnswers()) {
            query += question->checkbox ? "Q" + name + "A" + std::to_string(a) + "=1&"
                                        : "Q" + name + "=" + std::to_string(a) + "&";
        }
    }
    return query + "action=Ready";
}

TEST_P(SampleTest, FullAndEmptyAttemptsGetTheirMarks) {
    const TestModel model = ReadTestModel(m_source);
    const std::string page = TestPage();
    ASSERT_FALSE(model.marks.empty());

    struct Attempt {
        bool right;
        std::function<int(const testing::QuestionModel&)> points;
    };
    const Attempt attempts[] = {
        {true, [](const auto& q) { return q.Maximum(); }},
        {false, [](const auto& q) { return q.checkbox ? 0 : q.Minimum(); }}};
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.right ? "all right" : "nothing answered");
        const std::string query = Answers(page, model, attempt.right);
        int achieved = 0, maximum = 0;
        static const std::regex key(R"re(<INPUT type="hidden" name="\d+" value="(\d+)">)re");
        for (std::sregex_iterator it(page.begin(), page.end(), key), end; it != end; ++it) {
            const testing::QuestionModel* question = model.ByOrdinal(std::stoi((*it)[1]));
            ASSERT_NE(question, nullptr);
            achieved += attempt.points(*question);
            maximum += question->Maximum();
        }
        const int mark = model.ChosenMark(achieved, maximum);
        ASSERT_NE(mark, -1) << achieved << " of " << maximum;

        const std::string result = ResultPage(query);
        EXPECT_NE(result.find(model.marks[mark].text), std::string::npos) << "mark " << mark;
        EXPECT_EQ(Count(result, kNoMark), 0u);
        EXPECT_EQ(Count(result, kZeroMaximum), 0u);
        EXPECT_EQ(Count(result, kNoErrors) > 0, attempt.right);
        EXPECT_NE(result.find("?action=Continue"), std::string::npos);
        ExpectFilesBesideTest(result);
    }
}

TEST_P(SampleTest, JournalGetsARecordOfEachResult) {
    const std::string page = TestPage();
    const std::string field = "<INPUT type=\"hidden\" name=\"log\" value=\"";
    if (GetParam().journal == nullptr) {
        EXPECT_EQ(Count(page, field), 0u);
        return;
    }
    EXPECT_EQ(Count(page, field + GetParam().journal + "\">"), 1u);
    ResultPage(Answers(page, ReadTestModel(m_source), true));
    ResultPage(Answers(page, ReadTestModel(m_source), false));
    const std::string journal = testing::ReadBytes(m_folder.File(GetParam().journal));
    EXPECT_EQ(Count(journal, kName), 2u);
    EXPECT_TRUE(journal.ends_with("</body></html>"));
}

TEST_P(SampleTest, OneChoiceQuestionsHaveOneBestAnswer) {
    for (const auto& division : ReadTestModel(m_source).divisions) {
        for (const auto& question : division.questions) {
            const int maximum = question.Maximum();
            SCOPED_TRACE("question " + std::to_string(question.ordinal));
            EXPECT_GT(maximum, 0);
            if (question.checkbox) {
                // A wrong answer that costs points, or guessing by ticking everything
                // wins: a wrong answer at 0 leaves the full score to whoever ticks it too.
                EXPECT_TRUE(std::any_of(question.scores.begin(), question.scores.end(),
                                        [](int s) { return s < 0; }));
            } else if (!question.Typed() && !question.Placed()) {
                EXPECT_GE(question.scores.size(), 2u);
                EXPECT_EQ(std::count(question.scores.begin(), question.scores.end(), maximum), 1);
            }
        }
    }
}

// Every draw of questions has a maximum and a least total; every total between them gets a
// mark, and every mark is given for some total.
TEST_P(SampleTest, MarksCoverEveryReachableTotal) {
    const TestModel model = ReadTestModel(m_source);
    std::set<std::pair<int, int>> draws = {{0, 0}};  // (maximum, least total)
    for (const auto& division : model.divisions) {
        const auto eligible = division.Eligible();
        const int asked = division.Asked();
        std::set<std::pair<int, int>> next;
        for (unsigned chosen = 0; chosen < (1u << eligible.size()); ++chosen) {
            if (std::popcount(chosen) != asked) continue;
            int maximum = 0, least = 0;
            for (std::size_t i = 0; i < eligible.size(); ++i) {
                if (chosen & (1u << i)) {
                    maximum += eligible[i]->Maximum();
                    least += eligible[i]->Minimum();
                }
            }
            for (const auto& [m, l] : draws) next.insert({m + maximum, l + least});
        }
        draws = std::move(next);
    }
    ASSERT_FALSE(draws.empty());
    for (const auto& [maximum, least] : draws) {
        SCOPED_TRACE("maximum " + std::to_string(maximum));
        std::set<int> given;
        for (int total = least; total <= maximum; ++total) {
            const int mark = model.ChosenMark(total, maximum);
            EXPECT_NE(mark, -1) << "no mark for " << total;
            given.insert(mark);
        }
        EXPECT_EQ(given.size(), model.marks.size()) << "a mark that no total reaches";
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleTest, ::testing::ValuesIn(kSamples), [](const auto& info) {
    std::string name = info.param.file;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

TEST(EncodedSampleTest, DecodesToItsSourceUnderTheReadmePassword) {
    TestSource encoded;
    ASSERT_TRUE(encoded.Open(kSamplesDir + "/history-russia.q"));
    ASSERT_TRUE(encoded.IsEncoded());
    EXPECT_EQ(encoded.StoredPassword(), kEncodedSamplePassword);
    // Encrypting saved the loaded source with its appended CR LF; loading adds one more.
    const std::string source = testing::ReadBytes(std::string(ARDO_SOURCE_DIR) +
                                                  "/tests/samples/sources/history-russia.q");
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(encoded.Text(), source + "\r\n\r\n");
    const std::string readme = testing::ReadBytes(std::string(ARDO_SOURCE_DIR) + "/README.md");
    EXPECT_NE(readme.find("`" + kEncodedSamplePassword + "`"), std::string::npos);
}

}  // namespace
}  // namespace ardo
