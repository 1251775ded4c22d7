#include "authoring/TextCheck.h"

#include "authoring/TestChecker.h"
#include "documents/TestSource.h"
#include "text/Cp1251.h"

namespace ardo {

namespace {

// The byte offset of a line and column (characters) in a UTF-8 text whose lines end at LF,
// CR LF or a lone CR, as the checker counts them; the line's end when the column lies past
// it.
std::size_t OffsetOf(std::string_view text, int line, int column) {
    std::size_t i = 0;
    for (int l = 1; l < line && i < text.size(); ++l) {
        while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (i < text.size()) ++i;
    }
    for (int c = 1; c < column && i < text.size() && text[i] != '\n' && text[i] != '\r'; ++c) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, i, codePoint);
        i += length == 0 ? 1 : length;
    }
    return i;
}

}  // namespace

std::vector<TextFinding> CheckText(std::string_view utf8Text, const std::string& testPath) {
    TestSource source;
    source.LoadMarkup(utf8Text);
    std::vector<TextFinding> placed;
    for (Finding& finding : TestChecker().CheckSource(source, testPath, true)) {
        // How the file stores characters Windows-1251 lacks is the file's form, not a fault
        // of the text, and the note would name UTF-8 for a Windows-1251 test too.
        if (finding.code == "utf8-references") continue;
        const bool here = finding.file == testPath;
        const std::size_t offset = here ? OffsetOf(utf8Text, finding.line, finding.column) : 0;
        placed.push_back({std::move(finding), offset});
    }
    return placed;
}

}  // namespace ardo
