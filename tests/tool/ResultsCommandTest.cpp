#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assessment/Clock.h"
#include "assessment/Journal.h"
#include "documents/TestSource.h"
#include "results/EventStamp.h"
#include "results/ResultSpool.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "results/SealedQuestions.h"
#include "support/ToolRun.h"
#include "tests/support/ScoreQuery.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

using testing::ReadBytes;
using testing::RunTool;
using testing::TempFolder;
using testing::ToolRun;

constexpr const char* kTest =
    "<html><head><title>Дроби &amp; доли</title></head>"
    "<mark score=\"0\">плохо</mark><mark score=\"2\"><b>хорошо</b></mark>\r\n"
    "<body><log file=\"log.htm\"><division inquire=\"2\">\r\n"
    "<question>1/2?<answer score=\"1\">0,5<answer score=\"0\">2\r\n"
    "<question>1/4?<answer score=\"1\">0,25<answer score=\"0\">4\r\n"
    "</division></body></html>\r\n";

std::vector<ResultEvent> Read(const std::string& path) {
    ResultsReader::Report report;
    ResultsReader::ReadFile(path, report);
    return report.events;
}

class ResultsCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        m_test = m_folder.Write("fractions.q", Utf8ToCp1251(kTest));
    }

    // A journal of the records of these queries, as appending them one by one leaves it.
    std::string WriteJournal(const std::vector<std::string>& answers) {
        TestSource source;
        EXPECT_TRUE(source.Open(m_test));
        std::string journal(Journal::Skeleton());
        for (const std::string& answer : answers) {
            journal.resize(journal.size() - 14);  // the closing tags give way to the record
            journal += Journal::JournalRecord(
                source, testing::ScoreQuery(source, "file=x&log=log.htm&" + answer));
        }
        return m_folder.Write("log.htm", journal);
    }

    TempFolder m_folder;
    std::string m_test;
};

