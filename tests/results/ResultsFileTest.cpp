#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "results/EventStamp.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace ardo {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

ResultEvent Finished() {
    ResultEvent event;
    event.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    event.time = "2026-03-14T09:05:00+03:00";
    event.kind = ResultEvent::Kind::Finished;
    event.testTitle = "Дроби; \"простые\"";
    event.testFile = "/srv/тесты/дроби.q";
    event.name = "=HYPERLINK(\"x\")";
    event.computer = "class-7";
    event.points = -1;
    event.maxPoints = 8;
    event.percent = -12.5;
    event.mark = "2 (плохо)";
    event.questions = {{1, 2, 2, "1,3"}, {4, -3, 0, "2"}, {6, 0, 1, ""}};
    event.awayCount = 2;
    event.awaySeconds = 31;
    event.attemptId = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
    event.replacesId = "16fd2706-8baf-433b-82eb-8c7fada847da";
    event.markPlace = 1;
    return event;
}

TEST(ResultsFileTest, ARowReadsBackAsTheEventItWasMadeFrom) {
    const ResultEvent event = Finished();
    const std::string row = ResultsFile::Row(event);
    // What a spreadsheet user sees in the cells that matter.
    EXPECT_NE(row.find(";завершён;\"Дроби; \"\"простые\"\"\";"), std::string::npos) << row;
    EXPECT_NE(
        row.find(";-1;8;-12,5;2 (плохо);\"1: 2/2 [1,3]; 4: -3/0 [2]; 6: 0/1 []\";2;31;"
                 "7c9e6679-7425-40de-944b-e07fc1f90ae7;16fd2706-8baf-433b-82eb-8c7fada847da;1\r\n"),
        std::string::npos)
        << row;
    // A name that a spreadsheet would run as a formula is kept as text.
    EXPECT_NE(row.find(";\"'=HYPERLINK(\"\"x\"\")\";"), std::string::npos) << row;
    // An ordinary name starting with a hyphen is no formula and gets no apostrophe.
    ResultEvent hyphened = event;
    hyphened.name = "-Иван";
    EXPECT_NE(ResultsFile::Row(hyphened).find(";-Иван;"), std::string::npos);

    ResultsReader::Report report;
    ResultsReader::ReadText("\xEF\xBB\xBF" + ResultsFile::HeaderRow() + row, "f", report);
    ASSERT_EQ(report.problems, std::vector<std::string>());
    ASSERT_EQ(report.events.size(), 1u);
    const ResultEvent& read = report.events[0];
    EXPECT_EQ(read.id, event.id);
    EXPECT_EQ(read.time, event.time);
    EXPECT_EQ(read.kind, event.kind);
    EXPECT_EQ(read.testTitle, event.testTitle);
    EXPECT_EQ(read.testFile, event.testFile);
    EXPECT_EQ(read.name, event.name);
    EXPECT_EQ(read.mark, event.mark);
    EXPECT_EQ(read.points, -1);
    EXPECT_EQ(read.maxPoints, 8);
    EXPECT_DOUBLE_EQ(read.percent, -12.5);
    ASSERT_EQ(read.questions.size(), 3u);
    EXPECT_EQ(read.questions[1].number, 4);
    EXPECT_EQ(read.questions[1].points, -3);
    EXPECT_EQ(read.questions[0].answers, "1,3");
    EXPECT_EQ(read.questions[2].answers, "");
    EXPECT_EQ(read.awaySeconds, 31);
    EXPECT_EQ(read.attemptId, event.attemptId);
    EXPECT_EQ(read.replacesId, event.replacesId);
    EXPECT_EQ(read.markPlace, 1);
}

TEST(ResultsFileTest, StartedRowsLeaveTheScoreEmpty) {
    ResultEvent event = Finished();
    event.kind = ResultEvent::Kind::Started;
    event.awayCount = event.awaySeconds = 0;
    event.attemptId.clear();
    event.replacesId.clear();
    const std::string row = ResultsFile::Row(event);
    EXPECT_TRUE(row.ends_with(";class-7;;;;;;;;;;\r\n")) << row;
}

