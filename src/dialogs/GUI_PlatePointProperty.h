// The slab point property panel (its windows will come from "PlatePointProperty.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_PlatePointProperty : public GUI_Base {
public:
    static constexpr const char* kLayout = "PlatePointProperty.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_PlatePointProperty();
    ~GUI_PlatePointProperty() override;
};

}  // namespace zel
