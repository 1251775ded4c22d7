#pragma once

#include <ctime>
#include <optional>

namespace ardo {

// The one source of the current time for pages, journals and the seeding of the draw, so
// that tests and `ardo-tool request --now` can pin it.
class Clock {
public:
    static std::time_t Now();
    // Pins the time returned by Now(); std::nullopt returns to the system clock.
    static void SetFixedTime(std::optional<std::time_t> time);
};

}  // namespace ardo
