#pragma once

#include <functional>
#include <string>

namespace ardo {

// What the dispatcher needs of the windows around it: the browser window that shows the
// pages and the main window (the start dialog) that it hands back to. The browser window
// implements it; tests and ardo-tool use recording hosts.
class ActionHost {
public:
    virtual ~ActionHost() = default;

    // Ask the browser window to show the page file at pagePath once the view is idle.
    // Never navigates from inside the call.
    virtual void PostShowPage(const std::string& pagePath) = 0;
    virtual void HideBrowser() = 0;
    // Put the view back on the blank page.
    virtual void LoadBlankPage() = 0;
    // Show the main window with the restore command and bring it to the top.
    virtual void RestoreMainWindow() = 0;
    // A plain message (Windows-1251 text). The window shows it after the navigation
    // handler has returned: no modal loop may run inside it.
    virtual void ShowMessage(const std::string& text) = 0;

    // Runs work, which may wait on a file lock for seconds, and then done. A window runs
    // work off its own thread, one job after another in the order given, and done back on
    // its thread, so that it stays responsive meanwhile. Here both run at once, in turn:
    // what a host without a window (a test, ardo-tool) needs.
    virtual void RunInBackground(std::function<void()> work, std::function<void()> done) {
        work();
        done();
    }
};

}  // namespace ardo
