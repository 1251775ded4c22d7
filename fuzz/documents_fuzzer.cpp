// Feeds arbitrary bytes to TestSource::Open (all three stored forms), then to every scanning
// operation at every tag and to the FieldString look-ups. Build the libraries with the same
// sanitizers (see CMakeLists.txt) so that a read past the text is caught.

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "documents/FieldString.h"
#include "documents/LegacyConverter.h"
#include "documents/TestSource.h"

namespace {

using ardo::FieldString;
using ardo::TestSource;

constexpr std::array<std::string_view, 10> kItems = {
    "username", "testname", "questionnumber", "timedate",       "submitbutton",
    "misslist", "aprise",   "statinfo",       "continuebutton", ""};
constexpr std::array<std::string_view, 8> kAttributes = {"score",    "inquire", "skip", "type",
                                                         "qbgcolor", "item",    "file", "img"};
constexpr std::array<std::string_view, 8> kTags = {"title",    "/title", "question", "answer",
                                                   "division", "insert", "!--",      "a"};

// Results go here so that the calls are not optimised away.
long long g_sink = 0;

// The file that Open reads each input from, removed when the fuzzer exits.
struct ScratchFile {
    std::string path = "/tmp/ardo-fuzz-" + std::to_string(getpid()) + ".q";
    ~ScratchFile() { std::remove(path.c_str()); }
};

const std::string& ScratchPath() {
    static const ScratchFile file;
    return file.path;
}

void Scan(const TestSource& source) {
    long long sink = 0;
    sink += static_cast<long long>(source.TestTitle().size());
    for (const std::string_view tag : kTags)
        sink += source.FindTag(0, tag) + source.FindTag(1, tag);
    int steps = 0;
    for (int p = source.NextTagStart(-1); p != -1 && steps < 256; p = source.NextTagStart(p)) {
        ++steps;
        sink += source.TagKind(p) + source.TagEnd(p);
        for (const std::string_view name : kAttributes) {
            int position = 0;
            sink += source.FindAttribute(p, name, &position) + position;
            const std::string value = source.AttributeValue(p, name);
            sink += source.AttributeInt(p, name);
            sink += TestSource::MatchKeyword(value, " ", kItems, " ", false);
        }
    }
    for (int p = -2; p <= source.LastIndex() + 2 && p < 64; ++p) {
        sink += source.TagKind(p) + source.TagEnd(p) + source.NextTagStart(p) + source.At(p);
    }
    g_sink += sink;
}

void LookUpFields(std::string text) {
    long long sink = 0;
    FieldString fields(std::move(text));
    for (const std::string_view name : {"action", "name", "Q1", "", "res", "file"}) {
        sink += fields.HasField(name) + fields.FieldInt(name);
        sink += static_cast<long long>(fields.FieldValue(name).size());
    }
    for (std::size_t i = 0; i <= fields.Text().size() && i < 64; ++i) {
        std::size_t next = 0;
        sink += fields.DecodeChar(i, &next) + next;
    }
    fields.LowerCase();
    g_sink += sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    { std::ofstream(ScratchPath(), std::ios::binary | std::ios::trunc) << bytes; }
    TestSource source;
    if (source.Open(ScratchPath())) Scan(source);
    TestSource markup;
    markup.LoadMarkup(bytes);  // whatever the form, the scanner must cope with the bytes
    Scan(markup);
    (void)ardo::ConvertLegacy(bytes);
    LookUpFields(bytes);
    return 0;
}
