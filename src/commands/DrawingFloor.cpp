#include "commands/DrawingFloor.h"

#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "recognition/SearchResult.h"

namespace zel {


FloorLayer* currentFloorLayer()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || objects->buildings.empty())
        return nullptr;
    return dynamic_cast<FloorLayer*>(objects->currentBuilding().shownFloor());
}

int currentFloorNumber()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || objects->buildings.empty())
        return 0;
    const BuildingRecord& building = objects->currentBuilding();
    const BaseObject* shown = building.shownFloor();
    for (size_t i = 0; shown && i < building.floors.size(); ++i)
        if (building.floors[i].get() == shown)
            return static_cast<int>(i) + 1;
    return 0;
}

DrawnMember addDrawnOutline(FloorLayer& floor, const std::vector<VORN::Vector3>& outline, int32_t kind,
                            bool withOpenings, UndoBase*& group)
{
    DrawnMember out;
    const auto made = floor.addReferenceLines(outline, kind, withOpenings, group);
    out.record = made.first;
    out.member = made.second.lock();
    // The floor records the record's display model; the member made in the model phase is
    // recorded here, so that undo takes it back with its record.
    if (out.member)
        FloorLayer::recordCreateUndo(group, out.member);
    return out;
}

}  // namespace zel
