// Every case of tests/fixtures/pages: the test NAME.q, the request's query NAME.query and
// the bytes that must come out, NAME.expected.htm. The name's start says what is written:
//
//     test-page-...      the test page of a StartTest request
//     result-page-...    the result page of a Ready request
//     journal-...        the journal file after the record of a Ready request
//     question-list-...  the question list of a GetList request
//
// A query without a "file" field gets the path of the test's copy in front, so that the
// files the test names (templates, the journal) are found beside it; the files of a folder
// NAME.files are copied there too. The clock stands at 7 March 2004, 09:05 UTC.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "assessment/Clock.h"
#include "assessment/Journal.h"
#include "assessment/QuestionListWriter.h"
#include "assessment/ResultPageWriter.h"
#include "assessment/TestPageWriter.h"
#include "documents/TestSource.h"
#include "tests/support/ScoreQuery.h"
#include "tests/support/TestFiles.h"

namespace ardo {
namespace {

namespace fs = std::filesystem;

using testing::FixturePath;
using testing::PercentEncode;
using testing::ReadBytes;
using testing::TempFolder;

constexpr char kModulePath[] = "/opt/ardo/ardo";

// The names of the cases, sorted, each once.
std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(FixturePath("pages"), error)) {
        if (entry.path().extension() == ".query") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

class PageCaseTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        Clock::SetFixedTime(1078650300);
    }
    void TearDown() override { Clock::SetFixedTime(std::nullopt); }

    static std::string CaseFile(const std::string& suffix) {
        return FixturePath("pages/" + GetParam() + suffix);
    }

    // Copies the test and the files of NAME.files into the folder; returns the test's path.
    std::string CopyCase() const {
        const std::string test = m_folder.Write(GetParam() + ".q", ReadBytes(CaseFile(".q")));
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(CaseFile(".files"), error)) {
            fs::copy_file(entry.path(), m_folder.File(entry.path().filename().string()));
        }
        return test;
    }

    TempFolder m_folder;
};

TEST_P(PageCaseTest, WritesTheExpectedBytes) {
    ASSERT_TRUE(fs::exists(CaseFile(".q"))) << CaseFile(".q");
    ASSERT_TRUE(fs::exists(CaseFile(".expected.htm"))) << CaseFile(".expected.htm");
    const std::string test = CopyCase();
    std::string query = ReadBytes(CaseFile(".query"));
    while (!query.empty() && (query.back() == '\n' || query.back() == '\r')) query.pop_back();
    if (!SubmittedFields(query).Has("file")) {
        query = "file=" + PercentEncode(test) + "&" + query;
    }

    TestSource source;
    ASSERT_TRUE(source.Open(test)) << source.Status();
    std::ostringstream out;
    const std::string& name = GetParam();
    if (StartsWith(name, "test-page-")) {
        TestPageWriter(source, kModulePath).WriteTestPage(out, query);
    } else if (StartsWith(name, "result-page-")) {
        ResultPageWriter(source, kModulePath)
            .WriteResultPage(out, testing::ScoreQuery(source, query));
    } else if (StartsWith(name, "question-list-")) {
        QuestionListWriter(source, kModulePath).WriteQuestionList(out, query);
    } else if (StartsWith(name, "journal-")) {
        ASSERT_EQ(Journal::AppendJournalRecord(source, testing::ScoreQuery(source, query)),
                  Journal::Outcome::Written);
        const std::string log = SubmittedFields(query).Value("log");
        out << ReadBytes(Journal::JournalPath(test, log));
    } else {
        FAIL() << "the case's name says nothing of what is written: " << name;
    }
    EXPECT_EQ(out.str(), ReadBytes(CaseFile(".expected.htm")));
}

std::string TestNameOf(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, PageCaseTest, ::testing::ValuesIn(CaseNames()), TestNameOf);

}  // namespace
}  // namespace ardo
