// The bent bar dialog (its windows will come from "BendRebar.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_BendRebar : public GUI_Base {
public:
    static constexpr const char* kLayout = "BendRebar.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_BendRebar();
    ~GUI_BendRebar() override;
};

}  // namespace zel
