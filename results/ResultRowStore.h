#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "results/ResultEvent.h"
#include "results/ResultsReader.h"

namespace ardo {

// Many results held compactly, as a window that shows a school's results keeps them: each
// row's own texts (its id, time, name, attempt, replaced id, protected cell) and its
// questions packed one after another in large blocks, the texts that many rows share (the
// test's title and file, the computer, the mark) kept once, and the figures in a small
// record per row. A row is handed out as ResultsReader reads it, its texts pointing into
// the store; an event is made only where one is asked for. 100,000 results of ten
// questions take about a sixth of what they take as events.
class ResultRowStore {
public:
    ResultRowStore();
    ~ResultRowStore();
    ResultRowStore(ResultRowStore&&) noexcept;
    ResultRowStore& operator=(ResultRowStore&&) noexcept;
    // Rows refer into the store's blocks by place, so a copy is made row by row (Add).
    ResultRowStore(const ResultRowStore&) = delete;
    ResultRowStore& operator=(const ResultRowStore&) = delete;

    // Keeps a copy of the row, or of the event, after the rows kept before.
    void Add(const ResultsReader::Row& row);
    void Add(const ResultEvent& event);

    // Takes the rows of another store after the rows kept before, their texts where they
    // are: what parts of a file read on their own give is put together this way.
    void Append(ResultRowStore&& other);

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    // The row at the place as ResultsReader hands it, its texts good while the store is;
    // its questions only when asked for (they take the longest to unpack). row's own
    // questions are written over, so a pass over every row allocates next to nothing.
    void ReadRow(std::size_t at, ResultsReader::Row& row, bool withQuestions = true) const;
    // The row's questions alone, their answers pointing into the store.
    void ReadQuestions(std::size_t at, std::vector<QuestionView>& questions) const;
    // Starts bringing the row's bytes into the processor's cache: a pass over rows far
    // apart in the store (one test's among many) asks for those a few rows ahead, and does
    // not wait for each in turn.
    void Prefetch(std::size_t at) const;
    // The row as an event of its own.
    ResultEvent EventAt(std::size_t at) const;
    ResultEvent front() const { return EventAt(0); }
    // Every row as an event, for the few uses that need them all at once.
    std::vector<ResultEvent> Events() const;

    // One field of a row, read without unpacking the rest.
    ResultEvent::Kind KindAt(std::size_t at) const;
    std::string_view IdAt(std::size_t at) const;
    std::string_view TimeAt(std::size_t at) const;
    std::string_view NameAt(std::size_t at) const;
    std::string_view AttemptIdAt(std::size_t at) const;
    std::string_view TestTitleAt(std::size_t at) const;
    std::string_view TestFileAt(std::size_t at) const;
    std::string_view ComputerAt(std::size_t at) const;
    std::string_view MarkAt(std::size_t at) const;
    int PointsAt(std::size_t at) const { return RecordAt(at).points; }
    int MaxPointsAt(std::size_t at) const { return RecordAt(at).maxPoints; }
    double PercentAt(std::size_t at) const { return RecordAt(at).percent; }
    int AwayCountAt(std::size_t at) const;
    int AwaySecondsAt(std::size_t at) const;
    bool TestEncodedAt(std::size_t at) const { return RecordAt(at).testEncoded != 0; }
    // The same number for rows of the same test title and test file, and a different one
    // for any other pair.
    std::uint64_t TestPairAt(std::size_t at) const;

    // Keeps each row once by its id, the first one kept, and puts the rows in the order of
    // their times' texts (the times of one school share an offset, so the text orders
    // them), rows of the same time in the order they were kept.
    void KeepEachOnce();

private:
    // The figures of a row the table sorts and counts by, and where its own texts are; the
    // figures rarely asked for (the time away, the mark's place) are packed with its texts.
    // Forty bytes, with nothing set beforehand, so that room for many is made untouched.
    struct Record {
        std::uint32_t block : 24;  // the block its own bytes are in
        std::uint32_t kind : 7;    // a ResultEvent::Kind
        std::uint32_t testEncoded : 1;
        std::uint32_t offset;  // where in the block they begin
        // The shared texts, by their place in m_shared.
        std::uint32_t testTitle, testFile, computer, mark;
        std::int32_t points, maxPoints;
        double percent;
    };
    // Records are kept in chunks of this many: a store that grows is never copied whole,
    // and takes no more than a chunk beyond its rows.
    static constexpr std::size_t kChunkRecords = 4096;
    const Record& RecordAt(std::size_t at) const {
        return m_chunks[at / kChunkRecords][at % kChunkRecords];
    }
    Record& NewRecord();
    // The shared texts of one field seen lately, by a quick hash of their ends: a field
    // takes few values, and the index need not be asked for most rows.
    struct Recent {
        static constexpr std::size_t kSlots = 64;
        std::uint32_t places[kSlots];
        Recent();
    };
    // The place of a shared text in m_shared, kept there the first time it is seen.
    std::uint32_t Shared(std::string_view text, Recent& recent);
    std::uint32_t SharedPlace(std::string_view text);
    // Room for a row's own bytes, in the last block or a new one.
    char* Room(std::size_t bytes, Record& record);
    const char* OwnBytes(std::size_t at) const;
    // The nth of a row's own texts (in the order Add writes them) and where it ends.
    static std::string_view OwnText(const char*& p);
    std::string_view OwnTextAt(std::size_t at, int nth) const;
    void AddRecord(const ResultsReader::Row& row, const std::vector<QuestionOutcome>& questions);
    // Where a row's packed figures are, after its own texts.
    const char* FiguresOf(std::size_t at) const;

    std::vector<std::unique_ptr<Record[]>> m_chunks;
    std::size_t m_count = 0;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_blockUsed = 0;  // bytes taken in the last block
    std::size_t m_blockSize = 0;  // the last block's size
    // Shared texts, each once: a deque, so that the views of the index stay where they
    // point as it grows.
    std::deque<std::string> m_shared;
    std::unordered_map<std::string_view, std::uint32_t> m_sharedAt;
    Recent m_titles, m_files, m_computers, m_marks;
};

}  // namespace ardo
