#pragma once

#include <string>
#include <vector>

#include "assessment/ActionHost.h"

namespace ardo::testing {

// An ActionHost that records what the windows were asked to do, one entry per call:
// "show PATH", "hide", "blank", "restore" and "message TEXT" (the Windows-1251 text as
// given). Background work runs at once, in the call.
class RecordingHost : public ActionHost {
public:
    void PostShowPage(const std::string& pagePath) override {
        m_events.push_back("show " + pagePath);
    }
    void HideBrowser() override { m_events.push_back("hide"); }
    void LoadBlankPage() override { m_events.push_back("blank"); }
    void RestoreMainWindow() override { m_events.push_back("restore"); }
    void ShowMessage(const std::string& text) override { m_events.push_back("message " + text); }

    const std::vector<std::string>& Events() const { return m_events; }
    void ClearEvents() { m_events.clear(); }

private:
    std::vector<std::string> m_events;
};

}  // namespace ardo::testing
