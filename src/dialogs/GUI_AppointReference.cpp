#include "dialogs/GUI_AppointReference.h"

#include "floor/FloorLayer.h"
#include "ui/StandInRoot.h"

namespace zel {

namespace {
GUI_AppointReference* gLive = nullptr;
}

GUI_AppointReference::GUI_AppointReference()
{
    makeStandInRoot(*this, "GUI_AppointReference");
    gLive = this;
}

GUI_AppointReference::~GUI_AppointReference()
{
    if (gLive == this)
        gLive = nullptr;
    destroyStandInRoot(*this);
}

GUI_AppointReference& GUI_AppointReference::instance()
{
    if (gLive)
        return *gLive;
    // Kept for the whole run without windows: it must not hold a window of a GUI that may be
    // shut down and set up again meanwhile.
    static GUI_AppointReference* fallback = [] {
        auto* dialog = new GUI_AppointReference;
        destroyStandInRoot(*dialog);
        return dialog;
    }();
    return gLive ? *gLive : *fallback;
}

void GUI_AppointReference::applyToFloors(const std::vector<FloorLayer*>& floors, const StrReferenceGraph& drawing,
                                         const Options& o)
{
    applyConfirmed = false;
    for (FloorLayer* floor : floors)
        if (floor)
            floor->reassignReferenceLayers(drawing, o.includeInsideHole, o.includeEdgeHole, o.reRangeCableBox,
                                           o.reRangeWalking, o.reRangeBottomRebar, o.reRangeStiffenersRebar);
}

}  // namespace zel
