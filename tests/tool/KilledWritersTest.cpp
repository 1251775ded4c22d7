// Results written by real processes that are killed at any moment: after the next delivery
// every result that reached the spool is whole in the journal and in the results file, none
// is there twice, and the spool is empty. ARDO_KILLED_WRITERS sets how many writers run (100
// by default; scripts/kill-writers runs 1,000); half write small records, half 64 KiB ones.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "assessment/Journal.h"
#include "results/ResultsReader.h"
#include "support/ToolRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;

// One question to tick and one to type in: the typed answer makes a record as large as
// the writer wants, in the journal and in the results file alike.
constexpr const char* kTest =
    "<html><head><title>Контрольная</title></head><body><log file=\"log.htm\">\r\n"
    "<division inquire=\"2\"><question>Два и два?<answer score=\"1\">4<answer score=\"0\">5\r\n"
    "<question type=\"text\">Слово?<answer score=\"1\">мир\r\n"
    "</division></body></html>\r\n";

constexpr std::size_t kLargeAnswer = 64 * 1024;
constexpr int kAtOnce = 16;

int WriterCount() {
    const char* count = std::getenv("ARDO_KILLED_WRITERS");
    return count != nullptr && std::atoi(count) > 0 ? std::atoi(count) : 100;
}

std::string WriterName(int writer) {
    char name[16];
    std::snprintf(name, sizeof name, "w%05d", writer);
    return name;
}

class KilledWritersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_test = m_folder.Write("class/test.q", Utf8ToCp1251(kTest));
        // The writers' own spool and settings, so that nothing else is read or delivered.
        m_environment = {"XDG_STATE_HOME=" + m_folder.File("state"),
                         "XDG_CONFIG_HOME=" + m_folder.File("config"), "TZ=UTC"};
    }

    std::string Query(int writer) const {
        const std::string typed =
            writer % 2 == 0 ? std::string("mir") : std::string(kLargeAnswer, 'a');
        return "action=Ready&file=" + m_test + "&log=log.htm&name=" + WriterName(writer) +
               "&1=1&2=2&Q1=1&Q2T=" + typed;
    }

    // Starts ardo-tool request for the writer, its output dropped.
    pid_t Start(int writer) const {
        const pid_t child = fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            for (const std::string& variable : m_environment) {
                putenv(const_cast<char*>(variable.c_str()));
            }
            testing::ExecTool({"request", Query(writer)});
        }
        return child;
    }

    // How long one writer takes when nothing kills it.
    std::chrono::microseconds WriterTime(int writer) const {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = Start(writer);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
    }

    TempFolder m_folder;
    std::string m_test;
    std::vector<std::string> m_environment;
};

TEST_F(KilledWritersTest, EveryResultIsWholeOnceAfterTheNextDelivery) {
    const int count = WriterCount();
    // Two writers run whole first: how long a writer takes sets when the others are killed.
    const std::chrono::microseconds small = WriterTime(0);
    const std::chrono::microseconds large = WriterTime(1);
    std::mt19937 random(20261225);
    int killed = 0;
    for (int first = 2; first < count; first += kAtOnce) {
        std::vector<std::pair<pid_t, std::chrono::microseconds>> wave;
        for (int writer = first; writer < std::min(count, first + kAtOnce); ++writer) {
            const auto time = writer % 2 == 0 ? small : large;
            // Killed anywhere from its start to a little after it would have finished.
            std::uniform_int_distribution<long long> at(0, time.count() * 3 / 2);
            wave.emplace_back(Start(writer), std::chrono::microseconds(at(random)));
        }
        const auto start = std::chrono::steady_clock::now();
        std::sort(wave.begin(), wave.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        for (const auto& [child, at] : wave) {
            std::this_thread::sleep_until(start + at);
            ::kill(child, SIGKILL);
        }
        for (const auto& [child, at] : wave) {
            int status = 0;
            waitpid(child, &status, 0);
            if (WIFSIGNALED(status)) ++killed;
        }
    }
    const std::string spool = m_folder.File("state/ardo/spool");
    int spooled = 0;
    int unfinished = 0;  // spool files of writers killed while writing them
    for (const auto& entry : fs::directory_iterator(spool)) {
        const bool event = entry.path().extension() == ".event";
        spooled += event;
        unfinished += !event;
    }

    // The next delivery, once a killed writer's unfinished spool file is surely its last.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const testing::ToolRun push = testing::RunTool({"results", "push"}, "", m_environment);
    EXPECT_EQ(push.status, 0) << push.out << push.err;
    std::cout << "writers " << count << ", killed " << killed << ", left in the spool " << spooled
              << " (and " << unfinished << " unfinished); one writer takes " << small.count() / 1000
              << " ms small, " << large.count() / 1000 << " ms at 64 KiB\n";

    EXPECT_TRUE(fs::is_empty(spool)) << fs::directory_iterator(spool)->path();

    // The results file: every row whole, each result once.
    ResultsReader::Report rows;
    ASSERT_TRUE(ResultsReader::ReadFile(m_folder.File("class/log.csv"), rows));
    EXPECT_TRUE(rows.problems.empty()) << rows.problems.front();
    std::set<std::string> ids;
    std::map<std::string, int> points;
    for (const ResultEvent& event : rows.events) {
        EXPECT_TRUE(ids.insert(event.id).second) << "twice: " << event.id;
        EXPECT_TRUE(points.emplace(event.name, event.points).second) << "twice: " << event.name;
        ASSERT_EQ(event.questions.size(), 2u) << event.name;
        const bool large = std::stoi(event.name.substr(1)) % 2 == 1;
        EXPECT_EQ(event.questions[1].answers.size(), (large ? kLargeAnswer : 3) + 1);
    }

    // The journal: each record whole, each result once, the same results as the file's.
    const std::string journal = ReadBytes(m_folder.File("class/log.htm"));
    EXPECT_TRUE(journal.ends_with("</body></html>"));
    std::map<std::string, int> recorded;
    for (const Journal::Entry& entry : Journal::ReadRecords(journal)) {
        EXPECT_TRUE(entry.scored) << entry.name;
        EXPECT_TRUE(recorded.emplace(entry.name, entry.achieved).second) << "twice: " << entry.name;
        const bool large = std::stoi(entry.name.substr(1)) % 2 == 1;
        EXPECT_EQ(entry.record.find(std::string(kLargeAnswer, 'a')) != std::string::npos, large)
            << entry.name;
    }
    EXPECT_EQ(recorded, points);
    // The two that ran whole are there, and some of those killed got as far as the spool.
    EXPECT_TRUE(points.contains(WriterName(0)) && points.contains(WriterName(1)));
    EXPECT_GT(killed, 0);
    std::cout << "results whole in both: " << points.size() << " of " << count << '\n';
}

}  // namespace
}  // namespace ardo
