// The bar avoidance dialog (its windows will come from "RebarAvoid.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_RebarAvoid : public GUI_Base {
public:
    static constexpr const char* kLayout = "RebarAvoid.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_RebarAvoid();
    ~GUI_RebarAvoid() override;
};

}  // namespace zel
