#include "authoring/TextEdit.h"

namespace ardo {

bool AreApplicable(const TextEdits& edits, std::size_t textSize) {
    std::size_t previousEnd = 0;
    for (const TextEdit& edit : edits) {
        if (edit.from > edit.to || edit.to > textSize || edit.from < previousEnd) return false;
        previousEnd = edit.to;
    }
    return true;
}

std::string ApplyEdits(std::string_view text, const TextEdits& edits) {
    if (!AreApplicable(edits, text.size())) return std::string(text);
    std::string result;
    std::size_t copied = 0;
    for (const TextEdit& edit : edits) {
        result.append(text.substr(copied, edit.from - copied));
        result += edit.text;
        copied = edit.to;
    }
    result.append(text.substr(copied));
    return result;
}

}  // namespace ardo
