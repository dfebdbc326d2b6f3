// The layer choice popup (its windows will come from "WinLayersPop.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_WinLayersPop : public GUI_Base {
public:
    static constexpr const char* kLayout = "WinLayersPop.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_WinLayersPop();
    ~GUI_WinLayersPop() override;
    void open();
};

}  // namespace zel
