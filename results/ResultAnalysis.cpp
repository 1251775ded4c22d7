#include "results/ResultAnalysis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace ardo {

namespace {

// The share of a class that makes its upper and its lower group.
constexpr double kGroupShare = 0.27;

bool GotFullPoints(const QuestionOutcome& question) {
    return question.points >= question.maxPoints;
}

double Share(int part, int whole) {
    return whole > 0 ? static_cast<double>(part) / whole : 0;
}

// Per question number, the share of full points among the given results.
template <typename Iterator>
std::unordered_map<int, double> RightShares(Iterator first, Iterator last) {
    std::unordered_map<int, std::pair<int, int>> counts;  // number -> asked, right
    for (; first != last; ++first) {
        for (const QuestionOutcome& question : (*first)->questions) {
            auto& [asked, right] = counts[question.number];
            ++asked;
            if (GotFullPoints(question)) ++right;
        }
    }
    std::unordered_map<int, double> shares;
    for (const auto& [number, count] : counts) shares[number] = Share(count.second, count.first);
    return shares;
}

double ShareOf(const std::unordered_map<int, double>& shares, int number) {
    const auto found = shares.find(number);
    return found == shares.end() ? 0 : found->second;
}

// Answers numbered beyond this are no answers a test can have; they are not counted.
constexpr int kMostAnswers = 1000;

struct QuestionTally {
    int asked = 0;
    int right = 0;
    std::vector<int> ticks;  // [answer number - 1] -> how many ticked it
};

// Calls take(number) for each answer number of a cell such as "1,3", without allocating.
template <typename Take>
void ForEachTicked(std::string_view answers, Take take) {
    const char* p = answers.data();
    const char* end = p + answers.size();
    while (p < end) {
        int number = 0;
        const auto result = std::from_chars(p, end, number);
        if (result.ec == std::errc() && number > 0) take(number);
        p = result.ptr == p ? p + 1 : result.ptr;
        while (p < end && (*p == ',' || *p == ' ')) ++p;
    }
}

TestAnalysis AnalyseTest(const std::vector<const ResultEvent*>& results,
                         const std::map<int, int>* answerCounts) {
    TestAnalysis analysis;
    analysis.key = ResultAnalysis::TestKey(*results.front());
    analysis.testTitle = results.front()->testTitle;
    analysis.testFile = results.front()->testFile;
    analysis.summary = ResultAnalysis::Summarize(results);

    std::unordered_map<int, QuestionTally> tallies;
    for (const ResultEvent* event : results) {
        for (const QuestionOutcome& question : event->questions) {
            QuestionTally& tally = tallies[question.number];
            ++tally.asked;
            if (GotFullPoints(question)) ++tally.right;
            ForEachTicked(question.answers, [&tally](int answer) {
                if (answer > kMostAnswers) return;
                if (static_cast<int>(tally.ticks.size()) < answer) tally.ticks.resize(answer);
                ++tally.ticks[answer - 1];
            });
        }
    }
    std::vector<int> numbers;
    for (const auto& entry : tallies) numbers.push_back(entry.first);
    std::sort(numbers.begin(), numbers.end());

    // The upper and lower groups by total; a class of one has no such groups.
    std::vector<const ResultEvent*> ranked = results;
    std::stable_sort(ranked.begin(), ranked.end(), [](const ResultEvent* a, const ResultEvent* b) {
        return a->percent > b->percent;
    });
    const std::size_t groupSize =
        ranked.size() < 2
            ? 0
            : std::max<std::size_t>(
                  1, static_cast<std::size_t>(std::lround(kGroupShare * ranked.size())));
    const auto upper = RightShares(ranked.begin(), ranked.begin() + groupSize);
    const auto lower = RightShares(ranked.end() - groupSize, ranked.end());

    for (const int number : numbers) {
        const QuestionTally& tally = tallies[number];
        QuestionAnalysis question;
        question.number = number;
        question.asked = tally.asked;
        question.right = tally.right;
        question.difficulty = Share(tally.right, tally.asked);
        if (groupSize > 0) {
            question.discrimination = ShareOf(upper, number) - ShareOf(lower, number);
        }
        int answerCount = static_cast<int>(tally.ticks.size());
        if (answerCounts != nullptr) {
            const auto known = answerCounts->find(number);
            if (known != answerCounts->end()) answerCount = std::max(answerCount, known->second);
        }
        for (int answer = 1; answer <= answerCount; ++answer) {
            AnswerShare share;
            share.answer = answer;
            share.tickedBy =
                answer <= static_cast<int>(tally.ticks.size()) ? tally.ticks[answer - 1] : 0;
            share.share = Share(share.tickedBy, tally.asked);
            question.answers.push_back(share);
        }
        analysis.questions.push_back(std::move(question));
    }
    return analysis;
}

}  // namespace

std::string ResultAnalysis::TestKey(const ResultEvent& event) {
    const std::size_t slash = event.testFile.rfind('/');
    return event.testTitle + '\n' +
           (slash == std::string::npos ? event.testFile : event.testFile.substr(slash + 1));
}

ResultSummary ResultAnalysis::Summarize(const std::vector<const ResultEvent*>& finished) {
    ResultSummary summary;
    summary.count = static_cast<int>(finished.size());
    if (finished.empty()) return summary;
    std::vector<double> percents;
    percents.reserve(finished.size());
    double sum = 0;
    std::unordered_map<std::string, std::size_t> markIndex;
    for (const ResultEvent* event : finished) {
        percents.push_back(event->percent);
        sum += event->percent;
        const auto [found, added] = markIndex.emplace(event->mark, summary.marks.size());
        if (added) summary.marks.emplace_back(event->mark, 0);
        ++summary.marks[found->second].second;
    }
    summary.meanPercent = sum / static_cast<double>(percents.size());
    const std::size_t middle = percents.size() / 2;
    std::nth_element(percents.begin(), percents.begin() + middle, percents.end());
    summary.medianPercent = percents[middle];
    if (percents.size() % 2 == 0) {
        const double below = *std::max_element(percents.begin(), percents.begin() + middle);
        summary.medianPercent = (below + summary.medianPercent) / 2;
    }
    return summary;
}

std::vector<TestAnalysis> ResultAnalysis::AnalyseTests(
    const std::vector<ResultEvent>& events,
    const std::map<std::string, std::map<int, int>>& answerCounts) {
    std::vector<std::string> order;
    std::unordered_map<std::string, std::vector<const ResultEvent*>> groups;
    for (const ResultEvent& event : events) {
        if (event.kind != ResultEvent::Kind::Finished) continue;
        const std::string key = ResultAnalysis::TestKey(event);
        auto& group = groups[key];
        if (group.empty()) order.push_back(key);
        group.push_back(&event);
    }
    std::vector<TestAnalysis> analyses;
    for (const std::string& key : order) {
        const std::vector<const ResultEvent*>& group = groups[key];
        const auto counts = answerCounts.find(group.front()->testFile);
        analyses.push_back(
            AnalyseTest(group, counts == answerCounts.end() ? nullptr : &counts->second));
    }
    return analyses;
}

std::vector<int> ResultAnalysis::TickedAnswers(const std::string& answers) {
    std::vector<int> numbers;
    ForEachTicked(answers, [&numbers](int number) { numbers.push_back(number); });
    return numbers;
}

}  // namespace ardo
