// The hole property panel (its windows will come from "HoleManager.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_HoleProperty : public GUI_Base {
public:
    static constexpr const char* kLayout = "HoleManager.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_HoleProperty();
    ~GUI_HoleProperty() override;
};

}  // namespace zel
