// The start dialog's catalogue scan over folders of 1,000, 10,000 and 30,000 small tests,
// against a raw open, read and close of the same files, on one thread and on as many as the
// scan uses.
//
// Target: BM_ScanCatalogue within 1.5 times BM_ReadCatalogueFiles/N/1 (the same number of
// threads) at every size, so that the scan grows no faster than reading the files does
// (apart from the sort, n log n).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/TestCatalogue.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kTestsPerFolder = 100;

// A small test whose title does not follow the order the files are written in, so that
// the catalogue has real sorting to do.
std::string SmallTest(int n) {
    const unsigned scrambled = static_cast<unsigned>(n) * 2654435761u;
    std::string text = "<html><head><title>Test " + std::to_string(scrambled % 100000) + " (" +
                       std::to_string(n) + ")</title></head><body>\r\n<division>\r\n";
    for (int q = 0; q < 5; ++q) {
        text += "<question>What is " + std::to_string(q) + " + 1?\r\n<answer score=\"1\">" +
                std::to_string(q + 1) + "<answer score=\"0\">" + std::to_string(q) + "\r\n";
    }
    return text + "</division><insert item=\"submitbutton\"></body></html>\r\n";
}

// count small tests in folders of a hundred, written once per run and size.
class TestFolder {
public:
    explicit TestFolder(int count) {
        for (int n = 0; n < count; ++n) {
            const std::string name =
                "part" + std::to_string(n / kTestsPerFolder) + "/test" + std::to_string(n) + ".q";
            m_paths.push_back(m_folder.Write(name, SmallTest(n)));
        }
    }
    const std::string& Root() const { return m_folder.Path(); }
    const std::vector<std::string>& Paths() const { return m_paths; }

private:
    ardo::testing::TempFolder m_folder;
    std::vector<std::string> m_paths;
};

const TestFolder& Folder(int count) {
    static std::map<int, TestFolder> folders;
    return folders.try_emplace(count, count).first->second;
}

// Opens, reads whole and closes each of the paths from first to last.
std::size_t ReadFiles(const std::vector<std::string>& paths, std::atomic<std::size_t>& next) {
    std::string bytes;
    std::size_t total = 0;
    for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
        const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0) {
            bytes.assign(static_cast<std::size_t>(info.st_size), '\0');
            const ssize_t got = ::read(fd, bytes.data(), bytes.size());
            if (got > 0) total += static_cast<std::size_t>(got);
        }
        ::close(fd);
    }
    return total;
}

// The raw read on as many threads as the scan reads with (range 1: 0 for one thread), so
// that the reference is the floor of reading those files the scan's way.
void BM_ReadCatalogueFiles(benchmark::State& state) {
    const TestFolder& folder = Folder(static_cast<int>(state.range(0)));
    const bool threaded = state.range(1) != 0;
    const unsigned threads =
        threaded && folder.Paths().size() >= ardo::TestCatalogue::kParallelMinimum
            ? std::min(ardo::TestCatalogue::kMaxReaders, std::thread::hardware_concurrency())
            : 1;
    for (auto _ : state) {
        std::atomic<std::size_t> next = 0;
        std::atomic<std::size_t> total = 0;
        {
            std::vector<std::jthread> readers;
            for (unsigned t = 1; t < threads; ++t) {
                readers.emplace_back([&] { total += ReadFiles(folder.Paths(), next); });
            }
            total += ReadFiles(folder.Paths(), next);
        }
        benchmark::DoNotOptimize(total.load());
    }
    state.counters["per_file"] = benchmark::Counter(
        static_cast<double>(folder.Paths().size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScanCatalogue(benchmark::State& state) {
    const TestFolder& folder = Folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ardo::TestCatalogue catalogue;
        const int count = catalogue.ScanForTests(folder.Root(), 0);
        if (count != static_cast<int>(folder.Paths().size())) {
            state.SkipWithError("the scan missed tests");
            break;
        }
        benchmark::DoNotOptimize(catalogue.At(0));
    }
    state.counters["per_file"] = benchmark::Counter(
        static_cast<double>(folder.Paths().size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The scan reads a large folder's files on several threads, so both are timed by the clock
// on the wall, as the user waits for them.
BENCHMARK(BM_ReadCatalogueFiles)
    ->ArgsProduct({{1000, 10000, 30000}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanCatalogue)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
