// The stair settings dialog (its windows will come from "StairSetting.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_AttachAbleFoldWin.h"

namespace zel {

class GUI_StairSetting : public GUI_AttachAbleFoldWin {
public:
    static constexpr const char* kLayout = "StairSetting.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_StairSetting();
    ~GUI_StairSetting() override;
    // Shows the selected stair's values again (nothing to show until the contents are built).
    void refresh() {}
};

}  // namespace zel
