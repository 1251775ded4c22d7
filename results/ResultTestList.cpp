#include "results/ResultTestList.h"

#include <filesystem>
#include <map>
#include <set>
#include <unordered_set>

#include "results/ResultAnalysis.h"
#include "results/ResultRowStore.h"

namespace ardo {

namespace {

// Adds the test of a finished result, unless one of its key is listed.
void AddTest(const ResultEvent& result, std::set<std::string>& keys,
             std::vector<ResultTest>& tests) {
    if (!keys.insert(ResultAnalysis::TestKey(result)).second) return;
    tests.push_back(
        {result.testTitle, std::filesystem::path(result.testFile).filename().string(), false});
}

void MarkSharedTitles(std::vector<ResultTest>& tests) {
    std::map<std::string, int> titles;  // how many tests share a title
    for (const ResultTest& test : tests) ++titles[test.title];
    for (ResultTest& test : tests) test.titleShared = titles[test.title] > 1;
}

}  // namespace

std::vector<ResultTest> ResultTestList::Of(const std::vector<ResultEvent>& events) {
    std::vector<ResultTest> tests;
    std::set<std::string> keys;
    for (const ResultEvent& event : events) {
        if (event.kind == ResultEvent::Kind::Finished) AddTest(event, keys, tests);
    }
    MarkSharedTitles(tests);
    return tests;
}

std::vector<ResultTest> ResultTestList::Of(const ResultRowStore& rows) {
    std::vector<ResultTest> tests;
    std::set<std::string> keys;
    // Rows of one title and file are one test: each pair is looked at once.
    std::unordered_set<std::uint64_t> pairs;
    ResultEvent result;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (rows.KindAt(at) != ResultEvent::Kind::Finished ||
            !pairs.insert(rows.TestPairAt(at)).second) {
            continue;
        }
        result.testTitle = rows.TestTitleAt(at);
        result.testFile = rows.TestFileAt(at);
        AddTest(result, keys, tests);
    }
    MarkSharedTitles(tests);
    return tests;
}

}  // namespace ardo
