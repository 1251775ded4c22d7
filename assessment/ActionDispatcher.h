#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "assessment/ActionHost.h"
#include "assessment/ActionRequest.h"
#include "assessment/ScoredResult.h"
#include "assessment/TestWindowState.h"
#include "results/ResultSpool.h"

namespace ardo {

class TestSource;

// Handles every navigation of the browser window before it starts. A navigation to the
// sentinel URL is a request: it is cancelled, and its action runs. Page actions write a page
// into the test's page file (PageFilePath) and have the window show it; ShowLog shows the test's
// journal; Continue hands back to the start dialog.
//
// Only a file that opens as a test is acted on: for anything else no file is created and a
// short page in a private temporary file says that the test could not be opened.
//
// A Ready request is scored at once; its record (journal, results file, spool) is written
// through the host's RunInBackground, and its result page once the record is safe.
class ActionDispatcher {
public:
    // modulePath is the program file's path, from which pages address the program's images.
    // resultsToServer: the settings name a results server, so each result is kept for it.
    ActionDispatcher(ActionHost& host, std::string modulePath, bool resultsToServer = false);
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

    // Test pages whose choice inputs the keyboard reaches (Tab, Space).
    void SetKeyboardAnswering(bool keyboard) { m_keyboardAnswering = keyboard; }

    // The teacher's own trial of a test: its pages and its result page are a pupil's, but
    // nothing is recorded anywhere: no journal record, no results file row, nothing in the
    // spool or for the results server.
    void SetTrial(bool trial) { m_trial = trial; }

    // Where the test window stands; the window and its focus watch read it and set their
    // own parts of it.
    TestWindowState& State() { return m_state; }
    const TestWindowState& State() const { return m_state; }

private:
    // A Ready request between its scoring and its result page.
    struct FinishedTest {
        ScoredResult result;
        std::optional<SpooledEvent> record;  // none with no journal for it and no server
        std::string notice;                  // the spool's line for the page, or empty
    };
    // Writes a page into a stream; true for a test page that can send its answers back.
    using PageWrite = std::function<bool(std::ostream&)>;

    void RunPageAction(ActionRequest::Action action, const ActionRequest& request);
    // Scores the answers, has the record written and then the result page.
    void FinishTest(std::shared_ptr<TestSource> source, const ActionRequest& request);
    // Writes the page of an action into the test's page file (or the private one), closes
    // the test, and has the window show the page.
    void WriteAndShowPage(ActionRequest::Action action, TestSource& source, bool opened,
                          const std::string& testPath, const PageWrite& write);
    // Writes the page of an action other than Ready. True for a test page that can send its
    // answers back; started then gets the test's started event, when it has a journal or
    // a server to go to.
    bool WritePage(ActionRequest::Action action, TestSource& source, std::ostream& out,
                   const std::string& query, std::optional<SpooledEvent>& started);
    // Whether the window shows the page of a running test of that file, the one place its
    // answers may come back from.
    bool IsRunningTestPage(const std::string& testPath) const;
    void ShowLog(const ActionRequest& request);
    void Continue();
    // The private file for pages that cannot go to a page file of their own, created on
    // first use; empty when it could not be created.
    const std::string& PrivatePagePath();

    ActionHost& m_host;
    TestWindowState m_state;
    std::string m_strModulePath;
    // A Ready's record is being written: another Ready is not taken meanwhile.
    bool m_recording = false;
    std::string m_privatePagePath;
    bool m_resultsToServer = false;
    bool m_keepPrivatePageFile = false;
    bool m_keyboardAnswering = false;
    bool m_trial = false;
    bool m_privatePageHoldsTest = false;
};

}  // namespace ardo
