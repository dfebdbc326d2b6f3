// The reference-assignment dialog, as far as the second import of a drawing needs it: the
// apply-confirmed flag that spans one apply over several floors, the options of its check boxes
// and the apply itself. The window comes with the dialog code.
#pragma once

#include <vector>

namespace zel {

class FloorLayer;
class StrReferenceGraph;

class GUI_AppointReference {
public:
    static GUI_AppointReference& instance();

    // Check boxes of the dialog, named as its windows are.
    struct Options {
        bool includeInsideHole = false;
        bool includeEdgeHole = false;
        bool reRangeCableBox = false;
        bool reRangeWalking = false;
        bool reRangeBottomRebar = false;
        bool reRangeStiffenersRebar = false;
    };

    // Applies the drawing to each chosen floor; the user confirms once per apply.
    void applyToFloors(const std::vector<FloorLayer*>& floors, const StrReferenceGraph& drawing, const Options& options);

    bool applyConfirmed = false;
};

}  // namespace zel
