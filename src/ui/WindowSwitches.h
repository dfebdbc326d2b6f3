// Null-safe switches of a window's enabled and visible states, for panels whose layout may lack a
// window.
#pragma once

#include <CEGUI/Window.h>

namespace zel {

inline void setEnabled(CEGUI::Window* window, bool on)
{
    if (window)
        window->setEnabled(on);
}

inline void setShown(CEGUI::Window* window, bool on)
{
    if (window)
        window->setVisible(on);
}

}  // namespace zel
