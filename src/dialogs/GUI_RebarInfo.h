// The bar information panel of a selected bar group, shown by the selection property panel.
// Until its contents are built its root window only names the class.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_RebarInfo : public GUI_Base {
public:
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_RebarInfo();
    ~GUI_RebarInfo() override;
};

}  // namespace zel
