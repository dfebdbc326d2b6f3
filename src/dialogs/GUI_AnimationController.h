// The animation controller (its windows will come from "AnimationController.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_AnimationController : public GUI_Base {
public:
    static constexpr const char* kLayout = "AnimationController.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_AnimationController();
    ~GUI_AnimationController() override;
};

}  // namespace zel
