// Feeds arbitrary bytes to the readers of the exchange formats (GIFT, Aiken, Moodle XML) and
// writes what they read as a test; loads the same bytes as a test and runs the checker and
// the export over it. Bad input must give findings or an error with a line, never a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/AikenFormat.h"
#include "authoring/GiftFormat.h"
#include "authoring/MoodleXmlFormat.h"
#include "authoring/QuizMarkup.h"
#include "authoring/TestChecker.h"
#include "documents/TestSource.h"

namespace {

// Results go here so that the calls are not optimised away.
std::size_t g_sink = 0;

void WriteAsTest(const ardo::QuizReading& reading) {
    std::vector<ardo::QuizNote> notes;
    g_sink += ardo::QuizMarkup::WriteTest(reading.quiz, "T", "j.htm", "t-images", notes).size();
    g_sink += ardo::GiftFormat::Write(reading.quiz, notes).size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WriteAsTest(ardo::GiftFormat::Read(bytes));
    WriteAsTest(ardo::AikenFormat::Read(bytes));
    WriteAsTest(ardo::MoodleXmlFormat::Read(bytes));

    ardo::TestSource source;
    source.LoadMarkup(bytes);
    // A folder that does not exist: the file checks look and find nothing.
    g_sink += ardo::TestChecker().CheckSource(source, "/nonexistent/ardo-fuzz/t.q", true).size();
    const ardo::QuizReading reading = ardo::QuizMarkup::ReadTest(source, "/nonexistent/ardo-fuzz");
    g_sink += ardo::MoodleXmlFormat::Write(reading.quiz).size();
    return 0;
}
