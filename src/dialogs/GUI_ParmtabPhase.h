// The parameter table phase dialog of reverse modelling (its windows will come from "parmtabphase.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_ParmtabPhase : public GUI_Base {
public:
    static constexpr const char* kLayout = "parmtabphase.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_ParmtabPhase();
    ~GUI_ParmtabPhase() override;
};

}  // namespace zel
