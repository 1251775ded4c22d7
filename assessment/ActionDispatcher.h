#pragma once

#include <string>

#include "assessment/ActionHost.h"
#include "assessment/ActionRequest.h"

namespace ardo {

class TestSource;

// Handles every navigation of the browser window before it starts. A navigation to the
// sentinel URL is a request: it is cancelled, and its action runs. Page actions write a page
// into the test's page file (PageFilePath) and have the window show it; ShowLog shows the test's
// journal; Continue hands back to the start dialog.
//
// Only a file that opens as a test is acted on: for anything else no file is created and a
// short page in a private temporary file says that the test could not be opened.
class ActionDispatcher {
public:
    // modulePath is the program file's path, from which pages address the program's images.
    ActionDispatcher(ActionHost& host, std::string modulePath);
    ~ActionDispatcher();
    ActionDispatcher(const ActionDispatcher&) = delete;
    ActionDispatcher& operator=(const ActionDispatcher&) = delete;

    // url is the address as the engine hands it over, percent-encoded 8-bit text. Sets
    // cancel for every request and leaves it alone for any other navigation.
    void BeforeNavigate2(const std::string& url, bool& cancel);

    // Leaves the private page file behind when the dispatcher goes and it holds a page of a
    // test (the test's folder took no page file), for a caller that reads the page after
    // the request (ardo-tool). A notice about a file that is no test always goes with the
    // dispatcher, as does every private page by default.
    void KeepPrivatePageFile() { m_keepPrivatePageFile = true; }

private:
    void RunPageAction(ActionRequest::Action action, const ActionRequest& request);
    // Writes the action's page. True for a test page that can send its answers back.
    bool WritePage(ActionRequest::Action action, TestSource& source, std::ostream& out,
                   const std::string& query);
    // Whether the window shows the page of a running test of that file, the one place its
    // answers may come back from.
    bool IsRunningTestPage(const std::string& testPath) const;
    void ShowLog(const ActionRequest& request);
    void Continue();
    // The private file for pages that cannot go to a page file of their own, created on
    // first use; empty when it could not be created.
    const std::string& PrivatePagePath();

    ActionHost& m_host;
    std::string m_strModulePath;
    std::string m_privatePagePath;
    bool m_keepPrivatePageFile = false;
    bool m_privatePageHoldsTest = false;
};

}  // namespace ardo
