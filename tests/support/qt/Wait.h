#pragma once

#include <functional>

namespace ardo {

// How long a wait for a page, a window or a dialog may take before it counts as failed:
// far longer than anything takes on a quiet machine, since a machine that others share
// (CI, a build beside the tests) can be many times slower. A wait ends as soon as its
// condition holds, so the bound costs nothing when all goes well.
inline constexpr int kBusyMachineTimeout = 60000;

// Runs the event loop until the condition holds, looking again every few milliseconds,
// and returns whether it came true within the time. Unlike QTest::qWaitFor, which sleeps
// between its passes, the loop keeps serving the web engine's work on this thread, so a
// page loads as fast as it does in the program.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the event loop for the time, serving every event that comes meanwhile.
void RunEventsFor(int ms);

}  // namespace ardo
