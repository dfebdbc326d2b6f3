// The building file writer of the project upload: one member record per exported precast member
// of the current building (slab panels of precast regions, stair flights of precast stairs,
// precast beams, columns and prefabricated walls), by kind, named by the member's identifier text.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "export/BuildingRecords.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class FloorLayer;
class subPlate;
struct BuildingRecord;

// Where a floor's frame stands in the building: its members hang below the top of its first
// storey, at the floor's elevation. Exports place floors here, never where the view happens
// to show them.
VORN::Vector3 floorOriginInBuilding(const FloorLayer& floor);
// A box given in the member's own frame, carried up its owners' local transforms into its
// floor's frame and placed with the floor in the building.
VORN::Aabb boxInBuilding(const BaseObject& member, VORN::Aabb box, const FloorLayer& floor);

// Fills the record set floor by floor: each slab region's panels, each stair's flights, beams,
// columns, prefabricated walls. Members sharing an identifier first get fresh ones (never 0, never
// one in use, never issued twice). Pictures of reverse-model bars are appended to `pictures`.
void writeBuildingRecords(BuildingRecord& building, BuildingRecordSet& records, std::vector<PictureEntry>& pictures);

// How the writer reads the slab panels built ahead on the workers. Kept: a panel read right after
// a panel of the same region takes the region's settings and name floor read for that one, its
// bar rows are made with the settings read, each run of panels gathers its values into one set
// of lists kept from panel to panel and measures an outline (without arcs) it met before only
// once, and each run builds its records one after another in one builder, each record's finished
// bytes copied out; EachPanel: every panel is read and measured on its own, into values and a
// builder of its own (the first form). The
// records are the same either way.
enum class PanelRecordReads { Kept, EachPanel };
void writeBuildingRecords(BuildingRecord& building, BuildingRecordSet& records, std::vector<PictureEntry>& pictures,
                          PanelRecordReads reads);

// The members the writer exports, floor by floor in writing order, with the kind list each goes to.
struct ExportedMember {
    BaseObject* object = nullptr;
    FloorLayer* floor = nullptr;
    BuildingRecordSet::Kind kind = BuildingRecordSet::kSlabPanels;
    bool reverseModel = false;  // written from its drawing record (kind from that record)
};
std::vector<ExportedMember> collectExportedMembers(BuildingRecord& building);

// Gives each member sharing its identifier with another member a fresh one from nextId: the shared
// identifiers in ascending order, their holders in the members' order; a fresh identifier is never
// 0, never one a member holds and never issued twice.
void giveSharedIdsFreshOnes(const std::vector<ExportedMember>& members, const std::function<int64_t()>& nextId);
// The same through a map of every identifier to its holders (the first form).
void giveSharedIdsFreshOnesByMap(const std::vector<ExportedMember>& members, const std::function<int64_t()>& nextId);

// The record list a reverse model's drawing record names (componentType 0 slab panel, 1 wall,
// 2 beam, 3 column, 4 stair flight); false for any other kind, which writes nothing.
bool reverseModelKind(const BaseObject& model, BuildingRecordSet::Kind& kind);
// Writes the record of a reverse model on its floor into its kind's list and appends its bar
// sketch pictures; nothing for a model without a drawing record or of another kind.
void writeReverseModelRecord(BaseObject& model, FloorLayer& floor, BuildingRecordSet& records,
                             std::vector<PictureEntry>& pictures);

// The values of a slab panel's record on its floor (its identifier as it stands).
SlabPanelValues slabPanelValues(subPlate& panel, FloorLayer& floor);

}  // namespace zel
