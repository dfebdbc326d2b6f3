// The main menu bar.
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include <cstdint>

#include "ui/GUI_Base.h"

namespace zel {

class ToolBar_Function : public GUI_Base {
public:
    // Makes the hidden root window when the GUI is up (none without it).
    ToolBar_Function();
    ~ToolBar_Function() override;
    void applyPhase(int32_t phase);
    void syncToggles();
};

}  // namespace zel
