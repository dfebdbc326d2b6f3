/*
 * Walks the current building to list its members for numbering and numbering checks, and to find,
 * refresh or rename the users of a named catalogue record. Each call collects from the building
 * again and stores no list between calls. The numbering side filters through membersOf and
 * takesPartInNumbering, so the numbering and its checks start from the same members. The naming
 * side matches columns with usesName and panel outlines with loopName, and hands beams to helpers
 * of their own. Users are found by the name they hold at that moment, so a refresh after
 * renameReferences needs the new name.
 */
#include "model/BuildingMembers.h"

#include <algorithm>

#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "model/BuildingMembersBeams.h"
#include "model/NumberingState.h"
#include "model/ObjectManager.h"
#include "model/ObjectNames.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

// A member as the numbering sees it: its identity group and its qualified name.
class MemberComponent : public NumberedComponent {
public:
    // Shares ownership, so the member outlives any change to the floor while the numbering still
    // holds this component.
    explicit MemberComponent(std::shared_ptr<BaseObject> object) : object_(std::move(object)) {}
    int64_t componentNumber() const override { return identityGroup(*object_); }
    // Writes straight through to the member; no number is kept in this object.
    void setComponentNumber(int64_t number) override { setIdentityGroup(*object_, number); }
    std::string qualifiedName() const override { return makeQualifiedName(*object_, true); }

private:
    std::shared_ptr<BaseObject> object_;
};

// Live members of a kind on a floor, in child order (flights through their stairs).
std::vector<std::shared_ptr<BaseObject>> membersOf(const BaseObject& floor, uint32_t typeFlag)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    for (const auto& child : floor.getChildren()) {
        // A removed stair is dropped here, before its flights are looked at, so they disappear
        // with it.
        if (!child || child->isRemoved())
            continue;
        // Flights are not children of the floor. When they are asked for, each stair is opened at
        // its place in the child order.
        if (child->getTypeFlag() == typeFlag)
            out.push_back(child);
        else if (typeFlag == Stair::kPartTypeFlag && child->getTypeFlag() == Stair::kTypeFlag)
            for (subStairStair* flight : static_cast<Stair&>(*child).collectFlights(false))
                out.push_back(flight->shared_from_this());
    }
    return out;
}

// The pointers are not owning, so use the list at once and do not keep it past a change to the
// floors. No test for a removed floor is needed: isRemoved on the column also asks its owners.
std::vector<Column2*> columnsOf(const BuildingRecord& building)
{
    std::vector<Column2*> out;
    for (const auto& floor : building.floors)
        if (floor)
            for (Column2* c : floor->childrenOfType<Column2>())
                if (!c->isRemoved())
                    out.push_back(c);
    return out;
}

std::vector<Stair*> stairsOf(const BuildingRecord& building)
{
    std::vector<Stair*> out;
    for (const auto& floor : building.floors)
        if (floor)
            for (Stair* s : floor->childrenOfType<Stair>())
                if (!s->isRemoved())
                    out.push_back(s);
    return out;
}

// Live panels of the live slab regions of every floor.
std::vector<subPlate*> panelsOf(const BuildingRecord& building)
{
    std::vector<subPlate*> out;
    for (const auto& floor : building.floors)
        if (floor)
            for (Plate* region : floor->childrenOfType<Plate>())
                if (!region->isRemoved())
                    for (subPlate* panel : region->panels())
                        if (!panel->isRemoved())
                            out.push_back(panel);
    return out;
}

// The outline loops of a panel that name a catalogue record: cable boxes (loop kind 3, the
// first name) and water stops (loop kind 4, the second name).
std::string* loopName(SingleLine& loop, int kind)
{
    // Returns a pointer to the stored string and not a copy, so that renameReferences can write
    // through it. A loop of kind 3 gives a name for cable boxes and null for water stops; with
    // kind 4 it is the other way round.
    if (kind == kPropertyCableBox && loop.kind == 3)
        return &loop.refName;
    if (kind == kPropertyWaterStop && loop.kind == 4)
        return &loop.refName2;
    return nullptr;
}

bool panelUsesName(subPlate& panel, int kind, const std::string& name)
{
    for (SingleLine& loop : panel.outlineShape().lines)
        if (const std::string* held = loopName(loop, kind); held && *held == name)
            return true;
    return false;
}

