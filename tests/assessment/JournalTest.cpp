#include "assessment/Journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assessment/ActionDispatcher.h"
#include "assessment/Clock.h"
#include "assessment/ResultPageWriter.h"
#include "assessment/ResultRecorder.h"
#include "documents/RequestProtocol.h"
#include "documents/TestSource.h"
#include "platform/FileLock.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/ScoreQuery.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using Outcome = Journal::Outcome;
using testing::CopyFixture;
using testing::FileExists;
using testing::PercentEncode;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

const std::string kSkeleton(
    "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=windows-1251\"><title>Журнал</title></head><body><hr></body></html>"_cp1251);
// The skeleton without its closing "</body></html>", where the first record goes.
const std::string kSkeletonHead = kSkeleton.substr(0, kSkeleton.size() - 14);
const std::string kRecordStart(
    "<table><tr><td bgcolor=#D7E3FF><b>ДАТА:</b></td><td width=100% bgcolor=#B6FEB1><b>"_cp1251);
const std::string kZeroMaximum("<p> Внимание!!! Максимальная сумма баллов равна нулю!!!<p>"_cp1251);

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        Clock::SetFixedTime(1078650300);  // 7 March 2004, 09:05 UTC
        m_test = CopyFixture(m_folder, "assessment/results/journal.q");
        m_journal = m_folder.File("log.htm");
    }
    void TearDown() override { Clock::SetFixedTime(std::nullopt); }

    std::string Query(const std::string& name, const std::string& answers = "1=1&Q1=1") const {
        return "file=" + PercentEncode(m_test) + "&log=log.htm&name=" + name + "&" + answers;
    }
    Journal::Outcome Append(const std::string& query) const {
        TestSource source;
        EXPECT_TRUE(source.Open(m_test));
        return Journal::AppendJournalRecord(source, testing::ScoreQuery(source, query));
    }
    std::string Record(const std::string& query) const {
        TestSource source;
        EXPECT_TRUE(source.Open(m_test));
        return Journal::JournalRecord(source, testing::ScoreQuery(source, query));
    }
    // The record and the result page of a "Ready" request, as the dispatcher has them
    // written; returns what became of the record.
    static Journal::Outcome RecordAndPage(const TestSource& source, const std::string& query,
                                          std::ostream& page) {
        const ScoredResult result = testing::ScoreQuery(source, query);
        std::string notice;
        const Journal::Outcome outcome =
            ResultRecorder(false).RecordFinished(source, result, notice);
        ResultPageWriter(source, "/opt/ardo/ardo").WriteResultPage(page, result, notice);
        return outcome;
    }

    TempFolder m_folder;
    std::string m_test;
    std::string m_journal;
};

