#include "results/ResultRowStore.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

namespace ardo {

namespace {

// Rows are packed in blocks of this size; a longer row has a block of its own.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// The own texts of a row, in the order they are packed; the questions follow them.
enum OwnText { kId, kTime, kName, kAttempt, kReplaces, kSealed, kOwnTextCount };

// Lengths and numbers are packed seven bits a byte, the high bit saying that more follow;
// a signed number is first folded so that small negative ones stay short.
std::size_t PackedSize(std::uint64_t value) {
    std::size_t size = 1;
    for (; value >= 0x80; value >>= 7) ++size;
    return size;
}

std::uint64_t Folded(int value) {
    const auto wide = static_cast<std::int64_t>(value);
    return (static_cast<std::uint64_t>(wide) << 1) ^ static_cast<std::uint64_t>(wide >> 63);
}

int Unfolded(std::uint64_t value) {
    return static_cast<int>(static_cast<std::int64_t>(value >> 1) ^
                            -static_cast<std::int64_t>(value & 1));
}

char* Pack(char* p, std::uint64_t value) {
    for (; value >= 0x80; value >>= 7) *p++ = static_cast<char>((value & 0x7F) | 0x80);
    *p++ = static_cast<char>(value);
    return p;
}

std::uint64_t Unpack(const char*& p) {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return value;
    }
}

char* PackText(char* p, std::string_view text) {
    p = Pack(p, text.size());
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

std::size_t PackedTextSize(std::string_view text) {
    return PackedSize(text.size()) + text.size();
}

// A row's questions as they are packed: their count, then each question's number,
// points, most points and answers.
std::size_t PackedQuestionsSize(const std::vector<QuestionOutcome>& questions) {
    std::size_t size = PackedSize(questions.size());
    for (const QuestionOutcome& question : questions) {
        size += PackedSize(Folded(question.number)) + PackedSize(Folded(question.points)) +
                PackedSize(Folded(question.maxPoints)) + PackedTextSize(question.answers);
    }
    return size;
}

char* PackQuestions(char* p, const std::vector<QuestionOutcome>& questions) {
    p = Pack(p, questions.size());
    for (const QuestionOutcome& question : questions) {
        p = Pack(p, Folded(question.number));
        p = Pack(p, Folded(question.points));
        p = Pack(p, Folded(question.maxPoints));
        p = PackText(p, question.answers);
    }
    return p;
}

void UnpackQuestions(const char* p, std::vector<QuestionOutcome>& questions) {
    const std::size_t count = Unpack(p);
    questions.resize(count);
    for (QuestionOutcome& question : questions) {
        question.number = Unfolded(Unpack(p));
        question.points = Unfolded(Unpack(p));
        question.maxPoints = Unfolded(Unpack(p));
        const std::size_t length = Unpack(p);
        question.answers.assign(p, length);
        p += length;
    }
}

}  // namespace

ResultRowStore::ResultRowStore() = default;
ResultRowStore::~ResultRowStore() = default;
ResultRowStore::ResultRowStore(ResultRowStore&&) noexcept = default;
ResultRowStore& ResultRowStore::operator=(ResultRowStore&&) noexcept = default;

std::uint32_t ResultRowStore::Shared(std::string_view text, std::uint32_t& last) {
    if (last < m_shared.size() && m_shared[last] == text) return last;
    const auto found = m_sharedAt.find(text);
    if (found != m_sharedAt.end()) {
        last = found->second;
        return last;
    }
    last = static_cast<std::uint32_t>(m_shared.size());
    m_sharedAt.emplace(m_shared.emplace_back(text), last);
    return last;
}

char* ResultRowStore::Room(std::size_t bytes, Record& record) {
    if (m_blocks.empty() || m_blockSize - m_blockUsed < bytes) {
        m_blockSize = std::max(kBlockSize, bytes);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_blockSize));
        m_blockUsed = 0;
    }
    record.block = static_cast<std::uint32_t>(m_blocks.size() - 1);
    record.offset = static_cast<std::uint32_t>(m_blockUsed);
    m_blockUsed += bytes;
    return m_blocks.back().get() + record.offset;
}

