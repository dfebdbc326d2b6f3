// Services the second import of a reference drawing calls in other floor and window code:
// naming the floor's panels from a drawing's slab-name texts and asking the main window to
// refresh its selection display. Each is installed by the code that provides it; an absent one
// is skipped.
#pragma once

namespace zel {

class FloorLayer;
class StrReferenceGraph;

struct ReferenceReassignServices {
    static inline void (*namePanels)(FloorLayer& floor, const StrReferenceGraph& drawing) = nullptr;
    static inline void (*refreshSelectionDisplay)() = nullptr;
};

}  // namespace zel
