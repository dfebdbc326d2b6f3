// What the second import of a reference drawing asks of the window: refreshing the main window's
// selection display on the next frame, and the assignment dialog's flag that the user confirmed
// this apply (one question for all the floors it reaches). Installed by the window and at
// start-up; skipped while there is none.
#pragma once

namespace zel {

struct ReferenceReassignServices {
    static inline void (*refreshSelectionDisplay)() = nullptr;
    static inline bool* (*applyConfirmed)() = nullptr;
};

}  // namespace zel
