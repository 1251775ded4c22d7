#include "assessment/PreviewPage.h"

#include <sstream>

#include "assessment/PageText.h"
#include "documents/TestSource.h"

namespace ardo {

std::string PreviewPage(std::string_view markup, std::string_view testFolder,
                        const std::string& modulePath, TestPageWriter::Preview preview) {
    TestSource source;
    source.LoadMarkup(markup);
    TestPageWriter writer(source, modulePath);
    writer.SetPreview(preview);
    std::ostringstream out;
    writer.WriteTestPage(out, std::string());
    std::string page = std::move(out).str();
    if (!testFolder.empty()) InsertBaseFolder(page, testFolder);
    return page;
}

}  // namespace ardo