// Scores a hand-edited record holds that no int can are refused with the record's place,
// never wrapped into other figures; the other records go in, once.
TEST_F(ResultsCommandTest, ImportRefusesScoresThatDoNotFitAndNamesTheRecord) {
    std::string journal =
        ReadBytes(WriteJournal({"name=a&1=1&2=2&Q1=1&Q2=1", "name=b&1=1&2=2&Q1=1&Q2=1",
                                "name=c&1=1&2=2&Q1=1&Q2=1", "name=d&1=1&2=2&Q1=1&Q2=1"}));
    const std::string maximum = Utf8ToCp1251("Максимально возможное число баллов<TD>");
    const std::string achieved = Utf8ToCp1251("<TR><TD>Набрано баллов<TD>");
    const auto edit = [&journal](const std::string& marker, int record, const std::string& to) {
        std::size_t at = 0;
        for (int i = 0; i <= record; ++i) at = journal.find(marker, at) + marker.size();
        journal.replace(at, journal.find("<TR>", at) - at, to);
    };
    edit(maximum, 1, "99999999999999999999");
    edit(achieved, 2, "-2147483649");
    journal.insert(journal.find(maximum), "\n\n");  // the records' lines are told apart
    const std::string path = m_folder.Write("log.htm", journal);

    for (int run = 0; run < 2; ++run) {
        const ToolRun tool = RunTool({"results", "import-journal", path});
        EXPECT_EQ(tool.status, 1);
        EXPECT_NE(tool.err.find(":3: запись 2 пропущена: баллы «99999999999999999999» не целое"),
                  std::string::npos)
            << tool.err;
        EXPECT_NE(tool.err.find(":3: запись 3 пропущена: баллы «-2147483649»"), std::string::npos)
            << tool.err;
        EXPECT_NE(tool.out.find(run == 0 ? "добавлено: 2, уже были: 0, пропущено: 2"
                                         : "добавлено: 0, уже были: 2, пропущено: 2"),
                  std::string::npos)
            << tool.out;
    }
    const std::vector<ResultEvent> events = Read(m_folder.File("log.csv"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "a");
    EXPECT_EQ(events[1].name, "d");
}

TEST_F(ResultsCommandTest, ImportsAJournalOnceAndSummarisesIt) {
    Clock::SetFixedTime(1078650300);  // 7 March 2004, 09:05 UTC
    // Two pupils, the first one twice in the same minute with the same answers, and a
    // request with nothing submitted (a zero maximum).
    const std::string journal = WriteJournal({"name=%C0%ED%FF+%26+%DF&1=1&2=2&Q1=1&Q2=1",
                                              "name=%C0%ED%FF+%26+%DF&1=1&2=2&Q1=1&Q2=1",
                                              "name=%C1%EE%F0%FF&1=1&2=2&Q1=2&Q2=1", "name=x"});
    Clock::SetFixedTime(std::nullopt);

    ToolRun run = RunTool({"results", "import-journal", journal});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("добавлено: 4"), std::string::npos) << run.out;
    const std::vector<ResultEvent> events = Read(m_folder.File("log.csv"));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].name, "Аня & Я");
    EXPECT_EQ(events[0].testTitle, "Дроби & доли");
    EXPECT_EQ(events[0].time, "2004-03-07T09:05:00+00:00");
    EXPECT_EQ(events[0].points, 2);
    EXPECT_EQ(events[0].mark, "хорошо");
    EXPECT_NE(events[0].id, events[1].id);
    EXPECT_EQ(events[2].name, "Боря");
    EXPECT_EQ(events[2].points, 1);
    EXPECT_EQ(events[2].mark, "плохо");
    EXPECT_EQ(events[3].maxPoints, 0);
    EXPECT_EQ(events[3].mark, "");
    EXPECT_TRUE(events[0].questions.empty());  // a journal holds no per-question detail

    // Imported again, nothing doubles; the journal itself is untouched.
    const std::string journalBytes = ReadBytes(journal);
    run = RunTool({"results", "import-journal", journal});
    EXPECT_NE(run.out.find("добавлено: 0, уже были: 4"), std::string::npos) << run.out;
    EXPECT_EQ(Read(m_folder.File("log.csv")).size(), 4u);
    EXPECT_EQ(ReadBytes(journal), journalBytes);

    run = RunTool({"results", "summary", "--format", "json", m_folder.File("log.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("{\"tests\": [{\"title\": \"Дроби & доли\""), std::string::npos);
    EXPECT_NE(run.out.find("\"count\": 4, \"meanPercent\": 62.5, \"medianPercent\": 75"),
              std::string::npos)
        << run.out;
    run = RunTool({"results", "summary", m_folder.File("log.csv")});
    EXPECT_NE(run.out.find("прошли: 4, средний процент 62.5, медиана 75.0"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("«хорошо» 2; «плохо» 1; «без оценки» 1;"), std::string::npos) << run.out;
}

TEST_F(ResultsCommandTest, ExportsASelection) {
    ResultEvent event;
    event.kind = ResultEvent::Kind::Finished;
    event.testTitle = "Дроби";
    event.maxPoints = 2;
    std::string rows;
    for (const auto& [name, time] : {std::pair{"Аня", "2026-03-14T09:05:00+03:00"},
                                     {"Боря", "2026-03-15T10:00:00+03:00"},
                                     {"Аня-2", "2026-03-16T10:00:00+03:00"}}) {
        event.id = NewEventId();
        event.name = name;
        event.time = time;
        rows += ResultsFile::Row(event);
    }
    const std::string source = m_folder.Write("log.csv", ResultsFile::HeaderRow() + rows);

    // The name in any letter case, as the results window's filter takes it.
    ToolRun run = RunTool({"results", "export", "--csv", m_folder.File("out.csv"), "--name", "аНЯ",
                           "--to", "2026-03-15", source});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<ResultEvent> chosen = Read(m_folder.File("out.csv"));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].name, "Аня");
    EXPECT_NE(run.out.find("выгружено результатов: 1"), std::string::npos) << run.out;

    // The title exactly; a day that is no YYYY-MM-DD is refused, and nothing is written.
    run = RunTool({"results", "export", "--csv", m_folder.File("out.csv"), "--test", "Дроби",
                   "--from", "2026-03-15", source});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read(m_folder.File("out.csv")).size(), 2u);
    run = RunTool(
        {"results", "export", "--csv", m_folder.File("out.csv"), "--test", "дроби", source});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read(m_folder.File("out.csv")).size(), 0u);
    run = RunTool(
        {"results", "export", "--csv", m_folder.File("none.csv"), "--from", "15.03.2026", source});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("ГГГГ-ММ-ДД"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("none.csv")));

    run = RunTool({"results", "export", "--xlsx", m_folder.File("out.xlsx"), source});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(m_folder.File("out.xlsx")).substr(0, 2), "PK");

    // An export never writes over what it reads.
    run = RunTool({"results", "export", "--csv", source, source});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Read(source).size(), 3u);
}

