// The clash list manager (its windows will come from "ConflictListManager.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_ConflictListManager : public GUI_Base {
public:
    static constexpr const char* kLayout = "ConflictListManager.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_ConflictListManager();
    ~GUI_ConflictListManager() override;
};

}  // namespace zel
