// The slab splitting panel of the selection property panel, shown by the selection property panel.
// Until its contents are built its root window only names the class.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_PlateSplit : public GUI_Base {
public:
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_PlateSplit();
    ~GUI_PlateSplit() override;
};

}  // namespace zel
