// Test documents: opening tests against reading the same bytes, the cipher against a memory
// copy and against the plainest loop of its formula, and loading and scanning one large test.
//
// Targets: BM_OpenTestTree under 1.5 times BM_ReadTestTree (a raw open, read and close);
// BM_Decipher and BM_Encipher within 2 times BM_CopyMemory (the encipher's running XOR
// goes 32 bytes at a time where the processor has AVX2); BM_Encipher within 1.2 times
// BM_EncipherByteLoop, the byte-serial limit of the running XOR, a floor it now passes by far.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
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

// The file's bytes by the plainest system calls: the floor any reader of whole files meets.
std::size_t ReadRaw(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info {};
    std::size_t got = 0;
    if (::fstat(fd, &info) == 0) {
        std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
        const ssize_t n = ::read(fd, bytes.data(), bytes.size());
        got = n > 0 ? static_cast<std::size_t>(n) : 0;
        benchmark::DoNotOptimize(bytes.data());
    }
    ::close(fd);
    return got;
}

void BM_ReadTestTree(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const std::string& path : Tree().Paths()) bytes += ReadRaw(path);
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

void CountBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCipherBytes));
}

void BM_CopyMemory(benchmark::State& state) {
    const std::string text(kCipherBytes, 'x');
    std::string copy(kCipherBytes, '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}
BENCHMARK(BM_CopyMemory)->Unit(benchmark::kMillisecond);

// Test text as the cipher meets it: markup bytes, all below 128.
std::string PlainText() {
    std::string text(kCipherBytes, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = "<answer score=\"1\">"[i % 18];
    return text;
}

std::string CipherText() {
    const std::string text = PlainText();
    std::string encoded(text.size(), '\0');
    ardo::FileCipher(TestSource::FileKey()).Encipher(text.data(), encoded.data(), text.size());
    return encoded;
}

void BM_Encipher(benchmark::State& state) {
    const std::string text = PlainText();
    std::string encoded(kCipherBytes, '\0');
    for (auto _ : state) {
        ardo::FileCipher cipher(TestSource::FileKey());
        cipher.Encipher(text.data(), encoded.data(), text.size());
        benchmark::DoNotOptimize(encoded.data());
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}
BENCHMARK(BM_Encipher)->Unit(benchmark::kMillisecond);

// The running XOR one byte after the other, with everything in registers: each byte waits
// for the one before it, which bounds any byte-at-a-time encoder.
void BM_EncipherByteLoop(benchmark::State& state) {
    const std::string text = PlainText();
    std::string encoded(kCipherBytes, '\0');
    const std::string_view key = TestSource::FileKey();
    for (auto _ : state) {
        const auto* in = reinterpret_cast<const unsigned char*>(text.data());
        auto* out = reinterpret_cast<unsigned char*>(encoded.data());
        const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
        unsigned char running = 0;
        std::size_t k = 0;
        for (std::size_t i = 0; i < kCipherBytes; ++i) {
            running ^= in[i];
            out[i] = running ^ keyBytes[k];
            if (++k == key.size()) k = 0;
        }
        benchmark::DoNotOptimize(encoded.data());
        benchmark::ClobberMemory();
    }
    if (encoded != CipherText()) state.SkipWithError("the loop does not encipher as the cipher");
    CountBytes(state);
}
BENCHMARK(BM_EncipherByteLoop)->Unit(benchmark::kMillisecond);

void BM_Decipher(benchmark::State& state) {
    const std::string encoded = CipherText();
    std::string text(kCipherBytes, '\0');
    for (auto _ : state) {
        ardo::FileCipher cipher(TestSource::FileKey());
        cipher.Decipher(encoded.data(), text.data(), encoded.size());
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    if (text != PlainText()) state.SkipWithError("the cipher does not decipher its own text");
    CountBytes(state);
}
BENCHMARK(BM_Decipher)->Unit(benchmark::kMillisecond);

// Deciphering without the running state: plain byte i is cipher bytes i and i - 1, each
// with its key byte, XORed together.
void BM_DecipherByteLoop(benchmark::State& state) {
    const std::string encoded = CipherText();
    std::string text(kCipherBytes, '\0');
    const std::string_view key = TestSource::FileKey();
    for (auto _ : state) {
        const auto* in = reinterpret_cast<const unsigned char*>(encoded.data());
        auto* out = reinterpret_cast<unsigned char*>(text.data());
        const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
        unsigned char previous = 0;
        std::size_t k = 0;
        for (std::size_t i = 0; i < kCipherBytes; ++i) {
            const unsigned char running = in[i] ^ keyBytes[k];
            out[i] = running ^ previous;
            previous = running;
            if (++k == key.size()) k = 0;
        }
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    if (text != PlainText()) state.SkipWithError("the loop does not decipher as the cipher");
    CountBytes(state);
}
BENCHMARK(BM_DecipherByteLoop)->Unit(benchmark::kMillisecond);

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