void ResultRowStore::AddRecord(const ResultsReader::Row& row,
                               const std::vector<QuestionOutcome>& questions) {
    Record record;
    record.testTitle = Shared(row.testTitle, m_lastTitle);
    record.testFile = Shared(row.testFile, m_lastFile);
    record.computer = Shared(row.computer, m_lastComputer);
    record.mark = Shared(row.mark, m_lastMark);
    record.points = row.points;
    record.maxPoints = row.maxPoints;
    record.awayCount = row.awayCount;
    record.awaySeconds = row.awaySeconds;
    record.markPlace = row.markPlace;
    record.kind = static_cast<std::uint8_t>(row.kind);
    record.testEncoded = row.testEncoded;
    record.percent = row.percent;
    const std::string_view own[kOwnTextCount] = {
        row.id, row.time, row.name, row.attemptId, row.replacesId, row.sealedQuestions};
    std::size_t bytes = PackedQuestionsSize(questions);
    for (const std::string_view text : own) bytes += PackedTextSize(text);
    char* p = Room(bytes, record);
    for (const std::string_view text : own) p = PackText(p, text);
    PackQuestions(p, questions);
    m_records.push_back(record);
}

void ResultRowStore::Add(const ResultsReader::Row& row) {
    AddRecord(row, row.questions);
}

void ResultRowStore::Add(const ResultEvent& event) {
    ResultsReader::Row row;
    row.id = event.id;
    row.time = event.time;
    row.kind = event.kind;
    row.testTitle = event.testTitle;
    row.testFile = event.testFile;
    row.name = event.name;
    row.computer = event.computer;
    row.points = event.points;
    row.maxPoints = event.maxPoints;
    row.percent = event.percent;
    row.mark = event.mark;
    row.testEncoded = event.testEncoded;
    row.sealedQuestions = event.sealedQuestions;
    row.awayCount = event.awayCount;
    row.awaySeconds = event.awaySeconds;
    row.attemptId = event.attemptId;
    row.replacesId = event.replacesId;
    row.markPlace = event.markPlace;
    AddRecord(row, event.questions);
}

const char* ResultRowStore::OwnBytes(std::size_t at) const {
    const Record& record = m_records[at];
    return m_blocks[record.block].get() + record.offset;
}

std::string_view ResultRowStore::OwnText(const char*& p) {
    const std::size_t length = Unpack(p);
    const std::string_view text(p, length);
    p += length;
    return text;
}

std::string_view ResultRowStore::OwnTextAt(std::size_t at, int nth) const {
    const char* p = OwnBytes(at);
    for (int skipped = 0; skipped < nth; ++skipped) OwnText(p);
    return OwnText(p);
}

void ResultRowStore::ReadRow(std::size_t at, ResultsReader::Row& row, bool withQuestions) const {
    const Record& record = m_records[at];
    const char* p = OwnBytes(at);
    row.id = OwnText(p);
    row.time = OwnText(p);
    row.name = OwnText(p);
    row.attemptId = OwnText(p);
    row.replacesId = OwnText(p);
    row.sealedQuestions = OwnText(p);
    if (withQuestions) {
        UnpackQuestions(p, row.questions);
    } else {
        row.questions.clear();
    }
    row.kind = static_cast<ResultEvent::Kind>(record.kind);
    row.testTitle = m_shared[record.testTitle];
    row.testFile = m_shared[record.testFile];
    row.computer = m_shared[record.computer];
    row.mark = m_shared[record.mark];
    row.points = record.points;
    row.maxPoints = record.maxPoints;
    row.percent = record.percent;
    row.testEncoded = record.testEncoded;
    row.awayCount = record.awayCount;
    row.awaySeconds = record.awaySeconds;
    row.markPlace = record.markPlace;
}

