// What the second import of a reference drawing asks of the main window: refreshing its
// selection display on the next frame. Installed by the window; skipped while there is none.
#pragma once

namespace zel {

struct ReferenceReassignServices {
    static inline void (*refreshSelectionDisplay)() = nullptr;
};

}  // namespace zel
