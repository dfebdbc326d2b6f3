// The slab edit bar.
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class Toolbar_Plate : public GUI_Base {
public:
    // Makes the hidden root window when the GUI is up (none without it).
    Toolbar_Plate();
    ~Toolbar_Plate() override;
    void onCommandFinished();
};

}  // namespace zel
