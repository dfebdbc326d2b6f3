// The built-in settings library manager (its windows will come from "CustomBuilInManager.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include <cstdint>

#include "ui/GUI_Base.h"

namespace zel {

class GUI_CustomBuildInManager : public GUI_Base {
public:
    static constexpr const char* kLayout = "CustomBuilInManager.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_CustomBuildInManager();
    ~GUI_CustomBuildInManager() override;
    // Opens the library at one settings kind.
    void openKind(int32_t kind);

    // The entries chosen for cable boxes (library kind 2) and water stops (kind 3); they may lie
    // outside the library, whose users clamp them.
    int32_t chosenCableBox = 0;
    int32_t chosenWaterStop = 0;
};

}  // namespace zel
