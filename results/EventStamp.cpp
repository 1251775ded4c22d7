#include "results/EventStamp.h"

#include <unistd.h>
#include <uuid/uuid.h>

#include <array>
#include <climits>
#include <string_view>

namespace ardo {

namespace {

std::string UuidText(const uuid_t uuid) {
    std::array<char, 37> text{};
    uuid_unparse_lower(uuid, text.data());
    return std::string(text.data());
}

}  // namespace

std::string NewEventId() {
    uuid_t uuid;
    uuid_generate_random(uuid);
    return UuidText(uuid);
}

std::string EventIdFromText(const std::string& text) {
    // The URL namespace of RFC 4122 serves as well as any fixed namespace would.
    uuid_t uuid;
    uuid_generate_sha1(uuid, *uuid_get_template("url"), text.data(), text.size());
    return UuidText(uuid);
}

std::string IsoLocalTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char buffer[64];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S%z", &local);
    // strftime writes the offset as +0300; ISO 8601's extended form wants +03:00.
    if (length < 5) return std::string(buffer, length);
    const std::string_view text(buffer, length);
    return std::string(text.substr(0, length - 2)) + ":" + std::string(text.substr(length - 2));
}

std::string ComputerName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return std::string();
    return std::string(name);
}

}  // namespace ardo
