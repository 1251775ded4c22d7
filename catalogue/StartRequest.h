#pragma once

#include <string>
#include <string_view>

namespace ardo {

// The sentinel-URL addresses the start dialog sends to the browser window. Paths are the
// operating system's bytes, the name Windows-1251 bytes.

// A value for a request field: a space becomes "+"; "%", "&", "+", "#", control bytes and
// bytes above 127 become "%" and two capital hexadecimal digits, so that every byte
// arrives as it was sent. Everything else is kept.
std::string EncodeRequestValue(std::string_view value);

// "action=StartTest&file=<path>&name=<name>".
std::string BuildStartTestRequest(std::string_view path, std::string_view name);
// "action=PrepareToList&file=<path>".
std::string BuildQuestionListRequest(std::string_view path);
// "action=ShowLog&file=<path>".
std::string BuildJournalRequest(std::string_view path);

}  // namespace ardo
