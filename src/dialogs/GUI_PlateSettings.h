// The slab settings dialog (its windows will come from "PlateSetting.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"
#include "ui/GUI_ChangingSelectionProperty.h"

namespace zel {

class GUI_PlateSettings : public GUI_Base, public GUI_ChangingSelectionProperty_Container {
public:
    static constexpr const char* kLayout = "PlateSetting.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_PlateSettings();
    ~GUI_PlateSettings() override;
};

}  // namespace zel
