#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ardo {

class ResultRowStore;

// Reads a long results file into a row store in parts, each part on a thread of its own,
// and gives what ResultsReader::ReadFileRows gives read into the store row by row: the
// same rows in the same order, the same problems with the same lines. A part begins at a
// line's start; where that start lies inside a quoted field that spans lines (the part
// before does not end there), the rest of the file is read again after the part before.
class ParallelRowReader {
public:
    // A file is read in parts of about partSize bytes, on at most threads threads.
    explicit ParallelRowReader(std::uint64_t partSize = std::uint64_t{4} << 20,
                               unsigned threads = 0);

    // Adds the file's rows after those the store holds; false, with the reason in
    // problems, when the file does not open.
    bool Read(const std::string& path, std::vector<std::string>& problems,
              ResultRowStore& rows) const;

private:
    // Where each part begins: the first after the header, each other one at the start of
    // a line near its share of the file; one part where the file is short.
    std::vector<std::uint64_t> PartBegins(const std::string& path, std::uint64_t rowsBegin,
                                          std::uint64_t size) const;

    std::uint64_t m_partSize;
    unsigned m_threads;
};

}  // namespace ardo
