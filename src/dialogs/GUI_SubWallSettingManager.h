// The wall part settings manager (its windows will come from "WallSettingManager.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_SubWallSettingManager : public GUI_Base {
public:
    static constexpr const char* kLayout = "WallSettingManager.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_SubWallSettingManager();
    ~GUI_SubWallSettingManager() override;
};

}  // namespace zel