ResultEvent ResultRowStore::EventAt(std::size_t at) const {
    ResultsReader::Row row;
    ReadRow(at, row);
    ResultEvent event = ResultsReader::EventOf(row);
    return event;
}

std::vector<ResultEvent> ResultRowStore::Events() const {
    std::vector<ResultEvent> events;
    events.reserve(size());
    ResultsReader::Row row;
    for (std::size_t at = 0; at < size(); ++at) {
        ReadRow(at, row);
        events.push_back(ResultsReader::EventOf(row));
    }
    return events;
}

ResultEvent::Kind ResultRowStore::KindAt(std::size_t at) const {
    return static_cast<ResultEvent::Kind>(m_records[at].kind);
}

std::string_view ResultRowStore::IdAt(std::size_t at) const {
    return OwnTextAt(at, kId);
}

std::string_view ResultRowStore::TimeAt(std::size_t at) const {
    return OwnTextAt(at, kTime);
}

std::string_view ResultRowStore::NameAt(std::size_t at) const {
    return OwnTextAt(at, kName);
}

std::string_view ResultRowStore::AttemptIdAt(std::size_t at) const {
    return OwnTextAt(at, kAttempt);
}

std::string_view ResultRowStore::TestTitleAt(std::size_t at) const {
    return m_shared[m_records[at].testTitle];
}

std::string_view ResultRowStore::TestFileAt(std::size_t at) const {
    return m_shared[m_records[at].testFile];
}

std::string_view ResultRowStore::ComputerAt(std::size_t at) const {
    return m_shared[m_records[at].computer];
}

std::string_view ResultRowStore::MarkAt(std::size_t at) const {
    return m_shared[m_records[at].mark];
}

std::uint64_t ResultRowStore::TestPairAt(std::size_t at) const {
    const Record& record = m_records[at];
    return (static_cast<std::uint64_t>(record.testTitle) << 32) | record.testFile;
}

void ResultRowStore::KeepEachOnce() {
    const std::size_t count = size();
    // The rows by the hashes of their ids, a hash's rows in the order they were kept: a
    // row whose id an earlier row of its hash has is a later copy. A few bytes a row, where
    // a set of the ids would take many.
    std::vector<std::pair<std::size_t, std::uint32_t>> byHash(count);
    const std::hash<std::string_view> hash;
    for (std::size_t at = 0; at < count; ++at) {
        byHash[at] = {hash(IdAt(at)), static_cast<std::uint32_t>(at)};
    }
    std::sort(byHash.begin(), byHash.end());
    std::vector<bool> keep(count, true);
    std::vector<std::uint32_t> firsts;  // the different ids of one hash, by their first row
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start + 1;
        while (end < count && byHash[end].first == byHash[start].first) ++end;
        firsts.assign(1, byHash[start].second);
        for (std::size_t i = start + 1; i < end; ++i) {
            const std::uint32_t row = byHash[i].second;
            const bool copy = std::any_of(firsts.begin(), firsts.end(), [&](std::uint32_t first) {
                return IdAt(first) == IdAt(row);
            });
            if (copy) {
                keep[row] = false;
            } else {
                firsts.push_back(row);
            }
        }
        start = end;
    }
    byHash = {};
    std::vector<std::uint32_t> order;
    order.reserve(count);
    for (std::size_t at = 0; at < count; ++at) {
        if (keep[at]) order.push_back(static_cast<std::uint32_t>(at));
    }
    const auto earlier = [this](std::uint32_t a, std::uint32_t b) { return TimeAt(a) < TimeAt(b); };
    const bool sorted = std::is_sorted(order.begin(), order.end(), earlier);
    if (sorted && order.size() == count) {
        m_records.shrink_to_fit();  // the room made ahead as the rows came is let go
        return;
    }
    if (!sorted) std::stable_sort(order.begin(), order.end(), earlier);
    std::vector<Record> records;
    records.reserve(order.size());
    for (const std::uint32_t at : order) records.push_back(m_records[at]);
    m_records = std::move(records);
}

}  // namespace ardo
