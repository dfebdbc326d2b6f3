// The building file writer of the project upload: one member record per exported precast member
// of the current building (slab panels of precast regions, stair flights of precast stairs,
// precast beams, columns and prefabricated walls), by kind, named by the member's identifier text.
#pragma once

#include <vector>

#include "export/BuildingRecords.h"

namespace zel {

class BaseObject;
class FloorLayer;
class subPlate;
struct BuildingRecord;

// Fills the record set floor by floor: each slab region's panels, each stair's flights, beams,
// columns, prefabricated walls. Members sharing an identifier first get fresh ones (never 0, never
// one in use, never issued twice). Pictures of reverse-model bars are appended to `pictures`.
void writeBuildingRecords(BuildingRecord& building, BuildingRecordSet& records, std::vector<PictureEntry>& pictures);

// The members the writer exports, floor by floor in writing order, with the kind list each goes to.
struct ExportedMember {
    BaseObject* object = nullptr;
    FloorLayer* floor = nullptr;
    BuildingRecordSet::Kind kind = BuildingRecordSet::kSlabPanels;
};
std::vector<ExportedMember> collectExportedMembers(BuildingRecord& building);

// The values of a slab panel's record on its floor (its identifier as it stands).
SlabPanelValues slabPanelValues(subPlate& panel, FloorLayer& floor);

}  // namespace zel
