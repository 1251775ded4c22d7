#pragma once

#include <string>

#include "assessment/FocusAbsences.h"

namespace ardo {

// Where the test window stands: what it shows, whether a test is out, and in exam mode how
// often the pupil left it. The dispatcher owns it; the window and its focus watch read it
// and set the parts that are theirs (shown, recordFocus, focusAbsences).
struct TestWindowState {
    // The page file the window was last asked to show (operating-system path bytes).
    std::string pagePath;
    // A test page is out and its answers have not come back.
    bool testRunning = false;
    // The browser window is in use.
    bool shown = false;
    // The id of the started record of the test that is out, which its result names as its
    // attempt; empty when none was recorded (no journal and no server).
    std::string attemptId;

    // Exam mode records each time the window of a running test loses the focus. The window
    // counts into focusAbsences; a test start clears it, and the result reports it.
    bool recordFocus = false;
    FocusAbsences focusAbsences;
};

}  // namespace ardo
