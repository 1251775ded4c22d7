#include "assessment/Journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assessment/ActionDispatcher.h"
#include "assessment/Clock.h"
#include "assessment/PageText.h"
#include "assessment/ResultPageWriter.h"
#include "documents/TestSource.h"
#include "platform/FileLock.h"
#include "tests/assessment/support/RecordingHost.h"
#include "tests/assessment/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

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
    bool Append(const std::string& query) const {
        TestSource source;
        EXPECT_TRUE(source.Open(m_test));
        return Journal::AppendJournalRecord(source, query);
    }
    std::string Record(const std::string& query) const {
        TestSource source;
        EXPECT_TRUE(source.Open(m_test));
        return Journal::JournalRecord(source, query);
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
    const std::string sixteen = "0123456789abcdef";
    const Case cases[] = {
        {"", kSkeleton},
        {"x", kSkeleton},
        {sixteen.substr(0, 15), kSkeleton},  // nothing of the old bytes remains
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

TEST_F(JournalTest, FirstRecordReplacesTheClosingTagsOfTheSkeleton) {
    EXPECT_TRUE(Append(Query("%3Ci%3EAnn+%26+Co")));
    const std::string record =
        kRecordStart +
        std::string(
            "07/03/2004 09:05</b></td></tr><tr><td bgcolor=#D7E3FF><b>ТЕСТ:</b></td><td "
            "bgcolor=#B6FEB1><b>Журнальный</b></td></tr><tr><td bgcolor=#D7E3FF><b>"
            "ТЕСТИРУЕМЫЙ:</b></td><td bgcolor=#B6FEB1><b>&lt;i&gt;Ann &amp; Co</b></td></tr>"
            "</table><table width=100% bgcolor=#D7E3FF><tr><td>Статистика:</td></tr></table>"
            "<TABLE><TR><TD>Максимально возможное число баллов<TD>1<TR><TD>Набрано баллов<TD>1"
            "<TR><TD>Набранно в процентах к максимально возможному<TD>100.0 %</table>"
            "<table width=100% bgcolor=#D7E3FF><tr><td>Оценка:</td></tr></table>pass"
            "<hr></body></html>"_cp1251);
    EXPECT_EQ(ReadBytes(m_journal), kSkeletonHead + record);
}

TEST_F(JournalTest, AShortFileGetsTheSkeletonBeforeTheRecord) {
    WriteBytes(m_journal, "garbage");
    EXPECT_TRUE(Append(Query("Ann")));
    EXPECT_EQ(ReadBytes(m_journal), kSkeletonHead + Record(Query("Ann")));
}

TEST_F(JournalTest, AHandEditedJournalKeepsEveryByte) {
    const std::string edited = kSkeleton + "\r\n<p>Checked by the teacher";
    WriteBytes(m_journal, edited);
    EXPECT_TRUE(Append(Query("Ann")));
    EXPECT_EQ(ReadBytes(m_journal), edited + Record(Query("Ann")));
}

TEST_F(JournalTest, AZeroMaximumRecordWarnsInBothSections) {
    EXPECT_TRUE(Append(Query("Ann", "Q1=1")));
    const std::string journal = ReadBytes(m_journal);
    EXPECT_EQ(Count(journal, kZeroMaximum), 2u);
    EXPECT_EQ(journal.find("pass"), std::string::npos);
}

TEST_F(JournalTest, OnlyAJournalThatTheTestNamesIsWritten) {
    // The "log" field comes from the test's LOG tag; a request naming another file is not
    // allowed to append to it, nor a request without the field.
    WriteBytes(m_folder.File("notes.txt"), "private notes of the teacher");
    const std::string query = "file=" + PercentEncode(m_test) + "&name=Ann&1=1&Q1=1";
    EXPECT_FALSE(Append(query + "&log=notes.txt"));
    EXPECT_FALSE(Append(query));
    EXPECT_EQ(ReadBytes(m_folder.File("notes.txt")), "private notes of the teacher");
    EXPECT_FALSE(FileExists(m_journal));
}

TEST_F(JournalTest, ReadyRequestsAppendTheirRecordsInOrder) {
    testing::RecordingHost host;
    ActionDispatcher dispatcher(host, "/opt/ardo/ardo");
    for (const std::string name : {"First", "Second"}) {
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
    EXPECT_FALSE(Journal::AppendJournalRecord(source, query));
    ResultPageWriter(source, "/opt/ardo/ardo").WriteResultPage(page, query);
    EXPECT_FALSE(FileExists(m_folder.File("gone")));
    EXPECT_NE(page.str().find("</table>pass<table"), std::string::npos);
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
            for (int r = 0; r < kRecords; ++r) all = Append(Query(WriterName(w, r))) && all;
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
                if (!Journal::AppendJournalRecord(source, Query(WriterName(w, r)))) ++failures[w];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    const std::size_t recordSize = Record(Query(WriterName(0, 0))).size() - 14;
    ExpectWholeRecords(ReadBytes(m_journal), kThreads, kRecords, recordSize);
}

}  // namespace
}  // namespace ardo
