#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace ardo {

// A new random event id, a UUID version 4 in its 36-character lower-case form.
std::string NewEventId();
// A name-based event id (UUID version 5) made from the text: the same text always gives
// the same id, so a record imported twice is recognised as the one already there.
std::string EventIdFromText(const std::string& text);
// The local time as ISO 8601 with the offset from UTC, "2026-03-14T09:05:00+03:00".
std::string IsoLocalTime(std::time_t time);
// The moment an ISO 8601 time names: "2026-03-14T09:05:00+03:00" as IsoLocalTime writes it,
// also with "Z", without the seconds, or without an offset (then it is this computer's
// local time). Nothing when the text does not read as one or names no real date.
std::optional<std::time_t> ParseIsoTime(std::string_view text);
// The calendar time on this computer's clock of an ISO 8601 time as ParseIsoTime reads it:
// what a spreadsheet's date cell holds, since a spreadsheet's dates know no time zone.
std::optional<std::tm> LocalCalendarTime(std::string_view isoTime);
// This computer's host name; empty when the system gives none.
std::string ComputerName();

}  // namespace ardo
