#pragma once

#include <string>

#include "assessment/FocusAbsences.h"

namespace ardo {

// What the dispatcher needs of the windows around it: the browser window that shows the
// pages and the main window (the start dialog) that it hands back to. The browser window
// implements it; tests and ardo-tool use recording hosts.
class ActionHost {
public:
    virtual ~ActionHost() = default;

    // Ask the browser window to show m_strPagePath once the view is idle. Never navigates
    // from inside the call.
    virtual void PostShowPage() = 0;
    virtual void HideBrowser() = 0;
    // Put the view back on the blank page.
    virtual void LoadBlankPage() = 0;
    // Show the main window with the restore command and bring it to the top.
    virtual void RestoreMainWindow() = 0;
    // A plain message (Windows-1251 text). The window shows it after the navigation
    // handler has returned: no modal loop may run inside it.
    virtual void ShowMessage(const std::string& text) = 0;

    // The file the next show-page request shows (operating-system path bytes).
    std::string m_strPagePath;
    // A test page is out and its answers have not come back.
    bool m_bTestRunning = false;
    // The browser window is in use.
    bool m_bShown = false;

    // Exam mode records each time the window of a running test loses the focus. The window
    // counts into m_focusAbsences; a test start clears it, and the result reports it.
    bool m_recordFocus = false;
    FocusAbsences m_focusAbsences;
};

}  // namespace ardo
