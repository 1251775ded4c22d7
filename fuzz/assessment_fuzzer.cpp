// Runs random requests against random small tests through the real ActionDispatcher, in a
// scratch folder of its own. An input is a test's markup followed by up to four queries,
// each after a NUL byte:
//
//     MARKUP \0 QUERY \0 QUERY ...
//
// The markup is written to "test.q". A query that names no test of its own gets
// "file=test.q" in front, so that most requests run the page generators on the markup.
//
// At start-up the process moves into <scratch>/work, and TMPDIR and ARDO_DEBUG_TRACE point
// there as well, so every file a request writes must land in that folder. It is emptied
// after each input, and its parent, which holds nothing but "work", is checked for
// newcomers: a write that escaped the folder aborts the run with the input that did it.
//
// Where a test's journal goes is the test author's choice, and the page file sits beside
// whatever test the query names: inputs whose LOG tags or "file" could lead out of the
// folder are not run, since writing there would be the intended behaviour.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "assessment/ActionDispatcher.h"
#include "assessment/ActionRequest.h"
#include "assessment/Clock.h"
#include "documents/RequestProtocol.h"
#include "documents/TestSource.h"
#include "platform/FilePaths.h"
#include "tests/support/SilentHost.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTestName[] = "test.q";
constexpr std::size_t kMaxQueries = 4;
// 2025-03-14 12:00:00 UTC: pages and draws come out the same on every run.
constexpr std::time_t kFixedTime = 1741953600;

using ardo::testing::SilentHost;

// The scratch folder: <root>/work is the current directory while inputs run. The whole
// tree goes when the fuzzer exits normally; after a crash it stays for a look.
struct ScratchFolder {
    ardo::testing::TempFolder folder;
    fs::path root = folder.Path();
    fs::path work = root / "work";
};

ScratchFolder g_scratch;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "assessment_fuzzer: %s\n", what.c_str());
    std::abort();
}

// True when the path, taken from the current directory, cannot lead out of it. The folder
// holds files only, so a path that stays inside by its text stays inside on disk too.
bool StaysInside(const std::string& path) {
    const fs::path normal = fs::path(path).lexically_normal();
    return !normal.has_root_path() && (normal.empty() || *normal.begin() != "..");
}

// True when a request naming testPath writes only inside the folder: the path itself, and
// every journal that one of its LOG tags names, resolved as the dispatcher resolves it.
bool RequestStaysInside(const std::string& testPath) {
    if (!StaysInside(testPath)) return false;
    ardo::TestSource source;
    if (!source.Open(testPath)) return true;
    const std::string folder = ardo::DirectoryOf(testPath);
    for (int p = source.FindTag(0, "log"); p != -1; p = source.FindTag(p + 1, "log")) {
        if (!source.FindAttribute(p, "file")) continue;
        if (!StaysInside(ardo::ResolveAgainst(folder, source.AttributeValue(p, "file")))) {
            return false;
        }
    }
    return true;
}

// The query as it is sent: the fuzzer's own "file" when it names a harmless path, else
// the scratch test.
std::string QueryFor(std::string_view fuzzed) {
    std::string query(fuzzed);
    if (!ardo::ActionRequest(query).Fields().HasField("file") ||
        !StaysInside(ardo::ActionRequest(query).TestPath())) {
        query = std::string("file=") + kTestName + "&" + query;
    }
    return query;
}

std::vector<std::string_view> SplitAtNul(std::string_view bytes) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t nul = bytes.find('\0');
        parts.push_back(bytes.substr(0, nul));
        if (nul == std::string_view::npos) break;
        bytes.remove_prefix(nul + 1);
    }
    return parts;
}

void EmptyWorkFolder() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(g_scratch.work, error)) {
        fs::remove_all(entry.path(), error);
    }
}

void CheckNothingEscaped() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(g_scratch.root, error)) {
        if (entry.path() == g_scratch.work) continue;
        Fail("a file was written outside the scratch folder: " + entry.path().string());
    }
    if (error) Fail("the scratch folder cannot be read: " + error.message());
}

// The current directory changes under libFuzzer, so relative corpus folders and the common
// path options become absolute (others want absolute paths), and crash files go where the
// fuzzer was started unless told otherwise.
void MakePathArgumentsAbsolute(int* argc, char*** argv, const std::string& startFolder) {
    static const std::vector<std::string> kPathOptions = {
        "-artifact_prefix=", "-exact_artifact_path=", "-dict=",
        "-features_dir=",    "-merge_control_file=",  "-mutation_graph_file="};
    static std::vector<std::string> arguments;
    bool hasArtifactPrefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        if (i > 0 && !argument.empty() && argument[0] != '-' && argument[0] != '/') {
            argument = startFolder + "/" + argument;
        }
        for (const std::string& option : kPathOptions) {
            if (argument.rfind(option, 0) != 0) continue;
            const std::string value = argument.substr(option.size());
            if (value.empty() || value[0] != '/') argument = option + startFolder + "/" + value;
            hasArtifactPrefix = hasArtifactPrefix || option == "-artifact_prefix=";
        }
        arguments.push_back(argument);
    }
    if (!hasArtifactPrefix) arguments.push_back("-artifact_prefix=" + startFolder + "/");

    static std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string startFolder = fs::current_path().string();
    fs::create_directory(g_scratch.work);
    fs::current_path(g_scratch.work);
    ::setenv("TMPDIR", g_scratch.work.c_str(), 1);
    ::setenv("ARDO_DEBUG_TRACE", (g_scratch.work / "trace.txt").c_str(), 1);
    ardo::Clock::SetFixedTime(kFixedTime);
    MakePathArgumentsAbsolute(argc, argv, startFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts =
        SplitAtNul(std::string_view(reinterpret_cast<const char*>(data), size));
    {
        std::ofstream test(kTestName, std::ios::binary | std::ios::trunc);
        test.write(parts[0].data(), static_cast<std::streamsize>(parts[0].size()));
    }

    // Markup alone is still worth a test page.
    std::vector<std::string_view> queries(parts.begin() + 1, parts.end());
    if (queries.empty()) queries.push_back("action=StartTest");
    if (queries.size() > kMaxQueries) queries.resize(kMaxQueries);

    SilentHost host;
    {
        ardo::ActionDispatcher dispatcher(host, "/usr/bin/ardo");
        dispatcher.State().shown = true;
        for (const std::string_view fuzzed : queries) {
            const std::string query = QueryFor(fuzzed);
            // Checked before every request: an earlier one may have written the file the
            // next one names, or a journal record into the test itself.
            if (!RequestStaysInside(ardo::ActionRequest(query).TestPath())) break;
            bool cancel = false;
            dispatcher.BeforeNavigate2(std::string(ardo::kSentinelUrl) + "?" + query, cancel);
            if (!cancel) Fail("a request was not cancelled");
        }
    }

    CheckNothingEscaped();
    EmptyWorkFolder();
    return 0;
}
