#pragma once

#include <string>

#include "assessment/ActionHost.h"

namespace ardo::testing {

// A host that does nothing with the windows: for runs that look only at what the requests
// do to the files.
class SilentHost : public ActionHost {
public:
    void PostShowPage(const std::string&) override {}
    void HideBrowser() override {}
    void LoadBlankPage() override {}
    void RestoreMainWindow() override {}
    void ShowMessage(const std::string&) override {}
};

}  // namespace ardo::testing
