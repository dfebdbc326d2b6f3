// The building and floor list panel (built in code).
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_BuildingList : public GUI_Base {
public:
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_BuildingList();
    ~GUI_BuildingList() override;
    // Builds the contents into the root window the main window gave it (setRootWindow).
    void buildContents();
};

}  // namespace zel
