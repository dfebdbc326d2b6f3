// The beam height panel (its windows will come from "prefeb.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_BeamHeight : public GUI_Base {
public:
    static constexpr const char* kLayout = "prefeb.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_BeamHeight();
    ~GUI_BeamHeight() override;
};

}  // namespace zel
