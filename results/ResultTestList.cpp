#include "results/ResultTestList.h"

#include <filesystem>
#include <map>
#include <set>

#include "results/ResultAnalysis.h"

namespace ardo {

std::vector<ResultTest> ResultTestList::Of(const std::vector<ResultEvent>& events) {
    std::vector<ResultTest> tests;
    std::set<std::string> keys;
    std::map<std::string, int> titles;  // how many tests share a title
    for (const ResultEvent& event : events) {
        if (event.kind != ResultEvent::Kind::Finished ||
            !keys.insert(ResultAnalysis::TestKey(event)).second) {
            continue;
        }
        tests.push_back(
            {event.testTitle, std::filesystem::path(event.testFile).filename().string(), false});
        ++titles[event.testTitle];
    }
    for (ResultTest& test : tests) test.titleShared = titles[test.title] > 1;
    return tests;
}

}  // namespace ardo
