// The common base of the tool bars that give the ribbon's controls their meaning (main menu, slab
// bar, format brush, cable-box reset). A tool bar has no window of its own: it works on the
// controls the tool bar manager owns and finds them by path.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class ToolbarBase : public GUI_Base {
public:
    ToolbarBase() = default;
    ~ToolbarBase() override = default;
};

}  // namespace zel
