#include "catalogue/StartRequest.h"

#include "documents/RequestProtocol.h"

namespace ardo {

namespace {

// The sentinel address with the action and the fields, each "&name=value".
std::string Address(std::string_view action, std::string_view fields) {
    return std::string(kSentinelUrl) + "?" + std::string(kActionField) + "=" + std::string(action) +
           std::string(fields);
}

std::string Field(std::string_view name, std::string_view value) {
    return "&" + std::string(name) + "=" + EncodeRequestValue(value);
}

}  // namespace

std::string EncodeRequestValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            encoded.push_back('+');
        } else if (byte < 0x20 || byte == 0x7F || byte > 0x7F || byte == '%' || byte == '&' ||
                   byte == '+' || byte == '#') {
            encoded.push_back('%');
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 0x0F]);
        } else {
            encoded.push_back(c);
        }
    }
    return encoded;
}

std::string BuildStartTestRequest(std::string_view path, std::string_view name) {
    return Address(kStartTestAction, Field(kFileField, path) + Field(kNameField, name));
}

std::string BuildQuestionListRequest(std::string_view path) {
    return Address(kPrepareToListAction, Field(kFileField, path));
}

std::string BuildJournalRequest(std::string_view path) {
    return Address(kShowLogAction, Field(kFileField, path));
}

}  // namespace ardo
