// Feeds arbitrary bytes to the settings reader as a settings file: every line, of any
// length, goes through inih and the reader's own checks.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Settings.h"

namespace {

std::size_t g_sink = 0;

struct ScratchFile {
    std::string path = "/tmp/ardo-fuzz-settings-" + std::to_string(getpid()) + ".conf";
    ~ScratchFile() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile scratch;
    {
        std::ofstream(scratch.path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::ostringstream errors;
    const ardo::Settings settings = ardo::Settings::LoadFrom({scratch.path}, errors);
    g_sink += settings.testFolders.size() + settings.resultsServer.size() + errors.str().size();
    return 0;
}