TEST_F(JournalTest, PrepareJournalGivesNewAndNearlyEmptyFilesTheSkeleton) {
    EXPECT_EQ(Journal::Skeleton(), kSkeleton);
    EXPECT_EQ(kSkeleton.size(), 138u);

    EXPECT_TRUE(Journal::PrepareJournal(m_journal));
    EXPECT_EQ(ReadBytes(m_journal), kSkeleton);

    struct Case {
        std::string before;
        std::string after;
    };
    // Only a file that holds nothing but a few blanks or line ends is no journal yet; any
    // other bytes may be someone's data and stay as they are.
    const std::string sixteen = "0123456789abcdef";
    const Case cases[] = {
        {"", kSkeleton},
        {" \r\n\t", kSkeleton},
        {std::string(15, '\n'), kSkeleton},
        {std::string(16, '\n'), std::string(16, '\n')},
        {"x", "x"},
        {"secret\n", "secret\n"},
        {sixteen.substr(0, 15), sixteen.substr(0, 15)},
        {sixteen, sixteen},
        {kSkeleton + "<p>kept", kSkeleton + "<p>kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        WriteBytes(m_journal, c.before);
        EXPECT_TRUE(Journal::PrepareJournal(m_journal));
        EXPECT_EQ(ReadBytes(m_journal), c.after);
    }
}

TEST_F(JournalTest, PrepareJournalFailsWhereNoFileCanBeOpened) {
    EXPECT_FALSE(Journal::PrepareJournal(m_folder.File("missing/log.htm")));
    EXPECT_FALSE(FileExists(m_folder.File("missing")));
    EXPECT_FALSE(Journal::PrepareJournal(m_folder.Path()));
    // Neither a FIFO nor a device is a journal; opening them must not hang either.
    ASSERT_EQ(mkfifo(m_folder.File("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(Journal::PrepareJournal(m_folder.File("fifo")));
    EXPECT_FALSE(Journal::PrepareJournal("/dev/null"));
}

TEST(FileLockTest, ASecondHolderWaitsForTheLockAndGivesUpInTime) {
    TempFolder folder;
    const std::string path = folder.File("locked");
    FileLock first;
    ASSERT_TRUE(first.Open(path));
    FileLock second;
    EXPECT_FALSE(second.Open(path, 50));
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    EXPECT_TRUE(second.Open(path, 50));
    EXPECT_TRUE(second.WriteAt(0, "abc"));
    EXPECT_EQ(second.ReadAt(1, 10), "bc");
    EXPECT_EQ(second.Size(), 3);
}

TEST_F(JournalTest, AnEmptyFileGetsTheSkeletonAndAShortOneKeepsItsBytes) {
    WriteBytes(m_journal, "\n");
    EXPECT_EQ(Append(Query("Ann")), Outcome::Written);
    EXPECT_EQ(ReadBytes(m_journal), kSkeletonHead + Record(Query("Ann")));

    WriteBytes(m_journal, "garbage");
    EXPECT_EQ(Append(Query("Ann")), Outcome::Written);
    EXPECT_EQ(ReadBytes(m_journal), "garbage" + Record(Query("Ann")));
}

// A link planted at the journal's place, to a file elsewhere or to one that does not exist
// yet, gets no record, no skeleton and no new file; the result page is written as usual.
TEST_F(JournalTest, ALinkAtTheJournalsPlaceIsRefused) {
    TempFolder outside;
    const std::string target = outside.File("target.txt");
    const std::string dangling = outside.File("created.txt");
    const struct {
        std::string linkTo;
        std::string before;
    } cases[] = {{target, "7 bytes"}, {target, "a longer file of somebody else"}, {dangling, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linkTo + " " + c.before);
        std::filesystem::remove(m_journal);
        if (!c.before.empty()) WriteBytes(target, c.before);
        std::filesystem::create_symlink(c.linkTo, m_journal);

        EXPECT_FALSE(Journal::PrepareJournal(m_journal));
        EXPECT_EQ(Append(Query("Ann")), Outcome::Refused);
        TestSource source;
        ASSERT_TRUE(source.Open(m_test));
        std::ostringstream page;
        EXPECT_EQ(RecordAndPage(source, Query("Ann"), page), Outcome::Refused);
        EXPECT_NE(page.str().find("</table>pass<table"), std::string::npos);

        EXPECT_EQ(ReadBytes(target),
                  c.before.empty() ? "a longer file of somebody else" : c.before);
        EXPECT_FALSE(FileExists(dangling));
        EXPECT_TRUE(std::filesystem::is_symlink(m_journal));
    }
}

TEST_F(JournalTest, AHandEditedJournalKeepsEveryByte) {
    const std::string edited = kSkeleton + "\r\n<p>Checked by the teacher";
    WriteBytes(m_journal, edited);
    EXPECT_EQ(Append(Query("Ann")), Outcome::Written);
    EXPECT_EQ(ReadBytes(m_journal), edited + Record(Query("Ann")));
}

TEST_F(JournalTest, AZeroMaximumRecordWarnsInBothSections) {
    EXPECT_EQ(Append(Query("Ann", "Q1=1")), Outcome::Written);
    const std::string journal = ReadBytes(m_journal);
    EXPECT_EQ(Count(journal, kZeroMaximum), 2u);
    EXPECT_EQ(journal.find("pass"), std::string::npos);
}

TEST_F(JournalTest, OnlyAJournalThatTheTestNamesIsWritten) {
    // The "log" field comes from the test's LOG tag; a request naming another file is not
    // allowed to append to it, nor a request without the field.
    WriteBytes(m_folder.File("notes.txt"), "private notes of the teacher");
    const std::string query = "file=" + PercentEncode(m_test) + "&name=Ann&1=1&Q1=1";
    EXPECT_EQ(Append(query + "&log=notes.txt"), Outcome::NotAsked);
    EXPECT_EQ(Append(query), Outcome::NotAsked);
    EXPECT_EQ(ReadBytes(m_folder.File("notes.txt")), "private notes of the teacher");
    EXPECT_FALSE(FileExists(m_journal));
}

TEST_F(JournalTest, ReadyRequestsAppendTheirRecordsInOrder) {
    testing::RecordingHost host;
    ActionDispatcher dispatcher(host, "/opt/ardo/ardo");
    for (const std::string name : {"First", "Second"}) {
        dispatcher.State().testRunning = true;
        dispatcher.State().pagePath = m_test + ".htm";
        bool cancel = false;
        dispatcher.BeforeNavigate2(std::string(kSentinelUrl) + "?" + Query(name) + "&action=Ready",
                                   cancel);
    }
    EXPECT_EQ(ReadBytes(m_journal),
              kSkeletonHead + Record(Query("First")).substr(0, Record(Query("First")).size() - 14) +
                  Record(Query("Second")));
    // The result page is written whatever becomes of the journal.
    EXPECT_NE(ReadBytes(m_test + ".htm").find("pass"), std::string::npos);
}

TEST_F(JournalTest, AJournalThatCannotBeOpenedLeavesTheResultPageAlone) {
    std::string markup = ReadBytes(m_test);
    markup.replace(markup.find("log.htm"), 7, "gone/log.htm");
    WriteBytes(m_test, markup);
    TestSource source;
    ASSERT_TRUE(source.Open(m_test));
    std::ostringstream page;
    const std::string query =
        "file=" + PercentEncode(m_test) + "&log=gone/log.htm&name=Ann&1=1&Q1=1";
    EXPECT_EQ(Journal::AppendJournalRecord(source, testing::ScoreQuery(source, query)),
              Outcome::Refused);
    EXPECT_EQ(RecordAndPage(source, query, page), Outcome::Refused);
    EXPECT_FALSE(FileExists(m_folder.File("gone")));
    EXPECT_NE(page.str().find("</table>pass<table"), std::string::npos);
}

// A test names its files in its own code page: a Windows-1251 test gives its journal and
// template as Windows-1251 bytes, which the engine sends back as they are. On the disk the
// names are UTF-8, as every other name there.
TEST_F(JournalTest, CyrillicNamesFromATestAreUtf8FileNames) {
    const std::string test = m_folder.File("тест.q");
    WriteBytes(test,
               "<html><head><title>Кириллица</title></head><mark score=\"1\">pass</mark><body>"
               "<log file=\"журнал.htm\"><res file=\"шаблон.htm\"><division><question>1+1?"
               "<answer score=\"1\">2<answer score=\"0\">3</division></body></html>"_cp1251);
    WriteBytes(m_folder.File("шаблон.htm"),
               "<html><body>Итог: <insert item=\"aprise\"></body></html>"_cp1251);

    testing::RecordingHost host;
    ActionDispatcher dispatcher(host, "/opt/ardo/ardo");
    bool cancel = false;
    const std::string request = std::string(kSentinelUrl) + "?file=" + PercentEncode(test);
    dispatcher.BeforeNavigate2(request + "&action=StartTest&name=Ann", cancel);
    // The page hands the names over as the test gives them.
    const std::string testPage = ReadBytes(test + ".htm");
    EXPECT_NE(testPage.find("name=\"log\" value=\"журнал.htm\""_cp1251), std::string::npos);
    dispatcher.BeforeNavigate2(request + "&log=" + PercentEncode("журнал.htm"_cp1251) +
                                   "&res=" + PercentEncode("шаблон.htm"_cp1251) +
                                   "&name=Ann&1=1&Q1=1&action=Ready",
                               cancel);
    EXPECT_EQ(ReadBytes(test + ".htm"), std::string("<html><body>Итог: pass"_cp1251));
    EXPECT_NE(ReadBytes(m_folder.File("журнал.htm")).find("<b>Ann</b>"), std::string::npos);

    host.ClearEvents();
    dispatcher.BeforeNavigate2(request + "&action=ShowLog", cancel);
    EXPECT_EQ(host.Events(), std::vector<std::string>{"show " + m_folder.File("журнал.htm")});
    // Every name in the folder is UTF-8: none is made of the raw Windows-1251 bytes.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"journal.q", "тест.q", "тест.q.htm", "журнал.htm",
                                            "журнал.csv", "шаблон.htm"}));
}

// The journal after writers appended records named "W<writer>-<record>" at the same time:
// every record arrived whole, each writer's in its own order, and the file still ends with
// the closing tags.
void ExpectWholeRecords(const std::string& journal, int writers, int records,
                        std::size_t recordSize) {
    EXPECT_EQ(journal.find(kSkeletonHead), 0u);
    EXPECT_EQ(Count(journal, kRecordStart), static_cast<std::size_t>(writers * records));
    EXPECT_EQ(journal.size(), kSkeletonHead.size() + recordSize * writers * records + 14);
    EXPECT_EQ(journal.substr(journal.size() - 18), "<hr></body></html>");
    for (int w = 0; w < writers; ++w) {
        std::size_t previous = 0;
        for (int r = 0; r < records; ++r) {
            char name[32];
            std::snprintf(name, sizeof name, "<b>W%d-%02d</b>", w, r);
            const std::size_t at = journal.find(name);
            ASSERT_NE(at, std::string::npos) << name;
            EXPECT_EQ(journal.find(name, at + 1), std::string::npos) << name;
            EXPECT_GT(at, previous) << name;
            previous = at;
        }
    }
}

std::string WriterName(int writer, int record) {
    char name[16];
    std::snprintf(name, sizeof name, "W%d-%02d", writer, record);
    return name;
}

TEST_F(JournalTest, ProcessesAppendingAtOnceAllArriveWhole) {
    constexpr int kProcesses = 8;
    constexpr int kRecords = 50;
    std::vector<pid_t> children;
    for (int w = 0; w < kProcesses; ++w) {
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            bool all = true;
            for (int r = 0; r < kRecords; ++r)
                all = Append(Query(WriterName(w, r))) == Outcome::Written && all;
            _exit(all ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::size_t recordSize = Record(Query(WriterName(0, 0))).size() - 14;
    ExpectWholeRecords(ReadBytes(m_journal), kProcesses, kRecords, recordSize);
}

TEST_F(JournalTest, ThreadsAppendingAtOnceAllArriveWhole) {
    constexpr int kThreads = 4;
    constexpr int kRecords = 50;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int w = 0; w < kThreads; ++w) {
        threads.emplace_back([this, w, &failures] {
            for (int r = 0; r < kRecords; ++r) {
                TestSource source;
                source.Open(m_test);
                if (Journal::AppendJournalRecord(
                        source, testing::ScoreQuery(source, Query(WriterName(w, r)))) !=
                    Outcome::Written) {
                    ++failures[w];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    const std::size_t recordSize = Record(Query(WriterName(0, 0))).size() - 14;
    ExpectWholeRecords(ReadBytes(m_journal), kThreads, kRecords, recordSize);
}

// A record a kill cut as it was written, however far it got, is written whole over its own
// first bytes when it is handed on again; one cut with records after it is passed over by
// the reader, and its whole copy then follows. No byte of another record is touched.
TEST_F(JournalTest, ARecordCutByAKillArrivesWholeOnceHandedOnAgain) {
    const std::string record = Record(Query("Anna"));
    const std::string closing = "</body></html>";
    for (const std::size_t cut : {std::size_t{5}, std::size_t{200}, record.size() - 20}) {
        SCOPED_TRACE(cut);
        std::string journal = kSkeletonHead + record.substr(0, cut);
        if (cut < closing.size()) journal += closing.substr(cut);
        WriteBytes(m_journal, journal);
        ASSERT_TRUE(Journal::AppendRecordOnce(m_journal, record));
        EXPECT_EQ(ReadBytes(m_journal), kSkeletonHead + record);
        EXPECT_EQ(Journal::ReadRecords(ReadBytes(m_journal)).size(), 1u);
    }
    // Cut, then another record written after it.
    const std::string other = Record(Query("Boris"));
    const std::string cutThenOther = kSkeletonHead + record.substr(0, 300) + other;
    WriteBytes(m_journal, cutThenOther);
    std::vector<Journal::Entry> entries = Journal::ReadRecords(ReadBytes(m_journal));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Boris");
    ASSERT_TRUE(Journal::AppendRecordOnce(m_journal, record));
    const std::string after = ReadBytes(m_journal);
    EXPECT_TRUE(after.starts_with(cutThenOther.substr(0, cutThenOther.size() - closing.size())));
    entries = Journal::ReadRecords(after);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Boris");
    EXPECT_EQ(entries[1].name, "Anna");
    // Handed on once more, it is there already.
    ASSERT_TRUE(Journal::AppendRecordOnce(m_journal, record));
    EXPECT_EQ(ReadBytes(m_journal), after);
}

TEST(FocusAbsenceTextTest, CountsAndTimeReadAsRussianDoes) {
    struct Case {
        FocusAbsences absences;
        const char* text;
    };
    const Case cases[] = {
        {{0, 0}, "Окно теста не покидали"},
        {{1, 7}, "Окно теста покидали: 1 раз, всего 7 с"},
        {{2, 59}, "Окно теста покидали: 2 раза, всего 59 с"},
        {{4, 60}, "Окно теста покидали: 4 раза, всего 1 мин 00 с"},
        {{5, 65}, "Окно теста покидали: 5 раз, всего 1 мин 05 с"},
        {{12, 600}, "Окно теста покидали: 12 раз, всего 10 мин 00 с"},
        {{22, 61}, "Окно теста покидали: 22 раза, всего 1 мин 01 с"},
        {{111, 3599}, "Окно теста покидали: 111 раз, всего 59 мин 59 с"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Journal::FocusAbsenceText(c.absences), Utf8ToCp1251(c.text));
    }
}

TEST_F(JournalTest, InExamModeARowAfterTheMarkSaysHowOftenTheTestWasLeft) {
    TestSource source;
    ASSERT_TRUE(source.Open(m_test));
    const std::string plain =
        Journal::JournalRecord(source, testing::ScoreQuery(source, Query("Ann")));
    const std::string exam = Journal::JournalRecord(
        source, testing::ScoreQuery(source, Query("Ann"), FocusAbsences{3, 125}));
    const std::string row(
        "<table width=100% bgcolor=#FFE9C7><tr><td>"
        "Окно теста покидали: 3 раза, всего 2 мин 05 с</td></tr></table>"_cp1251);
    const std::string end = "<hr></body></html>";
    // The same record with the one row put in before its end.
    ASSERT_EQ(exam.size(), plain.size() + row.size());
    EXPECT_EQ(exam, plain.substr(0, plain.size() - end.size()) + row + end);
    EXPECT_EQ(plain.find("Окно теста"_cp1251), std::string::npos);
}

}  // namespace
}  // namespace ardo