// A file begun before attempts were linked keeps its 14-column header; rows appended to it
// since carry the attempt and the replaced id after the old fields, and a spreadsheet that
// named those columns and moved them is read by their names.
TEST(ResultsFileTest, AttemptAndReplacedIdReadFromOldAndNewHeaders) {
    const std::string oldHeader =
        "id;время;событие;тест;файл теста;тестируемый;компьютер;баллы;максимум;процент;оценка;"
        "вопросы;уходов из окна;секунд вне окна\r\n";
    const std::string oldRow =
        "11111111-0000-4000-8000-000000000001;2026-03-14T09:05:00+03:00;завершён;Дроби;/t.q;"
        "Анна;pc;1;2;50,0;;;0;0\r\n";
    ResultsReader::Report report;
    ResultsReader::ReadText(oldHeader + oldRow + ResultsFile::Row(Finished()), "old.csv", report);
    ASSERT_EQ(report.problems, std::vector<std::string>());
    ASSERT_EQ(report.events.size(), 2u);
    EXPECT_EQ(report.events[0].attemptId, "");
    EXPECT_EQ(report.events[0].replacesId, "");
    EXPECT_EQ(report.events[0].points, 1);
    EXPECT_EQ(report.events[1].attemptId, Finished().attemptId);
    EXPECT_EQ(report.events[1].replacesId, Finished().replacesId);
    EXPECT_EQ(report.events[1].markPlace, 1);

    ResultsReader::Report moved;
    ResultsReader::ReadText("заменяет,id,событие,попытка\nr-1,e-1,завершён,a-1\n,e-2,начат,\n",
                            "moved.csv", moved);
    ASSERT_EQ(moved.problems, std::vector<std::string>());
    ASSERT_EQ(moved.events.size(), 2u);
    EXPECT_EQ(moved.events[0].attemptId, "a-1");
    EXPECT_EQ(moved.events[0].replacesId, "r-1");
    EXPECT_EQ(moved.events[1].attemptId, "");
}

TEST(ResultsFileTest, NamedAfterItsJournal) {
    EXPECT_EQ(ResultsFile::PathBesideJournal("/a/log.htm"), "/a/log.csv");
    EXPECT_EQ(ResultsFile::PathBesideJournal("/a/журнал"), "/a/журнал.csv");
    EXPECT_EQ(ResultsFile::PathBesideJournal("/a/b.c/log.html"), "/a/b.c/log.csv");
    EXPECT_EQ(ResultsFile::PathBesideJournal("/a/log.csv"), "/a/log.csv.csv");
}

TEST(ResultsFileTest, AppendsWithoutTouchingWhatIsThere) {
    TempFolder folder;
    const std::string path = folder.File("log.csv");
    std::string error;
    const std::string first = ResultsFile::Row(Finished());
    ASSERT_TRUE(ResultsFile::AppendRow(path, first, error)) << error;
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF" + ResultsFile::HeaderRow() + first);

    // A hand-edited file whose last line lost its end: the new row starts a line of its own.
    const std::string edited = ReadBytes(path) + "note";
    WriteBytes(path, edited);
    ResultEvent second = Finished();
    second.id = NewEventId();
    ASSERT_TRUE(ResultsFile::AppendRow(path, ResultsFile::Row(second), error)) << error;
    EXPECT_EQ(ReadBytes(path), edited + "\r\n" + ResultsFile::Row(second));

    // The same event handed on again is not written twice.
    ASSERT_TRUE(ResultsFile::AppendRowOnce(path, ResultsFile::Row(second), second.id, error));
    EXPECT_EQ(ReadBytes(path), edited + "\r\n" + ResultsFile::Row(second));

    ResultsReader::Report report;
    ASSERT_TRUE(ResultsReader::ReadFile(path, report));
    EXPECT_EQ(report.events.size(), 2u);
    EXPECT_EQ(report.problems,
              (std::vector<std::string>{path + ", строка 3: неизвестное событие «»"}));
}

