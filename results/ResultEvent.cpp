#include "results/ResultEvent.h"

namespace ardo {

namespace {
constexpr std::string_view kStartedText = "начат";
constexpr std::string_view kFinishedText = "завершён";
}  // namespace

std::string_view KindText(ResultEvent::Kind kind) {
    return kind == ResultEvent::Kind::Finished ? kFinishedText : kStartedText;
}

bool ParseKind(std::string_view text, ResultEvent::Kind& kind) {
    if (text == kStartedText) {
        kind = ResultEvent::Kind::Started;
        return true;
    }
    if (text == kFinishedText) {
        kind = ResultEvent::Kind::Finished;
        return true;
    }
    return false;
}

}  // namespace ardo
