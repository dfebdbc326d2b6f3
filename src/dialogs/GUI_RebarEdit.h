// The bar editing panel of an isolated slab panel bar group, shown by the selection property panel.
// Until its contents are built its root window only names the class.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_RebarEdit : public GUI_Base {
public:
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_RebarEdit();
    ~GUI_RebarEdit() override;
};

}  // namespace zel
