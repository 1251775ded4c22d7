// Feeds arbitrary bytes to the readers of what results come back from: a results file, a
// spool file and a journal as the journal import reads it. Build the libraries with the
// same sanitizers (see CMakeLists.txt) so that a read past the bytes is caught.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "assessment/Journal.h"
#include "results/ResultSpool.h"
#include "results/ResultsReader.h"

namespace {

// Results go here so that the calls are not optimised away.
std::size_t g_sink = 0;

// A spool folder of its own, removed when the fuzzer exits.
struct ScratchSpool {
    std::string folder = "/tmp/ardo-fuzz-spool-" + std::to_string(getpid());
    ScratchSpool() { std::filesystem::create_directories(folder); }
    ~ScratchSpool() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    ardo::ResultsReader::Report report;
    ardo::ResultsReader::ReadText(bytes, "fuzz.csv", report);
    g_sink += report.events.size() + report.problems.size();

    for (const ardo::Journal::Entry& entry : ardo::Journal::ReadRecords(bytes)) {
        g_sink += static_cast<std::size_t>(entry.maximum) + entry.offset + entry.badNumber.size();
    }

    static const ScratchSpool scratch;
    const ardo::ResultSpool spool(scratch.folder);
    const std::string path = spool.PathOf("11111111-2222-4333-8444-555555555555");
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }
    std::vector<std::string> problems;
    g_sink += spool.Events(problems).size() + problems.size();
    return 0;
}
