// The project merge dialog (its windows will come from "merge.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_Merge : public GUI_Base {
public:
    static constexpr const char* kLayout = "merge.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_Merge();
    ~GUI_Merge() override;
};

}  // namespace zel