// A row a kill cut as it was written (its writer's spool hands it on again whole) is
// written over by the next row, whichever way it was cut; a last line of anyone else's
// keeps every byte, and the id of a cut row is not taken for its event's arrival.
TEST(ResultsFileTest, ARowCutByAKillIsWrittenOverAndItsEventArrivesWhole) {
    TempFolder folder;
    const std::string path = folder.File("log.csv");
    std::string error;
    ResultEvent cutEvent = Finished();
    cutEvent.id = NewEventId();
    cutEvent.questions = {{1, 1, 1, "=" + std::string(200, 'a') + ";\"x"}};
    const std::string whole = ResultsFile::Row(cutEvent);
    const std::size_t quotedAt = whole.find('"');
    ASSERT_NE(quotedAt, std::string::npos);
    const std::string head =
        "\xEF\xBB\xBF" + ResultsFile::HeaderRow() + ResultsFile::Row(Finished());
    const struct {
        const char* what;
        std::size_t keep;  // bytes of the cut row that were written
        bool passedOver;   // and not whole: the next row goes over it
    } cuts[] = {
        {"within its id's field", 37, true},
        {"within a quoted field", quotedAt + 10, true},
        {"within a field at its end", whole.size() - 6, true},
        {"before its line end", whole.size() - 2, false},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.what);
        WriteBytes(path, head + whole.substr(0, cut.keep));
        ResultEvent next = Finished();
        next.id = NewEventId();
        ASSERT_TRUE(ResultsFile::AppendRow(path, ResultsFile::Row(next), error)) << error;
        EXPECT_EQ(ReadBytes(path), head + (cut.passedOver ? "" : whole) + ResultsFile::Row(next));
        // Handed on again, the cut event arrives whole.
        WriteBytes(path, head + whole.substr(0, cut.keep));
        ASSERT_TRUE(ResultsFile::AppendRowOnce(path, whole, cutEvent.id, error)) << error;
        EXPECT_EQ(ReadBytes(path), head + whole);
    }
    // Not the program's row: a line of someone's own is kept.
    for (const std::string& last : {std::string("note"), whole.substr(1, 60)}) {
        WriteBytes(path, head + last);
        ResultEvent next = Finished();
        next.id = NewEventId();
        ASSERT_TRUE(ResultsFile::AppendRow(path, ResultsFile::Row(next), error)) << error;
        EXPECT_EQ(ReadBytes(path), head + last + "\r\n" + ResultsFile::Row(next));
    }
}