bool usesName(Column2& c, int kind, const std::string& name)
{
    const ColumnSetting2& s = *c.setting;
    switch (kind) {
    case kPropertyColumnSection: {
        // The section name sits on the linked search result and not in the column's setting, so a
        // column without a result uses no section.
        const SearchResult* group = c.getSearchResult();
        return group && group->columnTypeName == name;
    }
    case kPropertyGroutSleeve:
        // A sleeve name counts only while the bottom anchorage type is 5. A name still stored
        // under another type is not a use.
        return s.bottomAnchorageType == 5 && s.groutSleeveName == name;
    case kPropertyRingRebar:
        return s.mRingTypeName == name;
    case kPropertyCableBox:
        // Empty slots and removed items do not count as users.
        return std::any_of(c.builtIns.begin(), c.builtIns.end(),
                           [&](const auto& item) { return item && !item->removed && item->name == name; });
    default:
        return false;
    }
}

}  // namespace

// ---- Component numbering -----------------------------------------------------------------------

std::vector<int32_t> BuildingMembers::floorIds()
{
    std::vector<int32_t> ids;
    for (const auto& floor : manager_.currentBuilding().floors)
        if (floor && !floor->isRemoved())
            ids.push_back(static_cast<FloorLayer&>(*floor).floorId);
    return ids;
}

std::vector<NumberingMember> BuildingMembers::members(int32_t floorId, uint32_t typeFlag, bool /*coarse*/)
{
    std::vector<NumberingMember> out;
    for (const auto& floor : manager_.currentBuilding().floors) {
        // The loop goes on after a match, so if several floors carry the same id, the members of
        // each are collected.
        if (!floor || floor->isRemoved() || static_cast<FloorLayer&>(*floor).floorId != floorId)
            continue;
        for (const std::shared_ptr<BaseObject>& member : membersOf(*floor, typeFlag)) {
            if (!takesPartInNumbering(*member))
                continue;
            std::shared_ptr<IDData> data;
            if (typeFlag == 0x200)
                data = beamIdData(*member);
            if (typeFlag == Column2::kTypeFlag) {
                auto& column = static_cast<Column2&>(*member);
                // A column without layerColours gets no data and is left out by the test below.
                if (column.layerColours)
                    data = column.getIdData();
            } else if (typeFlag == Stair::kPartTypeFlag) {
                data = static_cast<subStairStair&>(*member).getIdData();
            }
            // Only members with identity data are listed. A kind that none of the branches above
            // handles therefore gives an empty list.
            if (data)
                out.push_back({data, std::make_shared<MemberComponent>(member)});
        }
    }
    return out;
}

// ---- Numbering checks ----------------------------------------------------------------------------

uint32_t BuildingMembers::numberingSettings() { return manager_.numberingOptions; }

std::vector<NumberingCheckFloor> BuildingMembers::floors(uint32_t typeFlag)
{
    std::vector<NumberingCheckFloor> out;
    for (const auto& object : manager_.currentBuilding().floors) {
        if (!object || object->isRemoved())
            continue;
        auto& floor = static_cast<FloorLayer&>(*object);
        NumberingCheckFloor entry;
        // Floor ids count from 0 and the checks count from 1, so floorId 0 is reported as floor 1.
        entry.startFloorNumber = floor.floorId + 1;
        entry.storeyCount = floor.storeyCount;
        // Looked up with find and not with the index operator, which would add an empty prefix for
        // the kind to the floor.
        if (auto it = floor.numberPrefixes.find(typeFlag); it != floor.numberPrefixes.end())
            entry.kindPrefix = it->second;
        const auto areas = floor.numberingAreasOfKind(typeFlag);
        for (const std::shared_ptr<BaseObject>& member : membersOf(floor, typeFlag)) {
            if (!takesPartInNumbering(*member))
                continue;
            NumberingCheckItem item;
            item.number = effectiveNumber(*member);
            item.qualifiedName = makeQualifiedName(*member, true);
            item.groupNumber = identityGroup(*member);
            if (const std::shared_ptr<BaseObject> area = floor.numberingAreaOf(*member)) {
                // The index is the area's place among the floor's areas of this kind. A member
                // outside them keeps the defaults of areaIndex and areaCaption and is still
                // listed.
                const auto at = std::find(areas.begin(), areas.end(), area);
                if (at != areas.end()) {
                    item.areaIndex = int(at - areas.begin());
                    item.areaCaption = area->name;
                }
            }
            entry.items.push_back(std::move(item));
        }
        // A floor without members of the kind still gets its entry, so the result has one for each
        // live floor.
        out.push_back(std::move(entry));
    }
    return out;
}

