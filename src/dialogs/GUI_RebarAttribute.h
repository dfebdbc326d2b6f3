// The bar attribute panel (its windows will come from "RebarAttribute.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_RebarAttribute : public GUI_Base {
public:
    static constexpr const char* kLayout = "RebarAttribute.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_RebarAttribute();
    ~GUI_RebarAttribute() override;
};

}  // namespace zel
