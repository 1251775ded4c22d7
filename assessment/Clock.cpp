#include "assessment/Clock.h"

namespace ardo {

namespace {
std::optional<std::time_t> g_fixedTime;
}

std::time_t Clock::Now() {
    return g_fixedTime ? *g_fixedTime : std::time(nullptr);
}

void Clock::SetFixedTime(std::optional<std::time_t> time) {
    g_fixedTime = time;
}

}  // namespace ardo
