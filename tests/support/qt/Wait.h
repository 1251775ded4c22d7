#pragma once

#include <functional>

namespace ardo {

// Runs the event loop until the condition holds, looking again every few milliseconds,
// and returns whether it came true within the time. Unlike QTest::qWaitFor, which sleeps
// between its passes, the loop keeps serving the web engine's work on this thread, so a
// page loads as fast as it does in the program.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the event loop for the time, serving every event that comes meanwhile.
void RunEventsFor(int ms);

}  // namespace ardo
