// The member name and number dialog (its windows will come from "PlateNameID.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include <cstdint>

#include "ui/GUI_Base.h"

namespace zel {

class GUI_CreateNameID : public GUI_Base {
public:
    static constexpr const char* kLayout = "PlateNameID.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_CreateNameID();
    ~GUI_CreateNameID() override;
    // The member kind chosen in the kind list: 0 slab panels, 1 stairs, 2 beams, 3 walls, 4 columns.
    int32_t memberKind = 0;
};

}  // namespace zel
