#include "commands/DrawingFloor.h"

#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "recognition/SearchResult.h"

namespace zel {

namespace {

bool isCurrentFloorObject(const std::shared_ptr<BaseObject>& floor)
{
    const uint32_t shown = BaseObject::kVisible | BaseObject::kDrawable;
    return floor && (floor->displayFlags & shown) == shown && !floor->isRemoved() &&
           dynamic_cast<FloorLayer*>(floor.get()) != nullptr;
}

}  // namespace

FloorLayer* currentFloorLayer()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || objects->buildings.empty())
        return nullptr;
    for (const auto& floor : objects->currentBuilding().floors)
        if (isCurrentFloorObject(floor))
            return static_cast<FloorLayer*>(floor.get());
    return nullptr;
}

int currentFloorNumber()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || objects->buildings.empty())
        return 0;
    const auto& floors = objects->currentBuilding().floors;
    for (size_t i = 0; i < floors.size(); ++i)
        if (isCurrentFloorObject(floors[i]))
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
