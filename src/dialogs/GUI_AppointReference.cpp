#include "dialogs/GUI_AppointReference.h"

#include "floor/FloorLayer.h"

namespace zel {

GUI_AppointReference& GUI_AppointReference::instance()
{
    static GUI_AppointReference dialog;
    return dialog;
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
