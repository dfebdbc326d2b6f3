// The lifting check dialog (its windows will come from "LiftVerify.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_LiftVerify : public GUI_Base {
public:
    static constexpr const char* kLayout = "LiftVerify.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_LiftVerify();
    ~GUI_LiftVerify() override;
};

}  // namespace zel
