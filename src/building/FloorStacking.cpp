/*
 * Stacking and adding are passed straight to the building record, while removal erases the floor,
 * renumbers those behind it and then restacks.
 */
#include "building/FloorStacking.h"

#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"

namespace zel {

void stackFloorElevations(BuildingRecord& building)
{
    building.restackFloors();
}

std::shared_ptr<FloorLayer> addFloor(BuildingRecord& building, int32_t storeyCount)
{
    return building.addFloor(storeyCount);
}

void removeFloor(BuildingRecord& building, int index)
{
    if (index < 0 || size_t(index) >= building.floors.size())
        return;
    building.floors.erase(building.floors.begin() + index);
    // Floors before index keep their ids; removing index 1 of four gives former floors 2 and 3 the
    // ids 1 and 2.
    for (size_t i = size_t(index); i < building.floors.size(); ++i) {
        const auto& f = building.floors[i];
        if (f && f->getTypeFlag() == FloorLayer::kTypeFlag)
            static_cast<FloorLayer&>(*f).setFloorId(int32_t(i));
    }
    building.restackFloors();
}

}  // namespace zel