TEST_F(ResultsCommandTest, PushHandsOnWhatCanBeWrittenNowAndKeepsTheRest) {
    TempFolder state;
    ResultSpool spool(state.File("ardo/spool"));
    ResultEvent event;
    event.kind = ResultEvent::Kind::Started;
    std::string error;
    for (const std::string& target : {m_folder.File("log.csv"), m_folder.File("gone/log.csv")}) {
        event.id = NewEventId();
        ASSERT_TRUE(spool.Keep({event.id,
                                ResultsFile::Row(event),
                                "",
                                {{SpoolDestination::Kind::ResultsFile, target}}},
                               error));
    }
    const ToolRun run = RunTool({"results", "push"}, "", {"XDG_STATE_HOME=" + state.Path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("передано: 1, осталось в хранилище: 1"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(m_folder.File("gone/log.csv")), std::string::npos) << run.err;
    EXPECT_EQ(Read(m_folder.File("log.csv")).size(), 1u);
    std::vector<std::string> problems;
    EXPECT_EQ(spool.Events(problems).size(), 1u);
}

TEST_F(ResultsCommandTest, SummaryKnowsTheAnswersNobodyTickedFromTheTest) {
    ResultEvent event;
    event.id = NewEventId();
    event.kind = ResultEvent::Kind::Finished;
    event.testTitle = "Дроби & доли";
    event.testFile = m_test;
    event.points = event.maxPoints = 2;
    event.questions = {{1, 1, 1, "1"}, {2, 1, 1, "1"}};
    const std::string results =
        m_folder.Write("log.csv", ResultsFile::HeaderRow() + ResultsFile::Row(event));
    const ToolRun run = RunTool({"results", "summary", results});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each question has two answers; only the first was ever ticked.
    // One result is too few for a remark, and for the figures that need a spread.
    EXPECT_NE(run.out.find("вопрос 1: задан 1, трудность 1.00, различение 0.00, лёгкость 100.0, "
                           "ст. откл. —, индекс различения —, эффективность —, ответы 1:100% "
                           "2:0% — мало результатов\n"),
              std::string::npos)
        << run.out;
}

// An encoded test's answers open for its password alone: without it the summary has its
// marks and no question, and an export keeps the cell as protected as the file had it.
TEST_F(ResultsCommandTest, AProtectedTestsAnswersOpenWithItsPassword) {
    ResultEvent event;
    event.id = NewEventId();
    event.kind = ResultEvent::Kind::Finished;
    event.testTitle = "Дроби & доли";
    event.testFile = m_folder.File("encoded.q");
    event.points = event.maxPoints = 2;
    event.testEncoded = true;
    event.sealedQuestions = SealedQuestions::Encode("1: 1/1 [1]; 2: 1/1 [1]", "secret");
    const std::string results =
        m_folder.Write("log.csv", ResultsFile::HeaderRow() + ResultsFile::Row(event));
    const struct {
        std::vector<std::string> options;
        std::string input;
        bool opened;
    } cases[] = {
        {{}, "", false},
        {{"--password-stdin"}, "wrong\n", false},
        {{"--password-stdin"}, "secret\n", true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> summary = {"results", "summary"};
        summary.insert(summary.end(), c.options.begin(), c.options.end());
        summary.push_back(results);
        const ToolRun run = RunTool(summary, c.input);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("прошли: 1"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("вопрос 1: задан 1") != std::string::npos, c.opened)
            << c.input << run.out;

        std::vector<std::string> exported = {"results", "export", "--csv",
                                             m_folder.File("out.csv")};
        exported.insert(exported.end(), c.options.begin(), c.options.end());
        exported.push_back(results);
        ASSERT_EQ(RunTool(exported, c.input).status, 0);
        const std::string csv = ReadBytes(m_folder.File("out.csv"));
        EXPECT_NE(csv.find(event.sealedQuestions), std::string::npos);
        EXPECT_EQ(csv.find("[1]"), std::string::npos);
    }
    // Asked for and not given: nothing is read as though it had been.
    const ToolRun none = RunTool({"results", "summary", "--password-stdin", results}, "");
    EXPECT_NE(none.status, 0);
}

// The recorded answers scored again against the corrected test: the old and the new
// points and marks side by side, the results file left as it was.
TEST_F(ResultsCommandTest, RegradeShowsOldAndNewSideBySide) {
    std::string rows = ResultsFile::HeaderRow();
    const struct {
        const char* name;
        int points;
        const char* mark;
        std::vector<QuestionOutcome> questions;
    } pupils[] = {
        {"Анна", 2, "хорошо", {{1, 1, 1, "1"}, {2, 1, 1, "1"}}},
        {"Олег", 1, "плохо", {{1, 1, 1, "1"}, {2, 0, 1, "2"}}},
    };
    for (const auto& pupil : pupils) {
        ResultEvent event;
        event.id = NewEventId();
        event.time = "2026-12-24T10:00:00+00:00";
        event.kind = ResultEvent::Kind::Finished;
        event.testTitle = "Дроби & доли";
        event.testFile = "/other/computer/fractions.q";  // reached by another path
        event.name = pupil.name;
        event.points = pupil.points;
        event.maxPoints = 2;
        event.mark = pupil.mark;
        event.questions = pupil.questions;
        rows += ResultsFile::Row(event);
    }
    const std::string results = m_folder.Write("log.csv", rows);
    // The teacher finds that 1/4 is also 4 in the second answer's sense and gives it a point.
    std::string corrected = kTest;
    corrected.replace(corrected.find("score=\"0\">4"), 11, "score=\"1\">4");
    m_folder.Write("fractions.q", Utf8ToCp1251(corrected));

    const ToolRun run = RunTool({"results", "regrade", m_test, results});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Анна: было 2/2 «хорошо», стало 2/2 «хорошо»\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Олег: было 1/2 «плохо», стало 2/2 «хорошо»  — изменится\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("результатов теста: 2, изменятся: 1"), std::string::npos) << run.out;
    EXPECT_EQ(ReadBytes(results), rows);

    EXPECT_EQ(RunTool({"results", "regrade", m_test}).status, 2);
    EXPECT_EQ(RunTool({"results", "regrade", m_folder.File("nothing.q"), results}).status, 1);
}

// A class regraded after a score is corrected: each result that changes gets a new result
// naming the one it replaces, in the same attempt, appended after the old rows, which stay
// byte for byte; a result regraded before is regraded from its latest; the summary and the
// export then count the latest alone, and a second run finds nothing to write.
TEST_F(ResultsCommandTest, RegradeWithWriteRecordsNewResultsAndKeepsTheOld) {
    const struct {
        const char* name;
        int points;
        const char* mark;
        std::vector<QuestionOutcome> questions;
    } pupils[] = {
        {"Анна", 2, "хорошо", {{1, 1, 1, "1"}, {2, 1, 1, "1"}}},
        {"Олег", 1, "плохо", {{1, 1, 1, "1"}, {2, 0, 1, "2"}}},
        {"Вера", 0, "плохо", {{1, 0, 1, "2"}, {2, 0, 1, "2"}}},
        {"Пётр", 1, "плохо", {{1, 0, 1, "2"}, {2, 1, 1, "1"}}},
    };
    std::string rows = ResultsFile::HeaderRow();
    std::vector<ResultEvent> recorded;
    for (const auto& pupil : pupils) {
        ResultEvent start;
        start.id = NewEventId();
        start.time = "2026-12-24T09:50:00+00:00";
        start.testTitle = "Дроби & доли";
        start.testFile = "/other/computer/fractions.q";
        start.name = pupil.name;
        ResultEvent event = start;
        event.id = NewEventId();
        event.time = "2026-12-24T10:00:00+00:00";
        event.kind = ResultEvent::Kind::Finished;
        event.attemptId = start.id;
        event.points = pupil.points;
        event.maxPoints = 2;
        event.mark = pupil.mark;
        event.questions = pupil.questions;
        rows += ResultsFile::Row(start) + ResultsFile::Row(event);
        recorded.push_back(event);
    }
    // Вера's result was regraded once before, to the same score.
    ResultEvent earlier = recorded[2];
    earlier.id = NewEventId();
    earlier.replacesId = recorded[2].id;
    rows += ResultsFile::Row(earlier);
    const std::string results = m_folder.Write("log.csv", rows);
    std::string corrected = kTest;
    corrected.replace(corrected.find("score=\"0\">4"), 11, "score=\"1\">4");
    m_folder.Write("fractions.q", Utf8ToCp1251(corrected));

    const ToolRun run = RunTool({"results", "regrade", "--write", m_test, results});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("результатов теста: 4, записано новых результатов: 2; прежние "
                           "результаты сохранены\n"),
              std::string::npos)
        << run.out;
    const std::string after = ReadBytes(results);
    ASSERT_TRUE(after.starts_with(rows));
    const std::vector<ResultEvent> events = Read(results);
    ASSERT_EQ(events.size(), 11u);
    const ResultEvent& oleg = events[9];
    EXPECT_EQ(oleg.name, "Олег");
    EXPECT_EQ(oleg.replacesId, recorded[1].id);
    EXPECT_EQ(oleg.attemptId, recorded[1].attemptId);
    EXPECT_EQ(oleg.time, recorded[1].time);
    EXPECT_NE(oleg.id, recorded[1].id);
    EXPECT_EQ(oleg.points, 2);
    EXPECT_EQ(oleg.mark, "хорошо");
    EXPECT_EQ(oleg.questions[1].points, 1);
    EXPECT_EQ(oleg.questions[1].answers, "2");
    const ResultEvent& vera = events[10];
    EXPECT_EQ(vera.name, "Вера");
    EXPECT_EQ(vera.replacesId, earlier.id);
    EXPECT_EQ(vera.points, 1);
    EXPECT_EQ(vera.mark, "плохо");

    // The summary and the export see four results, the latest of each.
    const ToolRun summary = RunTool({"results", "summary", "--format", "json", results});
    ASSERT_EQ(summary.status, 0) << summary.err;
    EXPECT_NE(summary.out.find("\"count\": 4, \"meanPercent\": 75,"), std::string::npos)
        << summary.out;
    EXPECT_NE(summary.out.find("{\"mark\": \"хорошо\", \"count\": 2}"), std::string::npos)
        << summary.out;
    const std::string csv = m_folder.File("out.csv");
    const ToolRun exported = RunTool({"results", "export", "--csv", csv, results});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.out.find("выгружено результатов: 4"), std::string::npos) << exported.out;
    const std::string exportedRows = ReadBytes(csv);
    EXPECT_EQ(exportedRows.find("\n" + earlier.id + ";"), std::string::npos) << exportedRows;
    EXPECT_NE(exportedRows.find("\n" + vera.id + ";"), std::string::npos) << exportedRows;
    // The write given up on meeting the regrade's result leaves no temporary file behind.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
    }
    const ToolRun workbook =
        RunTool({"results", "export", "--xlsx", m_folder.File("out.xlsx"), results});
    ASSERT_EQ(workbook.status, 0) << workbook.err;
    EXPECT_NE(workbook.out.find("выгружено результатов: 4"), std::string::npos) << workbook.out;

    const ToolRun again = RunTool({"results", "regrade", "--write", m_test, results});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("записано новых результатов: 0"), std::string::npos) << again.out;
    EXPECT_EQ(ReadBytes(results), after);
}

