#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "results/AnswerTally.h"
#include "results/ResultEvent.h"
#include "results/ScoreStatistics.h"

namespace ardo {

class TestTally;

// How a group of finished results came out.
struct ResultSummary {
    int count = 0;  // finished results
    double meanPercent = 0;
    double medianPercent = 0;
    // Each mark's text with how many got it, in the order the marks first appear.
    std::vector<std::pair<std::string, int>> marks;
    TestStatistics statistics;
};

// Below this many results a question's figures say little (in a class of nine, one pupil
// moves the share right by eleven points and the 27 % groups hold two pupils each): the
// analysis flags nothing and says "мало результатов" instead.
inline constexpr int kFewestResultsToFlag = 10;

// One answer of a question: how many of those asked it ticked it.
struct AnswerShare {
    int answer = 0;  // its number in the question, from 1
    int tickedBy = 0;
    double share = 0;  // tickedBy / asked
    bool nobodyTicked() const { return tickedBy == 0; }
};

// One question of a test over a class.
struct QuestionAnalysis {
    int number = 0;         // its number in the test
    int asked = 0;          // how many were asked it
    int right = 0;          // how many got its full points
    double difficulty = 0;  // right / asked: the share of full points
    // The share of full points in the upper 27 % of the class by total, less the share in
    // the lower 27 %: near 1 when the question tells the strong from the weak, below 0
    // when the weak do better.
    double discrimination = 0;
    std::vector<AnswerShare> answers;  // ticked answers
    // A text or number question: the answers typed, the wrong ones first.
    std::vector<TypedAnswerCount> typedAnswers;
    // An order or a match question: the share right of each answer.
    std::vector<PlacedShare> placedShares;
    ItemStatistics statistics;
    // Whether enough results were asked it for its remarks to mean something.
    bool enoughToFlag() const { return asked >= kFewestResultsToFlag; }
    bool nobodyRight() const { return asked > 0 && right == 0; }
    bool everybodyRight() const { return asked > 0 && right == asked; }
};

// The summary and item analysis of one test.
struct TestAnalysis {
    std::string key;  // ResultAnalysis::TestKey of its results
    std::string testTitle;
    std::string testFile;
    ResultSummary summary;
    std::vector<QuestionAnalysis> questions;  // by number
};

// Summary and item analysis over results read back from results files. Only "завершён"
// events count; each test is one group, told apart by its title and its file's name (the
// same test is reached by other paths from other computers). The results are added one at
// a time, so that a results file can be analysed as it is read, without its events.
class ResultAnalysis {
public:
    ResultAnalysis();
    ~ResultAnalysis();
    ResultAnalysis(ResultAnalysis&&) noexcept;
    ResultAnalysis& operator=(ResultAnalysis&&) noexcept;

    // Adds a finished result of the test of that title and file.
    void Add(std::string_view testTitle, std::string_view testFile, double percent,
             std::string_view mark, const std::vector<QuestionOutcome>& questions);
    // The same with the questions as they stand where they were read.
    void AddViews(std::string_view testTitle, std::string_view testFile, double percent,
                  std::string_view mark, std::span<const QuestionView> questions);
    // The file of each test as its first result names it, in the order the tests first
    // appear.
    std::vector<std::string> TestFiles() const;
    // One analysis per test, in the order the tests first appear. answerCounts, when given,
    // holds the number of answers of each question (by test file, then question number),
    // so that an answer nobody ticked is seen even when it is the question's last.
    std::vector<TestAnalysis> Tests(
        const std::map<std::string, std::map<int, int>>& answerCounts = {}) const;

    // What tells one test from another: its title and its file's name.
    static std::string TestKey(const ResultEvent& event);
    static ResultSummary Summarize(const std::vector<const ResultEvent*>& finished);
    // The analysis of the finished events, as Tests gives it.
    static std::vector<TestAnalysis> AnalyseTests(
        const std::vector<ResultEvent>& events,
        const std::map<std::string, std::map<int, int>>& answerCounts = {});
    static std::vector<TestAnalysis> AnalyseTests(
        const std::vector<const ResultEvent*>& events,
        const std::map<std::string, std::map<int, int>>& answerCounts = {});
    // Puts a summary's marks in the order a test gives its marks; marks the test does not
    // give (a test changed since, a result from elsewhere) follow in their own order.
    static void PutMarksInOrder(std::vector<std::pair<std::string, int>>& marks,
                                const std::vector<std::string>& testOrder);
    // The 1-based answer numbers in a cell such as "1,3".
    static std::vector<int> TickedAnswers(const std::string& answers);

private:
    struct Test {
        std::string key;
        std::string title;
        std::string file;
        std::unique_ptr<TestTally> tally;
    };

    // The place of the test in m_tests, made on its first sight.
    std::size_t TestPlace(std::string_view testTitle, std::string_view testFile);

    std::vector<Test> m_tests;                              // in the order they first appear
    std::unordered_map<std::string, std::size_t> m_testAt;  // those after the first few
    std::string m_key;                                      // reused for looking the tests up
};

}  // namespace ardo
