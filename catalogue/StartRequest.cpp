#include "catalogue/StartRequest.h"

#include "assessment/PageText.h"

namespace ardo {

namespace {

std::string Address(std::string_view query) {
    return std::string(kSentinelUrl) + "?" + std::string(query);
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
    return Address("action=StartTest&file=" + EncodeRequestValue(path) +
                   "&name=" + EncodeRequestValue(name));
}

std::string BuildQuestionListRequest(std::string_view path) {
    return Address("action=PrepareToList&file=" + EncodeRequestValue(path));
}

std::string BuildJournalRequest(std::string_view path) {
    return Address("action=ShowLog&file=" + EncodeRequestValue(path));
}

}  // namespace ardo