// An encoded test's recorded answers open with the password the regrade asks for, and the
// new result's answers are written as protected as the old; a result whose answers that
// password does not open is named and left alone, never scored as though nothing was
// answered.
TEST_F(ResultsCommandTest, RegradeOfAnEncodedTestKeepsItsAnswersProtected) {
    std::string corrected = kTest;
    corrected.replace(corrected.find("score=\"0\">4"), 11, "score=\"1\">4");
    const std::string plain = m_folder.Write("corrected.q", Utf8ToCp1251(corrected));
    const std::string encoded = m_folder.File("encoded.q");
    ASSERT_EQ(RunTool({"encrypt", "--password-stdin", plain, encoded}, "секрет\n").status, 0);
    std::string rows = ResultsFile::HeaderRow();
    for (const char* password : {"секрет", "другой"}) {
        ResultEvent event;
        event.id = NewEventId();
        event.kind = ResultEvent::Kind::Finished;
        event.testFile = encoded;
        event.name = password;
        event.points = 1;
        event.maxPoints = 2;
        event.mark = "плохо";
        event.testEncoded = true;
        event.sealedQuestions =
            SealedQuestions::Encode("1: 1/1 [1]; 2: 0/1 [2]", Utf8ToCp1251(password));
        rows += ResultsFile::Row(event);
    }
    const std::string results = m_folder.Write("log.csv", rows);
    const ToolRun run = RunTool(
        {"results", "regrade", "--write", "--password-stdin", encoded, results}, "секрет\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("секрет: было 1/2 «плохо», стало 2/2 «хорошо»"), std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("другой: ответы результата не открываются"), std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("записано новых результатов: 1"), std::string::npos) << run.out;
    const std::string after = ReadBytes(results);
    ASSERT_TRUE(after.starts_with(rows));
    EXPECT_EQ(after.find("[2]"), std::string::npos);
    std::vector<ResultEvent> events = Read(results);
    ASSERT_EQ(events.size(), 3u);
    ResultEvent& regraded = events[2];
    EXPECT_TRUE(regraded.testEncoded);
    EXPECT_TRUE(regraded.questions.empty());
    ASSERT_TRUE(SealedQuestions(Utf8ToCp1251("секрет")).Open(regraded));
    EXPECT_EQ(ResultsFile::QuestionsCell(regraded.questions), "1: 1/1 [1]; 2: 1/1 [2]");
}

// An encoded test's scores are its answer key: the regrade asks for its password.
TEST_F(ResultsCommandTest, RegradeOfAnEncodedTestNeedsItsPassword) {
    const std::string results = m_folder.Write("log.csv", ResultsFile::HeaderRow());
    const std::string encoded = m_folder.File("encoded.q");
    ASSERT_EQ(RunTool({"encrypt", "--password-stdin", m_test, encoded}, "секрет\n").status, 0);
    const ToolRun wrong =
        RunTool({"results", "regrade", "--password-stdin", encoded, results}, "другой\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("неверный пароль теста"), std::string::npos) << wrong.err;
    const ToolRun right =
        RunTool({"results", "regrade", "--password-stdin", encoded, results}, "секрет\n");
    EXPECT_EQ(right.status, 0) << right.err;
    EXPECT_NE(right.out.find("результатов теста: 0"), std::string::npos) << right.out;
}

TEST_F(ResultsCommandTest, WrongCommandLinesAreUsageErrors) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"results"},
                                               {"results", "bogus"},
                                               {"results", "summary"},
                                               {"results", "export", "--xlsx", "x.xlsx"},
                                               {"results", "push", "--bogus"},
                                               {"results", "import-journal"}}) {
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 2) << arguments.back();
        EXPECT_NE(run.err.find("usage: ardo-tool results"), std::string::npos) << run.err;
    }
    const ToolRun missing = RunTool({"results", "summary", m_folder.File("none.csv")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.csv: файл не открывается"), std::string::npos);
    const ToolRun folder = RunTool({"results", "summary", m_folder.Path()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find(": не обычный файл"), std::string::npos) << folder.err;
}

}  // namespace
}  // namespace ardo
