// The lifting-point position dialog (its windows will come from "PlateSetting.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_LiftPos : public GUI_Base {
public:
    static constexpr const char* kLayout = "PlateSetting.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_LiftPos();
    ~GUI_LiftPos() override;
};

}  // namespace zel
