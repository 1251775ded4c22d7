#include "results/ResultRowStore.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

namespace ardo {

namespace {

// Rows are packed in blocks of this size; a longer row has a block of its own.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// The own texts of a row, in the order they are packed; its packed figures follow them, and
// then its questions.
enum OwnText { kId, kTime, kName, kAttempt, kReplaces, kSealed, kOwnTextCount };
enum PackedFigure { kAwayCount, kAwaySeconds, kMarkPlace, kPackedFigureCount };

// Lengths and numbers are packed seven bits a byte, the high bit saying that more follow;
// a signed number is first folded so that small negative ones stay short. A number takes
// at most this many bytes.
constexpr std::size_t kMostPackedSize = 10;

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

// Copies a few bytes without a call: most texts of a row are short (an answer is a byte
// or two), and a copy of a size not known beforehand is otherwise a call each.
void CopyBytes(char* to, const char* from, std::size_t size) {
    if (size > 16) {
        std::memcpy(to, from, size);
    } else if (size >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size > 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

char* PackText(char* p, std::string_view text) {
    p = Pack(p, text.size());
    CopyBytes(p, text.data(), text.size());
    return p + text.size();
}

// Points and most points that both fold below this are packed in one byte together: most
// questions are worth a few points.
constexpr std::uint64_t kSmallPoints = 16;

// A row's questions as they are packed: their count, then each question's number (with a
// bit saying whether its points are packed together), points, most points and answers.
char* PackQuestions(char* p, const std::vector<QuestionOutcome>& questions) {
    p = Pack(p, questions.size());
    for (const QuestionOutcome& question : questions) {
        const std::uint64_t points = Folded(question.points);
        const std::uint64_t most = Folded(question.maxPoints);
        const bool small = points < kSmallPoints && most < kSmallPoints;
        p = Pack(p, (Folded(question.number) << 1) | (small ? 1 : 0));
        if (small) {
            *p++ = static_cast<char>(points | (most << 4));
        } else {
            p = Pack(p, points);
            p = Pack(p, most);
        }
        p = PackText(p, question.answers);
    }
    return p;
}

template <typename Question>
void UnpackQuestions(const char* p, std::vector<Question>& questions) {
    const std::size_t count = Unpack(p);
    questions.resize(count);
    for (Question& question : questions) {
        const std::uint64_t number = Unpack(p);
        question.number = Unfolded(number >> 1);
        if ((number & 1) != 0) {
            const auto both = static_cast<unsigned char>(*p++);
            question.points = Unfolded(both & 0x0F);
            question.maxPoints = Unfolded(both >> 4);
        } else {
            question.points = Unfolded(Unpack(p));
            question.maxPoints = Unfolded(Unpack(p));
        }
        const std::size_t length = Unpack(p);
        question.answers = std::string_view(p, length);
        p += length;
    }
}

constexpr std::uint32_t kNoPlace = 0xFFFFFFFF;

// A hash of a text's length and its first and last eight bytes, where texts of one field
// differ (a test's number, a computer's): a few instructions, where a hash of every byte
// and a look in the index take many.
std::size_t QuickHash(std::string_view text) {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    const std::size_t part = std::min<std::size_t>(text.size(), 8);
    if (part > 0) {
        std::memcpy(&first, text.data(), part);
        std::memcpy(&last, text.data() + text.size() - part, part);
    }
    std::uint64_t mixed = (first * 0x9E3779B97F4A7C15ULL) ^ (last + text.size());
    mixed ^= mixed >> 29;
    mixed *= 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(mixed ^ (mixed >> 32));
}

}  // namespace

ResultRowStore::ResultRowStore() = default;
ResultRowStore::~ResultRowStore() = default;
ResultRowStore::ResultRowStore(ResultRowStore&&) noexcept = default;
ResultRowStore& ResultRowStore::operator=(ResultRowStore&&) noexcept = default;

ResultRowStore::Recent::Recent() {
    std::fill(std::begin(places), std::end(places), kNoPlace);
}

std::uint32_t ResultRowStore::Shared(std::string_view text, Recent& recent) {
    std::uint32_t& slot = recent.places[QuickHash(text) % Recent::kSlots];
    if (slot != kNoPlace && m_shared[slot] == text) return slot;
    slot = SharedPlace(text);
    return slot;
}

std::uint32_t ResultRowStore::SharedPlace(std::string_view text) {
    if (const auto found = m_sharedAt.find(text); found != m_sharedAt.end()) return found->second;
    const auto place = static_cast<std::uint32_t>(m_shared.size());
    m_sharedAt.emplace(m_shared.emplace_back(text), place);
    return place;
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

ResultRowStore::Record& ResultRowStore::NewRecord() {
    if (m_count % kChunkRecords == 0) {
        m_chunks.push_back(std::make_unique_for_overwrite<Record[]>(kChunkRecords));
    }
    return m_chunks.back()[m_count++ % kChunkRecords];
}

void ResultRowStore::AddRecord(const ResultsReader::Row& row,
                               const std::vector<QuestionOutcome>& questions) {
    Record& record = NewRecord();
    record.testTitle = Shared(row.testTitle, m_titles);
    record.testFile = Shared(row.testFile, m_files);
    record.computer = Shared(row.computer, m_computers);
    record.mark = Shared(row.mark, m_marks);
    record.points = row.points;
    record.maxPoints = row.maxPoints;
    record.kind = static_cast<std::uint32_t>(row.kind);
    record.testEncoded = row.testEncoded ? 1 : 0;
    record.percent = row.percent;
    const std::string_view own[kOwnTextCount] = {
        row.id, row.time, row.name, row.attemptId, row.replacesId, row.sealedQuestions};
    // Room for the most the row can take, what it did not take given back after.
    std::size_t most = (std::size_t{kOwnTextCount} + kPackedFigureCount + 1) * kMostPackedSize +
                       questions.size() * 4 * kMostPackedSize;
    for (const std::string_view text : own) most += text.size();
    for (const QuestionOutcome& question : questions) most += question.answers.size();
    char* const start = Room(most, record);
    char* p = start;
    for (const std::string_view text : own) p = PackText(p, text);
    p = Pack(p, Folded(row.awayCount));
    p = Pack(p, Folded(row.awaySeconds));
    p = Pack(p, Folded(row.markPlace));
    p = PackQuestions(p, questions);
    m_blockUsed -= most - static_cast<std::size_t>(p - start);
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

void ResultRowStore::Append(ResultRowStore&& other) {
    if (empty() && m_blocks.empty()) {
        *this = std::move(other);
        return;
    }
    std::vector<std::uint32_t> shared(other.m_shared.size());
    for (std::size_t place = 0; place < shared.size(); ++place) {
        shared[place] = SharedPlace(other.m_shared[place]);
    }
    const auto blocks = static_cast<std::uint32_t>(m_blocks.size());
    for (std::size_t at = 0; at < other.size(); ++at) {
        Record& record = NewRecord();
        record = other.RecordAt(at);
        record.block += blocks;
        record.testTitle = shared[record.testTitle];
        record.testFile = shared[record.testFile];
        record.computer = shared[record.computer];
        record.mark = shared[record.mark];
        // Each chunk taken goes at once, so that the rows are not held twice.
        if ((at + 1) % kChunkRecords == 0) other.m_chunks[at / kChunkRecords].reset();
    }
    for (std::unique_ptr<char[]>& block : other.m_blocks) m_blocks.push_back(std::move(block));
    if (!other.m_blocks.empty()) {
        m_blockUsed = other.m_blockUsed;
        m_blockSize = other.m_blockSize;
    }
    other = ResultRowStore();
}

const char* ResultRowStore::OwnBytes(std::size_t at) const {
    const Record& record = RecordAt(at);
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

const char* ResultRowStore::FiguresOf(std::size_t at) const {
    const char* p = OwnBytes(at);
    for (int skipped = 0; skipped < kOwnTextCount; ++skipped) OwnText(p);
    return p;
}

int ResultRowStore::AwayCountAt(std::size_t at) const {
    const char* p = FiguresOf(at);
    return Unfolded(Unpack(p));
}

int ResultRowStore::AwaySecondsAt(std::size_t at) const {
    const char* p = FiguresOf(at);
    Unpack(p);
    return Unfolded(Unpack(p));
}

void ResultRowStore::ReadRow(std::size_t at, ResultsReader::Row& row, bool withQuestions) const {
    const Record& record = RecordAt(at);
    const char* p = OwnBytes(at);
    row.id = OwnText(p);
    row.time = OwnText(p);
    row.name = OwnText(p);
    row.attemptId = OwnText(p);
    row.replacesId = OwnText(p);
    row.sealedQuestions = OwnText(p);
    row.awayCount = Unfolded(Unpack(p));
    row.awaySeconds = Unfolded(Unpack(p));
    row.markPlace = Unfolded(Unpack(p));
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
    row.testEncoded = record.testEncoded != 0;
}

void ResultRowStore::ReadQuestions(std::size_t at, std::vector<QuestionView>& questions) const {
    const char* p = FiguresOf(at);
    for (int skipped = 0; skipped < kPackedFigureCount; ++skipped) Unpack(p);
    UnpackQuestions(p, questions);
}

void ResultRowStore::Prefetch(std::size_t at) const {
    // A row of ten questions takes two or three cache lines.
    constexpr std::size_t kLine = 64;
    const char* const bytes = OwnBytes(at);
    for (std::size_t line = 0; line < 3; ++line) __builtin_prefetch(bytes + line * kLine);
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
    return static_cast<ResultEvent::Kind>(RecordAt(at).kind);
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
    return m_shared[RecordAt(at).testTitle];
}

std::string_view ResultRowStore::TestFileAt(std::size_t at) const {
    return m_shared[RecordAt(at).testFile];
}

std::string_view ResultRowStore::ComputerAt(std::size_t at) const {
    return m_shared[RecordAt(at).computer];
}

std::string_view ResultRowStore::MarkAt(std::size_t at) const {
    return m_shared[RecordAt(at).mark];
}

std::uint64_t ResultRowStore::TestPairAt(std::size_t at) const {
    const Record& record = RecordAt(at);
    return (static_cast<std::uint64_t>(record.testTitle) << 32) | record.testFile;
}

void ResultRowStore::KeepEachOnce() {
    const std::size_t count = size();
    // An open table of the rows kept, by their ids' hashes, at most half full: a row whose
    // id is at a place the probe passes is a later copy. Each place holds the row and the
    // high half of its id's hash, so that the ids of rows are compared only where their
    // hashes are the same: eight bytes a place, where a set of the ids would take many a row.
    std::size_t places = 16;
    while (places < 2 * count) places *= 2;
    constexpr std::uint64_t kFree = ~std::uint64_t{0};
    std::vector<std::uint64_t> table(places, kFree);
    std::vector<bool> keep(count, true);
    const std::hash<std::string_view> hash;
    for (std::size_t at = 0; at < count; ++at) {
        const std::string_view id = IdAt(at);
        const std::uint64_t hashed = hash(id);
        const std::uint64_t tag = hashed & 0xFFFFFFFF00000000ULL;
        for (std::size_t place = hashed & (places - 1);; place = (place + 1) & (places - 1)) {
            const std::uint64_t held = table[place];
            if (held == kFree) {
                table[place] = tag | at;
                break;
            }
            if ((held & 0xFFFFFFFF00000000ULL) == tag && IdAt(held & 0xFFFFFFFF) == id) {
                keep[at] = false;
                break;
            }
        }
    }
    table = {};
    std::vector<std::uint32_t> order;
    order.reserve(count);
    for (std::size_t at = 0; at < count; ++at) {
        if (keep[at]) order.push_back(static_cast<std::uint32_t>(at));
    }
    const auto earlier = [this](std::uint32_t a, std::uint32_t b) { return TimeAt(a) < TimeAt(b); };
    const bool sorted = std::is_sorted(order.begin(), order.end(), earlier);
    if (sorted && order.size() == count) return;
    if (!sorted) std::stable_sort(order.begin(), order.end(), earlier);
    ResultRowStore kept;
    for (const std::uint32_t at : order) kept.NewRecord() = RecordAt(at);
    m_chunks = std::move(kept.m_chunks);
    m_count = kept.m_count;
}

}  // namespace ardo
