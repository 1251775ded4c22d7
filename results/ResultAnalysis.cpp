#include "results/ResultAnalysis.h"

#include <algorithm>

#include "results/TestTally.h"

namespace ardo {

namespace {

// The name of a test's file, without its folder.
std::string_view FileName(std::string_view file) {
    const std::size_t slash = file.rfind('/');
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    return file;
}

// The key of a test: its title and its file's name.
void MakeKey(std::string_view title, std::string_view file, std::string& key) {
    key.assign(title);
    key += '\n';
    key.append(FileName(file));
}

// Whether the texts are the same, their last bytes compared first: the titles and files
// of a series of tests tend to differ at their ends ("№ 1", "№ 2"), and most texts compared
// here are not the same.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || a.back() == b.back()) && a == b;
}

// A results file holds the results of a handful of tests: the first few are looked
// through, which is quicker than making the key and looking it up; the tests after them
// are found by their keys.
constexpr std::size_t kTestsLookedThrough = 8;

}  // namespace

ResultAnalysis::ResultAnalysis() = default;
ResultAnalysis::~ResultAnalysis() = default;
ResultAnalysis::ResultAnalysis(ResultAnalysis&&) noexcept = default;
ResultAnalysis& ResultAnalysis::operator=(ResultAnalysis&&) noexcept = default;

void ResultAnalysis::Add(std::string_view testTitle, std::string_view testFile, double percent,
                         std::string_view mark, const std::vector<QuestionOutcome>& questions) {
    m_tests[TestPlace(testTitle, testFile)].tally->Add(percent, mark, questions);
}

void ResultAnalysis::AddViews(std::string_view testTitle, std::string_view testFile, double percent,
                              std::string_view mark, std::span<const QuestionView> questions) {
    m_tests[TestPlace(testTitle, testFile)].tally->AddViews(percent, mark, questions);
}

std::size_t ResultAnalysis::TestPlace(std::string_view testTitle, std::string_view testFile) {
    const std::string_view fileName = FileName(testFile);
    const std::size_t lookedThrough = std::min(m_tests.size(), kTestsLookedThrough);
    for (std::size_t place = 0; place < lookedThrough; ++place) {
        const Test& test = m_tests[place];
        if (SameText(test.title, testTitle) && SameText(FileName(test.file), fileName)) {
            return place;
        }
    }
    MakeKey(testTitle, testFile, m_key);
    if (m_tests.size() >= kTestsLookedThrough) {
        const auto found = m_testAt.find(m_key);
        if (found != m_testAt.end()) return found->second;
        m_testAt.emplace(m_key, m_tests.size());
    }
    m_tests.push_back(
        {m_key, std::string(testTitle), std::string(testFile), std::make_unique<TestTally>()});
    return m_tests.size() - 1;
}

std::vector<std::string> ResultAnalysis::TestFiles() const {
    std::vector<std::string> files;
    for (const Test& test : m_tests) files.push_back(test.file);
    return files;
}

std::vector<TestAnalysis> ResultAnalysis::Tests(
    const std::map<std::string, std::map<int, int>>& answerCounts) const {
    std::vector<TestAnalysis> analyses;
    for (const Test& test : m_tests) {
        TestAnalysis analysis;
        analysis.key = test.key;
        analysis.testTitle = test.title;
        analysis.testFile = test.file;
        analysis.summary = test.tally->Summary();
        const auto counts = answerCounts.find(test.file);
        analysis.questions =
            test.tally->Questions(counts == answerCounts.end() ? nullptr : &counts->second);
        analyses.push_back(std::move(analysis));
    }
    return analyses;
}

std::string ResultAnalysis::TestKey(const ResultEvent& event) {
    std::string key;
    MakeKey(event.testTitle, event.testFile, key);
    return key;
}

ResultSummary ResultAnalysis::Summarize(const std::vector<const ResultEvent*>& finished) {
    TestTally tally;
    for (const ResultEvent* event : finished) tally.Add(event->percent, event->mark, {});
    return tally.Summary();
}

std::vector<TestAnalysis> ResultAnalysis::AnalyseTests(
    const std::vector<ResultEvent>& events,
    const std::map<std::string, std::map<int, int>>& answerCounts) {
    std::vector<const ResultEvent*> each;
    each.reserve(events.size());
    for (const ResultEvent& event : events) each.push_back(&event);
    return AnalyseTests(each, answerCounts);
}

std::vector<TestAnalysis> ResultAnalysis::AnalyseTests(
    const std::vector<const ResultEvent*>& events,
    const std::map<std::string, std::map<int, int>>& answerCounts) {
    ResultAnalysis analysis;
    for (const ResultEvent* event : events) {
        if (event->kind != ResultEvent::Kind::Finished) continue;
        analysis.Add(event->testTitle, event->testFile, event->percent, event->mark,
                     event->questions);
    }
    return analysis.Tests(answerCounts);
}

void ResultAnalysis::PutMarksInOrder(std::vector<std::pair<std::string, int>>& marks,
                                     const std::vector<std::string>& testOrder) {
    const auto place = [&testOrder](const std::string& mark) {
        const auto found = std::find(testOrder.begin(), testOrder.end(), mark);
        return static_cast<std::size_t>(found - testOrder.begin());
    };
    std::stable_sort(marks.begin(), marks.end(), [&place](const auto& a, const auto& b) {
        return place(a.first) < place(b.first);
    });
}

std::vector<int> ResultAnalysis::TickedAnswers(const std::string& answers) {
    std::vector<int> numbers;
    TestTally::ForEachTicked(answers, [&numbers](int number) { numbers.push_back(number); });
    return numbers;
}

}  // namespace ardo
