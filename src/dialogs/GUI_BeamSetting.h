// The beam settings dialog (its windows will come from "BeamSetting2.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_AttachAbleFoldWin.h"

namespace zel {

class GUI_BeamSetting : public GUI_AttachAbleFoldWin {
public:
    static constexpr const char* kLayout = "BeamSetting2.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_BeamSetting();
    ~GUI_BeamSetting() override;
};

}  // namespace zel