TEST(ResultsFileTest, RefusesWhatIsNoPlainFile) {
    TempFolder folder;
    const std::string target = folder.File("elsewhere.txt");
    WriteBytes(target, "keep");
    std::filesystem::create_symlink(target, folder.File("log.csv"));
    std::filesystem::create_directory(folder.File("dir.csv"));
    for (const std::string& path :
         {folder.File("log.csv"), folder.File("dir.csv"), folder.File("missing/log.csv")}) {
        std::string error;
        EXPECT_FALSE(ResultsFile::AppendRow(path, ResultsFile::Row(Finished()), error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    EXPECT_EQ(ReadBytes(target), "keep");
}

TEST(ResultsFileTest, ManyProcessesAtOnceLoseAndInterleaveNothing) {
    TempFolder folder;
    const std::string path = folder.File("log.csv");
    constexpr int kProcesses = 20;
    constexpr int kRows = 100;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int r = 0; r < kRows; ++r) {
                ResultEvent event = Finished();
                event.id = NewEventId();
                event.name = "ученик " + std::to_string(p) + "-" + std::to_string(r);
                std::string error;
                if (!ResultsFile::AppendRow(path, ResultsFile::Row(event), error)) ++failures;
            }
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    ResultsReader::Report report;
    ASSERT_TRUE(ResultsReader::ReadFile(path, report));
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    ASSERT_EQ(report.events.size(), static_cast<std::size_t>(kProcesses * kRows));
    std::set<std::string> ids;
    std::set<std::string> names;
    for (const ResultEvent& event : report.events) {
        ids.insert(event.id);
        names.insert(event.name);
        EXPECT_EQ(event.questions.size(), 3u);
    }
    EXPECT_EQ(ids.size(), report.events.size());
    EXPECT_EQ(names.size(), report.events.size());
}

TEST(ResultsFileTest, ReaderNamesTheRowsItLeavesOut) {
    const std::string text =
        "событие;id;баллы\n"  // columns moved, some missing
        "завершён;a;5\n"
        "закончен;b;5\n"     // no such event
        "завершён;;5\n"      // no id
        "завершён;c;пять\n"  // no number
        "начат;d;\n";
    ResultsReader::Report report;
    ResultsReader::ReadText(text, "f.csv", report);
    ASSERT_EQ(report.events.size(), 2u);
    EXPECT_EQ(report.events[0].points, 5);
    EXPECT_EQ(report.events[1].kind, ResultEvent::Kind::Started);
    EXPECT_EQ(report.problems,
              (std::vector<std::string>{"f.csv, строка 3: неизвестное событие «закончен»",
                                        "f.csv, строка 4: нет id",
                                        "f.csv, строка 5: число не читается"}));

    ResultsReader::Report noHeader;
    ResultsReader::ReadText("1;2;3\n", "g.csv", noHeader);
    EXPECT_TRUE(noHeader.events.empty());
    EXPECT_EQ(noHeader.problems.size(), 1u);
}

TEST(ResultsFileTest, ReadsTheQuestionsCellAsItIsWritten) {
    const struct {
        std::string cell;
        bool reads;
        std::vector<QuestionOutcome> questions;
    } cases[] = {
        {" 1 : 2 / 3 [ 1,3 ] ;4:-1/0[]; ", true, {{1, 2, 3, "1,3"}, {4, -1, 0, ""}}},
        {":/[]", true, {{0, 0, 0, ""}}},
        {"123456789: -2147483648/2147483647 [2]",
         true,
         {{123456789, -2147483648, 2147483647, "2"}}},
        {"", true, {}},
        // As the program writes it, and the same with spaces where it writes none.
        {"1: 2/3 [1]; 2: 0/1 [=Да]", true, {{1, 2, 3, "1"}, {2, 0, 1, "=Да"}}},
        {"1: -1/2 [ 1,3 ]; 7: 0/0 []", true, {{1, -1, 2, "1,3"}, {7, 0, 0, ""}}},
        {"1:  2/3  [1];2 :2/ 3[2]", true, {{1, 2, 3, "1"}, {2, 2, 3, "2"}}},
        {"12: 10/99 [5]; 100: 7/250 [1]; 09: 0/05 []",
         true,
         {{12, 10, 99, "5"}, {100, 7, 250, "1"}, {9, 0, 5, ""}}},
        {"1: 2/3 [1]; 2: 0/", false, {}},
        {"1: 2/3", false, {}},
        {"1 2/3 [1]", false, {}},
        {"1: 2/3 [1] 4: 1/1 [2]", false, {}},
        {"1: +2/3 [1]", false, {}},
        {"1: 2147483648/3 [1]", false, {}},
        {"1: 2/3 [1", false, {}},
        {"x: 2/3 [1]", false, {}},
    };
    for (const auto& c : cases) {
        std::vector<QuestionOutcome> questions = {{9, 9, 9, "left from a row before"}};
        ASSERT_EQ(ResultsReader::ParseQuestions(c.cell, questions), c.reads) << c.cell;
        if (!c.reads) continue;
        ASSERT_EQ(questions.size(), c.questions.size()) << c.cell;
        for (std::size_t q = 0; q < questions.size(); ++q) {
            EXPECT_EQ(questions[q].number, c.questions[q].number) << c.cell;
            EXPECT_EQ(questions[q].points, c.questions[q].points) << c.cell;
            EXPECT_EQ(questions[q].maxPoints, c.questions[q].maxPoints) << c.cell;
            EXPECT_EQ(questions[q].answers, c.questions[q].answers) << c.cell;
        }
    }
}

// The percentage is worked out from the points where there are points to give it; its cell
// must read all the same. Where there are none, the cell is the percentage.
TEST(ResultsFileTest, ReadsThePercentageCell) {
    const std::string text =
        "id;событие;баллы;максимум;процент\n"
        "a;завершён;3;4;75,0\n"
        "b;завершён;3;4;33\n"
        "c;завершён;0;0;66,7\n"
        "d;завершён;0;0; 12.5% \n"
        "e;завершён;0;0;\n"
        "f;завершён;3;4;1e2\n"
        "g;завершён;3;4;123456789012345678901234567890\n"
        "h;завершён;3;4;семьдесят\n"
        "i;завершён;3;4;7,5,0\n"
        "j;завершён;3;4;-\n";
    ResultsReader::Report report;
    ResultsReader::ReadText(text, "p.csv", report);
    std::vector<std::pair<std::string, double>> percents;
    for (const ResultEvent& event : report.events) percents.emplace_back(event.id, event.percent);
    EXPECT_EQ(percents,
              (std::vector<std::pair<std::string, double>>{
                  {"a", 75}, {"b", 75}, {"c", 66.7}, {"d", 12.5}, {"e", 0}, {"f", 75}, {"g", 75}}));
    EXPECT_EQ(report.problems, (std::vector<std::string>{"p.csv, строка 9: число не читается",
                                                         "p.csv, строка 10: число не читается",
                                                         "p.csv, строка 11: число не читается"}));
}

TEST(ResultsFileTest, AFileLongerThanAPieceReadsAsItsText) {
    // Rows enough for several pieces of the reader; among them rows that do not read, a
    // name over two lines and rows another tool wrote, so that the pieces end in all kinds
    // of places.
    constexpr int kRows = 12000;
    std::string text = "\xEF\xBB\xBF" + ResultsFile::HeaderRow();
    for (int row = 0; row < kRows; ++row) {
        ResultEvent event = Finished();
        event.id = "id-" + std::to_string(row);
        event.name = row % 7 == 0 ? "Иванов\r\nПётр " + std::to_string(row) : "Пётр";
        if (row % 1000 == 999) {
            text += event.id + ";;завершено\r\n";
        } else if (row % 500 == 3) {
            text += "\"" + event.id + "\";\"\";\"начат\"\n";
        } else {
            text += ResultsFile::Row(event);
        }
    }
    TempFolder folder;
    const std::string path = folder.Write("log.csv", text);
    ResultsReader::Report fromFile;
    ASSERT_TRUE(ResultsReader::ReadFile(path, fromFile));
    ResultsReader::Report fromText;
    ResultsReader::ReadText(text, path, fromText);

    ASSERT_GT(text.size(), 2u << 20);
    EXPECT_EQ(fromFile.problems.size(), static_cast<std::size_t>(kRows / 1000));
    EXPECT_EQ(fromFile.problems, fromText.problems);
    ASSERT_EQ(fromFile.events.size(), fromText.events.size());
    ASSERT_EQ(fromFile.events.size(), static_cast<std::size_t>(kRows - kRows / 1000));
    for (std::size_t e = 0; e < fromFile.events.size(); ++e) {
        EXPECT_EQ(fromFile.events[e].id, fromText.events[e].id);
        EXPECT_EQ(fromFile.events[e].name, fromText.events[e].name);
        EXPECT_EQ(fromFile.events[e].questions.size(), fromText.events[e].questions.size());
    }
}

}  // namespace
}  // namespace ardo

namespace ardo {
namespace {

// A row that cannot be written says why in plain words, the file named.
TEST(ResultsFileRefusalTest, NamesTheCause) {
    testing::TempFolder folder;
    const std::string fifo = folder.File("fifo.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const struct {
        std::string path;
        const char* cause;
    } cases[] = {
        {folder.File("missing/log.csv"), "нет такой папки"},
        {fifo, "не обычный файл"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ResultsFile::AppendRow(c.path, "row\r\n", error));
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace ardo
