#pragma once

namespace ardo {

// In exam mode, how often the window of a running test lost the focus (another window
// activated, the window minimised, the screen locked) and how long it was away in all.
struct FocusAbsences {
    int count = 0;
    int seconds = 0;
};

}  // namespace ardo
