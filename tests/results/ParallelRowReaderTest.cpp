#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/ParallelRowReader.h"
#include "results/ResultRowStore.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "tests/support/ResultSamples.h"
#include "tests/support/TempFolder.h"

namespace ardo {
namespace {

using test::FinishedEvent;
using test::Uuid;

struct Reading {
    bool read = false;
    std::vector<std::string> rows;  // each row as the results file writes it
    std::vector<double> percents;   // which the file writes to one decimal
    std::vector<std::string> problems;
};

Reading Of(bool read, const ResultRowStore& store, std::vector<std::string> problems) {
    Reading reading;
    reading.read = read;
    for (const ResultEvent& event : store.Events()) {
        reading.rows.push_back(ResultsFile::Row(event));
        reading.percents.push_back(event.percent);
    }
    reading.problems = std::move(problems);
    return reading;
}

// The file read whole, row by row, after the rows the store holds.
Reading ReadWhole(const std::string& path, ResultRowStore store = {}) {
    std::vector<std::string> problems;
    const bool read = ResultsReader::ReadFileRows(
        path, problems, [&store](const ResultsReader::Row& row) { store.Add(row); });
    return Of(read, store, std::move(problems));
}

Reading ReadInParts(const std::string& path, std::uint64_t partSize, unsigned threads,
                    ResultRowStore store = {}) {
    std::vector<std::string> problems;
    const bool read = ParallelRowReader(partSize, threads).Read(path, problems, store);
    return Of(read, store, std::move(problems));
}

void ExpectSameReading(const Reading& got, const Reading& expected) {
    EXPECT_EQ(got.read, expected.read);
    ASSERT_EQ(got.rows.size(), expected.rows.size());
    for (std::size_t i = 0; i < got.rows.size(); ++i) {
        ASSERT_EQ(got.rows[i], expected.rows[i]) << "row " << i;
        ASSERT_EQ(got.percents[i], expected.percents[i]) << "row " << i;
    }
    EXPECT_EQ(got.problems, expected.problems);
}

ResultEvent Numbered(unsigned number) {
    ResultEvent event = FinishedEvent(Uuid(7, number));
    event.name = "Ученик " + std::to_string(number);
    event.computer = "class-" + std::to_string(number % 5);
    event.testTitle = "Тест " + std::to_string(number % 3);
    event.points = static_cast<int>(number % 11);
    event.markPlace = static_cast<int>(number % 4);
    return event;
}

std::string Rows(unsigned count, const std::string& lineEnd = "\r\n") {
    std::string text;
    for (unsigned i = 0; i < count; ++i) {
        std::string row = ResultsFile::Row(Numbered(i));
        if (lineEnd != "\r\n") row.replace(row.size() - 2, 2, lineEnd);
        text += row;
    }
    return text;
}

// Files unlike each other where a part may begin: each read in parts, however small, on
// any number of threads, gives what the file read whole gives, rows, order and problems
// with their lines.
TEST(ParallelRowReaderTest, ReadsWhatTheWholeFileReadGives) {
    const std::string header = "\xEF\xBB\xBF" + ResultsFile::HeaderRow();
    // Names that hold line ends and quotes make quoted fields that span lines, so that a
    // part's start falls inside one.
    std::string spanning;
    for (unsigned i = 0; i < 60; ++i) {
        ResultEvent event = Numbered(i);
        if (i % 2 == 0) event.name = "Иванова\n\nАнна \"А\"\r\n" + std::string(i % 7, '\n');
        spanning += ResultsFile::Row(event);
    }
    // Rows that do not read among those that do.
    std::string unread;
    for (unsigned i = 0; i < 80; ++i) {
        std::string row = ResultsFile::Row(Numbered(i));
        if (i % 9 == 4) row.replace(row.find(";завершён;"), 10, ";сдан;");
        if (i % 13 == 6) row.replace(0, 36, "");
        unread += row;
    }
    // A row beginning with a byte order mark, as a file joined to another has.
    const std::string joined = Rows(30) + header + "\xEF\xBB\xBF" + Rows(30);
    const std::vector<std::pair<const char*, std::string>> files = {
        {"plain rows", header + Rows(200)},
        {"line feeds alone", ResultsFile::HeaderRow() + Rows(200, "\n")},
        {"carriage returns alone", ResultsFile::HeaderRow() + Rows(50, "\r")},
        {"blank lines", header + "\r\n" + Rows(40, "\r\n\r\n\n") + "\n\n"},
        {"fields that span lines", header + spanning},
        {"rows that do not read", header + unread},
        {"a byte order mark in a row", header + joined},
        {"no last line end", header + Rows(100).substr(0, Rows(100).size() - 2)},
        {"a header alone", header + std::string(1000, '\n')},
        {"no header", "фамилия;оценка\r\n" + std::string(1000, 'x') + "\r\n"},
    };
    testing::TempFolder folder;
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const std::string path = folder.Write("results.csv", text);
        const Reading whole = ReadWhole(path);
        for (const std::uint64_t partSize :
             {std::uint64_t{40}, std::uint64_t{333}, std::uint64_t{4096}}) {
            for (const unsigned threads : {2U, 3U, 8U}) {
                SCOPED_TRACE(std::to_string(partSize) + " bytes a part, threads " +
                             std::to_string(threads));
                ExpectSameReading(ReadInParts(path, partSize, threads), whole);
            }
        }
    }
}

// The rows a store holds already stay first, and the texts the file's rows share with them
// are still told apart by test.
TEST(ParallelRowReaderTest, PutsTheRowsAfterThoseTheStoreHolds) {
    testing::TempFolder folder;
    const std::string path = folder.Write("results.csv", ResultsFile::HeaderRow() + Rows(300));
    const auto held = [] {
        ResultRowStore store;
        ResultEvent other = Numbered(1000);
        other.testTitle = "Тест 2";  // a title the file shares, first here
        store.Add(other);
        other.testTitle = "Ещё один тест";
        store.Add(other);
        return store;
    };
    const Reading whole = ReadWhole(path, held());
    ExpectSameReading(ReadInParts(path, 500, 4, held()), whole);

    ResultRowStore store = held();
    std::vector<std::string> problems;
    ASSERT_TRUE(ParallelRowReader(500, 4).Read(path, problems, store));
    ASSERT_EQ(store.size(), 302u);
    EXPECT_EQ(store.TestPairAt(0), store.TestPairAt(2 + 2));  // "Тест 2" of row 2
    EXPECT_NE(store.TestPairAt(0), store.TestPairAt(1));
    EXPECT_NE(store.TestPairAt(2), store.TestPairAt(3));
}

TEST(ParallelRowReaderTest, SaysWhyAFileDoesNotRead) {
    testing::TempFolder folder;
    for (const std::string& path : {folder.File("missing.csv"), folder.Path()}) {
        SCOPED_TRACE(path);
        const Reading whole = ReadWhole(path);
        EXPECT_FALSE(whole.read);
        ASSERT_FALSE(whole.problems.empty());
        ExpectSameReading(ReadInParts(path, 40, 4), whole);
    }
}

}  // namespace
}  // namespace ardo
