#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "documents/FieldString.h"
#include "documents/RequestProtocol.h"

namespace ardo {

// The query of one request a page makes by navigating to the sentinel URL: form-encoded
// fields, read through a FieldString. The field "action" names what to do, "file" the test.
class ActionRequest {
public:
    // The actions, in the order their names are tried.
    enum class Action { None, StartTest, Ready, ShowLog, PrepareToList, GetList, Continue };

    explicit ActionRequest(std::string query) : m_fields(std::move(query)) {}

    // A navigation is a request when its URL holds kRequestMark anywhere, case included: the
    // test page's relative form action resolves beside the page, not to the sentinel host.
    static bool IsRequest(std::string_view url);
    // The request of a URL: the text after its first "?", or nothing when it has none.
    static std::optional<ActionRequest> FromUrl(std::string_view url);

    // The "action" field compared byte for byte with the action names; None when it names
    // no action or is absent.
    Action RequestedAction() const;
    // The "file" field: the test's path, "" when absent.
    std::string TestPath() const { return m_fields.FieldValue(kFileField); }

    const std::string& Query() const { return m_fields.Text(); }
    const FieldString& Fields() const { return m_fields; }

private:
    FieldString m_fields;
};

}  // namespace ardo
