#pragma once

#include <string>
#include <vector>

#include "assessment/ActionHost.h"

namespace ardo::testing {

// An ActionHost that records what the windows were asked to do, one entry per call:
// "show PATH" (with m_strPagePath at the time of the call), "hide", "blank", "restore" and
// "message TEXT" (the Windows-1251 text as given). m_bShown starts true, as the start dialog
// leaves it when it sends a request.
class RecordingHost : public ActionHost {
public:
    RecordingHost() { m_bShown = true; }

    void PostShowPage() override { m_events.push_back("show " + m_strPagePath); }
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
