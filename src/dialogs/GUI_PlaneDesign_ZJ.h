// The plan design dialog of the ZJ members (its windows will come from "ZJPrefeb.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_PlaneDesign_ZJ : public GUI_Base {
public:
    static constexpr const char* kLayout = "ZJPrefeb.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_PlaneDesign_ZJ();
    ~GUI_PlaneDesign_ZJ() override;
};

}  // namespace zel
