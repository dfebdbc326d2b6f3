// The auto-save settings dialog (its windows will come from "AutoSaveSet.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_AutoSaveSet : public GUI_Base {
public:
    static constexpr const char* kLayout = "AutoSaveSet.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_AutoSaveSet();
    ~GUI_AutoSaveSet() override;
};

}  // namespace zel
