// The bar attribute information panel (its windows will come from "RebarAttribute.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_RebarAttributeInfo : public GUI_Base {
public:
    static constexpr const char* kLayout = "RebarAttribute.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_RebarAttributeInfo();
    ~GUI_RebarAttributeInfo() override;
};

}  // namespace zel
