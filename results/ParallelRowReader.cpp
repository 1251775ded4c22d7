#include "results/ParallelRowReader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "results/ResultRowStore.h"
#include "results/ResultsReader.h"

namespace ardo {

namespace {

// More threads than this gain little: the parts are read faster than the store takes them.
constexpr unsigned kMostThreads = 8;
// How far past a part's share of the file a line's start is looked for.
constexpr std::size_t kLookAhead = 64 * 1024;

// Whether a part may begin with the byte: not a line end (the line before would look
// blank), nor a byte order mark's first byte (a reader at a piece's start passes a mark,
// where the reader of the whole file takes it as the row's).
bool MayBeginPart(char c) {
    return c != '\r' && c != '\n' && c != '\xEF';
}

}  // namespace

ParallelRowReader::ParallelRowReader(std::uint64_t partSize, unsigned threads)
    : m_partSize(std::max<std::uint64_t>(partSize, 1)),
      m_threads(threads != 0 ? threads
                             : std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads)) {}

std::vector<std::uint64_t> ParallelRowReader::PartBegins(const std::string& path,
                                                         std::uint64_t rowsBegin,
                                                         std::uint64_t size) const {
    std::vector<std::uint64_t> begins{rowsBegin};
    const std::uint64_t rowBytes = size > rowsBegin ? size - rowsBegin : 0;
    const std::uint64_t count = std::min<std::uint64_t>(m_threads, rowBytes / m_partSize);
    std::ifstream in(path, std::ios::binary);
    std::string near(kLookAhead, '\0');
    const auto readAt = [&](std::uint64_t at) {
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        in.read(near.data(), static_cast<std::streamsize>(near.size()));
        return std::string_view(near.data(), static_cast<std::size_t>(in.gcount()));
    };
    if (count < 2 || readAt(rowsBegin).empty() || !MayBeginPart(near[0])) return begins;
    for (std::uint64_t k = 1; k < count; ++k) {
        const std::uint64_t share = rowsBegin + rowBytes * k / count;
        const std::string_view bytes = readAt(share);
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            if (bytes[i - 1] != '\n' || !MayBeginPart(bytes[i])) continue;
            if (share + i > begins.back()) begins.push_back(share + i);
            break;
        }
    }
    return begins;
}

bool ParallelRowReader::Read(const std::string& path, std::vector<std::string>& problems,
                             ResultRowStore& rows) const {
    const auto readWhole = [&] {
        return ResultsReader::ReadFileRows(
            path, problems, [&rows](const ResultsReader::Row& row) { rows.Add(row); });
    };
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    ResultsReader::Layout layout;
    if (error || size / m_partSize < 2 || m_threads < 2 || !ResultsReader::ReadLayout(path, layout))
        return readWhole();
    const std::vector<std::uint64_t> begins = PartBegins(path, layout.rowsBegin, size);
    if (begins.size() < 2) return readWhole();

    struct Part {
        ResultRowStore rows;
        ResultsReader::Part read;
    };
    std::vector<Part> parts(begins.size());
    const auto readPart = [&path, &layout, &parts](std::size_t k, std::uint64_t begin,
                                                   std::uint64_t end) {
        parts[k].read = ResultsReader::ReadFilePart(
            path, layout, begin, end,
            [&kept = parts[k].rows](const ResultsReader::Row& row) { kept.Add(row); });
    };
    const std::uint64_t toTheEnd = std::numeric_limits<std::uint64_t>::max();
    {
        std::vector<std::jthread> threads;
        for (std::size_t k = 1; k < begins.size(); ++k) {
            threads.emplace_back(readPart, k, begins[k],
                                 k + 1 < begins.size() ? begins[k + 1] : toTheEnd);
        }
        readPart(0, begins[0], begins[1]);
    }
    // A part that does not begin where the one before it ends began inside a field that
    // spans lines: what follows that part is read again, as one.
    for (std::size_t k = 1; k < parts.size(); ++k) {
        if (parts[k - 1].read.end == begins[k]) continue;
        parts.resize(k + 1);
        parts[k] = Part();
        readPart(k, parts[k - 1].read.end, toTheEnd);
        break;
    }
    // A file that went while it was read is read again whole, which tells what became of it.
    if (std::any_of(parts.begin(), parts.end(), [](const Part& part) { return !part.read.opened; }))
        return readWhole();
    int lines = layout.rowsLine - 1;  // before the part's first line
    for (Part& part : parts) {
        for (const auto& [line, why] : part.read.problems) {
            problems.push_back(ResultsReader::RowProblem(path, lines + line, why));
        }
        lines += part.read.lines;
        rows.Append(std::move(part.rows));
    }
    return true;
}

}  // namespace ardo
