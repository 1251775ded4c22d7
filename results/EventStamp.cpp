#include "results/EventStamp.h"

#include <unistd.h>
#include <uuid/uuid.h>

#include <array>
#include <chrono>
#include <climits>
#include <string_view>

namespace ardo {

namespace {

std::string UuidText(const uuid_t uuid) {
    std::array<char, 37> text{};
    uuid_unparse_lower(uuid, text.data());
    return std::string(text.data());
}

// The number of `digits` decimal digits at text[at]; nothing when one is not a digit.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t digits) {
    if (at + digits > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The offset from UTC in seconds of "+03:00", "-0500" or "Z" at the end of a time.
std::optional<long> OffsetSeconds(std::string_view zone) {
    if (zone == "Z") return 0;
    if (zone.size() != 6 && zone.size() != 5) return std::nullopt;
    if (zone[0] != '+' && zone[0] != '-') return std::nullopt;
    const std::size_t minutesAt = zone.size() == 6 ? 4 : 3;
    if (zone.size() == 6 && zone[3] != ':') return std::nullopt;
    const auto hours = Digits(zone, 1, 2);
    const auto minutes = Digits(zone, minutesAt, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
    const long seconds = *hours * 3600L + *minutes * 60L;
    return zone[0] == '-' ? -seconds : seconds;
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

std::optional<std::time_t> ParseIsoTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM, then :SS, then the offset.
    if (text.size() < 16 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':') {
        return std::nullopt;
    }
    const auto year = Digits(text, 0, 4);
    const auto month = Digits(text, 5, 2);
    const auto day = Digits(text, 8, 2);
    const auto hour = Digits(text, 11, 2);
    const auto minute = Digits(text, 14, 2);
    std::optional<int> second = 0;
    std::size_t zoneAt = 16;
    if (text.size() > 16 && text[16] == ':') {
        second = Digits(text, 17, 2);
        zoneAt = 19;
    }
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok()) return std::nullopt;
    const long clock = *hour * 3600L + *minute * 60L + *second;
    const std::string_view zone = text.substr(zoneAt);
    if (zone.empty()) {
        std::tm local{};
        local.tm_year = *year - 1900;
        local.tm_mon = *month - 1;
        local.tm_mday = *day;
        local.tm_hour = *hour;
        local.tm_min = *minute;
        local.tm_sec = *second;
        local.tm_isdst = -1;
        const std::time_t time = std::mktime(&local);
        if (time == -1) return std::nullopt;
        return time;
    }
    const auto offset = OffsetSeconds(zone);
    if (!offset) return std::nullopt;
    const auto days = std::chrono::sys_days(date).time_since_epoch().count();
    return static_cast<std::time_t>(days * 86400L + clock - *offset);
}

std::optional<std::tm> LocalCalendarTime(std::string_view isoTime) {
    const std::optional<std::time_t> time = ParseIsoTime(isoTime);
    if (!time) return std::nullopt;
    std::tm local{};
    if (localtime_r(&*time, &local) == nullptr) return std::nullopt;
    return local;
}

std::string ComputerName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return std::string();
    return std::string(name);
}

}  // namespace ardo
