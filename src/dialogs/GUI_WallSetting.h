// The wall settings dialog (its windows will come from "wallsetting.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_AttachAbleFoldWin.h"

namespace zel {

class GUI_WallSetting : public GUI_AttachAbleFoldWin {
public:
    static constexpr const char* kLayout = "wallsetting.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_WallSetting();
    ~GUI_WallSetting() override;
};

}  // namespace zel