// ---- Users of settings records -------------------------------------------------------------------

bool BuildingMembers::isNameInUse(int kind, const std::string& name)
{
    // Stops at the first user found. Stairs are searched for ring rebar alone, panels for cable
    // boxes and water stops.
    const BuildingRecord& building = manager_.currentBuilding();
    if (beamsUseName(building, kind, name))
        return true;
    for (Column2* c : columnsOf(building))
        if (usesName(*c, kind, name))
            return true;
    if (kind == kPropertyRingRebar)
        for (Stair* s : stairsOf(building))
            if (s->usesRingType(name))
                return true;
    if (kind == kPropertyCableBox || kind == kPropertyWaterStop)
        for (subPlate* panel : panelsOf(building))
            if (panelUsesName(*panel, kind, name))
                return true;
    return false;
}

void BuildingMembers::refreshUsers(int kind, const std::string& name)
{
    const BuildingRecord& building = manager_.currentBuilding();
    refreshBeamUsers(building, kind, name);
    for (Column2* c : columnsOf(building))
        if (usesName(*c, kind, name)) {
            // A section or a sleeve reaches the bars of the columns stacked on it as well.
            const bool stack = kind == kPropertyColumnSection || kind == kPropertyGroutSleeve;
            // Ring rebar and cable boxes pass false, which keeps the change to this column.
            c->markStackDirty(stack);
            if (kind == kPropertyColumnSection)
                c->markRenderDataDirty();
        }
    if (kind == kPropertyRingRebar)
        for (Stair* s : stairsOf(building))
            s->refreshRingTypeUsers(name);
    // Cable boxes and water stops in panel outlines take the record's size; their panels then
    // lay their bars out again.
    if (kind == kPropertyCableBox || kind == kPropertyWaterStop)
        for (subPlate* panel : panelsOf(building))
            if (panelUsesName(*panel, kind, name)) {
                // The loops take their new size first and the openings refresh is requested
                // afterwards, so that the bars are laid out around the new outline.
                if (kind == kPropertyCableBox)
                    panel->resizeCableBoxLoops();
                else
                    panel->resizeWaterStopLoops();
                panel->requestOpeningsRefresh();
            }
}

void BuildingMembers::renameReferences(int kind, const std::string& oldName, const std::string& newName)
{
    renameBeamReferences(manager_.currentBuilding(), kind, oldName, newName);
    for (Column2* c : columnsOf(manager_.currentBuilding())) {
        // This test also protects the section case below: usesName is true there only if the
        // column has a search result, so it can be used without a null test.
        if (!usesName(*c, kind, oldName))
            continue;
        ColumnSetting2& s = *c->setting;
        switch (kind) {
        case kPropertyColumnSection:
            // The name is written on the search result. If columns share one, the first of them
            // renames it for all, and the others no longer match the old name.
            c->getSearchResult()->setColumnTypeName(newName);
            break;
        case kPropertyGroutSleeve:
            s.groutSleeveName = newName;
            break;
        case kPropertyRingRebar:
            s.mRingTypeName = newName;
            break;
        case kPropertyCableBox:
            // The column got here through a live item with the old name, but the loop renames
            // every item that holds it, removed ones included.
            for (const auto& item : c->builtIns)
                if (item && item->name == oldName)
                    item->name = newName;
            break;
        default:
            break;
        }
    }
    // Changes the stored names and requests no new layout; refreshUsers does that.
    if (kind == kPropertyCableBox || kind == kPropertyWaterStop)
        for (subPlate* panel : panelsOf(manager_.currentBuilding()))
            for (SingleLine& loop : panel->outlineShape().lines)
                if (std::string* held = loopName(loop, kind); held && *held == oldName)
                    *held = newName;
}

}  // namespace zel
