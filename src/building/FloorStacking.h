// The building's floor list: stacking the floors' elevations, adding and removing floors. Each
// floor sits at the top of its first storey; a floor standing for n storeys adds n storey heights.
#pragma once

#include <cstdint>
#include <memory>

namespace zel {

class FloorLayer;
struct BuildingRecord;

// Recomputes every floor's elevation from the base level up (BuildingRecord::restackFloors).
void stackFloorElevations(BuildingRecord& building);
// A new floor of that many storeys on top; elevations restacked (BuildingRecord::addFloor).
std::shared_ptr<FloorLayer> addFloor(BuildingRecord& building, int32_t storeyCount);
// Removes the floor at index (nothing for an index outside the list): the following floors take
// their new indices as floor ids and the elevations are restacked.
void removeFloor(BuildingRecord& building, int index);

}  // namespace zel
