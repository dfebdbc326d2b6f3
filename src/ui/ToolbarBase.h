// The common base of the tool bars that give the ribbon's controls their meaning (main menu, slab
// bar, format brush, cable-box reset). A tool bar has no window of its own: it works on the
// controls the tool bar manager owns and finds them by path.
#pragma once

#include <CEGUI/Window.h>

#include "ui/GUI_Base.h"

namespace zel {

class ToolbarBase : public GUI_Base {
public:
    ToolbarBase() = default;
    ~ToolbarBase() override = default;

    // The window that names a tool bar's class takes no room: shown in the upper area it would
    // otherwise lie over the ribbon's tabs and catch their clicks.
    void setRootWindow(CEGUI::Window* window) override
    {
        GUI_Base::setRootWindow(window);
        if (window) {
            window->setSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
            window->setMousePassThroughEnabled(true);
        }
    }
};

}  // namespace zel
