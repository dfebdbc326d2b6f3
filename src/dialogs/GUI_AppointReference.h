// The reference-assignment dialog, as far as the second import of a drawing needs it: the
// apply-confirmed flag that spans one apply over several floors, the options of its check boxes
// and the apply itself. Until its windows are built its root window only names the class.
#pragma once

#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class FloorLayer;
class StrReferenceGraph;

class GUI_AppointReference : public GUI_Base {
public:
    static constexpr const char* kLayout = "AppointReference.layout";

    // Makes the hidden root window when the GUI is up (none without it). The newest dialog is the
    // one instance() gives while it lives.
    GUI_AppointReference();
    ~GUI_AppointReference() override;

    // The main window's dialog, or one kept for callers without a main window.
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
