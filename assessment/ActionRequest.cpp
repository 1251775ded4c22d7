#include "assessment/ActionRequest.h"

#include <array>
#include <utility>

#include "text/Cp1251.h"

namespace ardo {

namespace {

using Action = ActionRequest::Action;

// "Готово" is sent by no page of ours; older pages used it for "Ready".
constexpr std::array<std::pair<std::string_view, Action>, 7> kActionNames = {{
    {kStartTestAction, Action::StartTest},
    {"Готово"_cp1251, Action::Ready},
    {kReadyAction, Action::Ready},
    {kShowLogAction, Action::ShowLog},
    {kPrepareToListAction, Action::PrepareToList},
    {kGetListAction, Action::GetList},
    {kContinueAction, Action::Continue},
}};

}  // namespace

bool ActionRequest::IsRequest(std::string_view url) {
    return url.find(kRequestMark) != std::string_view::npos;
}

std::optional<ActionRequest> ActionRequest::FromUrl(std::string_view url) {
    const auto question = url.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    return ActionRequest(std::string(url.substr(question + 1)));
}

ActionRequest::Action ActionRequest::RequestedAction() const {
    const std::string value = m_fields.FieldValue(kActionField);
    for (const auto& [name, action] : kActionNames) {
        if (value == name) return action;
    }
    return Action::None;
}

}  // namespace ardo
