// Test documents: opening tests against reading the same bytes, the cipher against a memory
// copy, and loading and scanning one large test.
//
// Compare BM_OpenTestTree with BM_ReadTestTree (target: under 1.5 times) and BM_Encipher
// with BM_CopyMemory.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "documents/FileCipher.h"
#include "documents/TestSource.h"

namespace {

namespace fs = std::filesystem;
using ardo::TestSource;

std::string SmallTest(int n) {
    std::string text = "<html><head><title>Test " + std::to_string(n) + "</title></head><body>\r\n";
    text += "<division inquire=\"2\">\r\n";
    for (int q = 0; q < 5; ++q) {
        text += "<question type=\"radio\">What is " + std::to_string(q) + " + 1?\r\n";
        for (int a = 0; a < 4; ++a) {
            text += "<answer score=\"" + std::to_string(a == 1 ? 1 : 0) + "\">" +
                    std::to_string(q + a) + "\r\n";
        }
    }
    return text + "</division><insert item=\"submitbutton\"></body></html>\r\n";
}

std::string LegacyTest(int n) {
    std::string text = "Legacy " + std::to_string(n) + "\r\n)< \r\nBad\r\n)> 3\r\nGood\r\n)* 2\r\n";
    for (int q = 0; q < 8; ++q) {
        text += ")?Question " + std::to_string(q) + "\r\n)! 0\r\nNo\r\n)! 1\r\nYes\r\n";
    }
    return text;
}

// 2,000 small tests, a third each plain, encoded and legacy, written once per run.
class TestTree {
public:
    TestTree() {
        m_root = fs::temp_directory_path() / ("ardo-bench-" + std::to_string(getpid()));
        fs::create_directories(m_root);
        for (int n = 0; n < 2000; ++n) {
            const fs::path path = m_root / (std::to_string(n % 20)) / (std::to_string(n) + ".q");
            fs::create_directories(path.parent_path());
            std::string bytes;
            if (n % 3 == 0) {
                bytes = SmallTest(n);
            } else if (n % 3 == 1) {
                TestSource source;
                source.LoadMarkup(SmallTest(n));
                std::ostringstream out;
                source.Save(out, true, "secret");
                bytes = out.str();
            } else {
                bytes = LegacyTest(n);
            }
            std::ofstream(path, std::ios::binary) << bytes;
            m_paths.push_back(path.string());
        }
    }
    ~TestTree() { fs::remove_all(m_root); }
    const std::vector<std::string>& Paths() const { return m_paths; }

private:
    fs::path m_root;
    std::vector<std::string> m_paths;
};

const TestTree& Tree() {
    static const TestTree tree;
    return tree;
}

void BM_ReadTestTree(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const std::string& path : Tree().Paths()) {
            std::string text(fs::file_size(path), '\0');
            std::ifstream in(path, std::ios::binary);
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            bytes += static_cast<std::size_t>(in.gcount());
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadTestTree)->Unit(benchmark::kMillisecond);

void BM_OpenTestTree(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t titles = 0;
        for (const std::string& path : Tree().Paths()) {
            TestSource source;
            if (source.Open(path)) titles += source.TestTitle().size();
        }
        benchmark::DoNotOptimize(titles);
    }
}
BENCHMARK(BM_OpenTestTree)->Unit(benchmark::kMillisecond);

constexpr std::size_t kCipherBytes = 10 * 1024 * 1024;

void BM_CopyMemory(benchmark::State& state) {
    const std::string text(kCipherBytes, 'x');
    std::string copy(kCipherBytes, '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCipherBytes));
}
BENCHMARK(BM_CopyMemory)->Unit(benchmark::kMillisecond);

void BM_Encipher(benchmark::State& state) {
    std::string text(kCipherBytes, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>("<answer>"[i % 8]);
    std::string encoded(kCipherBytes, '\0');
    for (auto _ : state) {
        ardo::FileCipher cipher(TestSource::FileKey());
        for (std::size_t i = 0; i < text.size(); ++i) {
            encoded[i] = static_cast<char>(cipher.Encipher(static_cast<unsigned char>(text[i])));
        }
        benchmark::DoNotOptimize(encoded.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCipherBytes));
}
BENCHMARK(BM_Encipher)->Unit(benchmark::kMillisecond);

// A test of about 2 MB (some 4,000 questions), read and walked tag by tag as the page
// generators walk it.
void BM_LoadAndScanLargeTest(benchmark::State& state) {
    const fs::path path =
        fs::temp_directory_path() / ("ardo-bench-large-" + std::to_string(getpid()) + ".q");
    {
        std::string text = "<html><head><title>Large</title></head><body>\r\n";
        for (int d = 0; d < 100; ++d) text += SmallTest(d) + SmallTest(d + 1) + SmallTest(d + 2);
        for (int d = 0; d < 3; ++d) text += text;
        std::ofstream(path, std::ios::binary) << text;
        state.counters["bytes"] = static_cast<double>(text.size());
    }
    for (auto _ : state) {
        TestSource source;
        source.Open(path.string());
        long long score = 0;
        for (int p = source.NextTagStart(-1); p != -1; p = source.NextTagStart(p)) {
            const int kind = source.TagKind(p);
            if (kind == ardo::kTagAnswer) score += source.AttributeInt(p, "score");
            if (kind == ardo::kTagQuestion) score += source.AttributeValue(p, "type").size();
        }
        benchmark::DoNotOptimize(score);
        benchmark::DoNotOptimize(source.TestTitle());
    }
    fs::remove(path);
}
BENCHMARK(BM_LoadAndScanLargeTest)->Unit(benchmark::kMillisecond);

}  // namespace
