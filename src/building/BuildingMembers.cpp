#include "building/BuildingMembers.h"

#include <algorithm>

#include "building/BuildingMembersBeams.h"
#include "building/NumberingState.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "model/ObjectManager.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

// A member as the numbering sees it: its identity group and its qualified name.
class MemberComponent : public NumberedComponent {
public:
    explicit MemberComponent(std::shared_ptr<BaseObject> object) : object_(std::move(object)) {}
    int64_t componentNumber() const override { return identityGroup(*object_); }
    void setComponentNumber(int64_t number) override { setIdentityGroup(*object_, number); }
    std::string qualifiedName() const override { return makeQualifiedName(*object_, true); }
    BaseObject* memberObject() const override { return object_.get(); }

private:
    std::shared_ptr<BaseObject> object_;
};

// Live members of a kind on a floor, in child order (flights through their stairs).
std::vector<std::shared_ptr<BaseObject>> membersOf(const BaseObject& floor, uint32_t typeFlag)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    for (const auto& child : floor.getChildren()) {
        if (!child || child->isRemoved())
            continue;
        if (child->getTypeFlag() == typeFlag)
            out.push_back(child);
        else if (typeFlag == Stair::kPartTypeFlag && child->getTypeFlag() == Stair::kTypeFlag)
            for (subStairStair* flight : static_cast<Stair&>(*child).collectFlights(false))
                out.push_back(flight->shared_from_this());
    }
    return out;
}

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

std::vector<Wall_prefab3D*> wallsOf(const BuildingRecord& building)
{
    std::vector<Wall_prefab3D*> out;
    for (const auto& floor : building.floors)
        if (floor)
            for (Wall_prefab3D* w : floor->childrenOfType<Wall_prefab3D>())
                if (!w->isRemoved())
                    out.push_back(w);
    return out;
}

// The hoop records of a wall's body parts and end members that name a grout sleeve.
std::vector<subwall_flatHoopSetting*> sleeveSettingsOf(const Wall_prefab3D& wall)
{
    std::vector<subwall_flatHoopSetting*> out;
    for (int32_t kind : {subwall_base::kFlat, subwall_base::kEndpoint})
        for (subwall_base* part : wall.subWallsOfKind(kind)) {
            subwall_flatHoopSetting* s = nullptr;
            if (auto* flat = dynamic_cast<subwall_flat*>(part))
                s = flat->hoopSetting.get();
            else if (auto* member = dynamic_cast<subwall_endpoint*>(part))
                s = member->hoopSetting.get();
            if (s && s->aPType == 5)
                out.push_back(s);
        }
    return out;
}

// The built-in items of a wall that name a record of the kind: every item for wall built-in
// types, cable boxes for cable-box types.
std::vector<WallBuildIn_base*> namedItemsOf(const Wall_prefab3D& wall, int kind)
{
    std::vector<WallBuildIn_base*> out;
    for (const auto* list : {&wall.buildIns, &wall.tubes})
        for (const auto& item : *list) {
            if (!item || item->removed || item->detached)
                continue;
            if (kind == kPropertyWallBuildIn || (kind == kPropertyCableBox && item->typeCode == WallBuildIn_CableBox::kTypeCode))
                out.push_back(item.get());
        }
    return out;
}

bool usesName(const Wall_prefab3D& wall, int kind, const std::string& name)
{
    switch (kind) {
    case kPropertyRingRebar:
        return wall.mainSetting && wall.mainSetting->ringTypeName == name;
    case kPropertyGroutSleeve:
        for (const subwall_flatHoopSetting* s : sleeveSettingsOf(wall))
            if (s->customApPropertyName == name)
                return true;
        return false;
    case kPropertyWallBuildIn:
    case kPropertyCableBox:
        for (const WallBuildIn_base* item : namedItemsOf(wall, kind))
            if (item->name == name)
                return true;
        return false;
    default:
        return false;
    }
}

// The outline loops of a panel that name a catalogue record: cable boxes (loop kind 3, the
// first name) and water stops (loop kind 4, the second name).
std::string* loopName(SingleLine& loop, int kind)
{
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
        const SearchResult* group = c.getSearchResult();
        return group && group->columnSettingName == name;
    }
    case kPropertyGroutSleeve:
        return s.bottomAnchorageType == 5 && s.groutSleeveName == name;
    case kPropertyRingRebar:
        return s.mRingTypeName == name;
    case kPropertyCableBox:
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

std::vector<NumberingMember> BuildingMembers::members(int32_t floorId, uint32_t typeFlag, bool coarse)
{
    std::vector<NumberingMember> out;
    for (const auto& floor : manager_.currentBuilding().floors) {
        if (!floor || floor->isRemoved() || static_cast<FloorLayer&>(*floor).floorId != floorId)
            continue;
        if (typeFlag == subPlate::kTypeFlag) {
            // The panels of the slab regions split into precast panels, each with its record.
            for (Plate* region : floor->childrenOfType<Plate>()) {
                if (region->isRemoved() || !region->splitIntoPanels)
                    continue;
                for (subPlate* panel : region->panels())
                    if (takesPartInNumbering(*panel))
                        out.push_back({panel->makeIdData(coarse), std::make_shared<MemberComponent>(panel->shared_from_this())});
            }
            continue;
        }
        for (const std::shared_ptr<BaseObject>& member : membersOf(*floor, typeFlag)) {
            if (!takesPartInNumbering(*member))
                continue;
            std::shared_ptr<IDData> data;
            if (typeFlag == 0x200)
                data = beamIdData(*member);
            if (typeFlag == Column2::kTypeFlag) {
                auto& column = static_cast<Column2&>(*member);
                if (column.layerColours)
                    data = column.getIdData();
            } else if (typeFlag == Stair::kPartTypeFlag) {
                data = static_cast<subStairStair&>(*member).getIdData();
            } else if (typeFlag == Wall_prefab3D::kTypeFlag) {
                data = static_cast<Wall_prefab3D&>(*member).makeIdData();
            }
            if (data)
                out.push_back({data, std::make_shared<MemberComponent>(member)});
        }
    }
    return out;
}

// ---- Numbering checks ----------------------------------------------------------------------------

namespace {

// The floor's two name groups of a member kind (first, second; the same twice for kinds of one
// group), or -1 for kinds the floor does not number.
std::pair<int, int> nameGroupsOfKind(uint32_t typeFlag)
{
    switch (typeFlag) {
    case 0x80000:
    case 0x100000: return {FloorLayer::kPanels, FloorLayer::kNonStandardPanels};
    case 0x200: return {FloorLayer::kBeamsKind1, FloorLayer::kBeamsKind2};
    case 0x100:
    case 0x400: return {FloorLayer::kStairParts, FloorLayer::kStairParts};
    case 0x8000: return {FloorLayer::kPrefabWalls, FloorLayer::kPrefabWalls};
    case 0x2000: return {FloorLayer::kColumns, FloorLayer::kColumns};
    default: return {-1, -1};
    }
}

}  // namespace

uint32_t BuildingMembers::numberingSettings() { return manager_.numberingOptions; }

std::vector<NumberingCheckFloor> BuildingMembers::floors(uint32_t typeFlag)
{
    std::vector<NumberingCheckFloor> out;
    for (const auto& object : manager_.currentBuilding().floors) {
        if (!object || object->isRemoved())
            continue;
        auto& floor = static_cast<FloorLayer&>(*object);
        NumberingCheckFloor entry;
        entry.startFloorNumber = floor.floorId + 1;
        entry.storeyCount = floor.storeyCount;
        if (const auto groups = nameGroupsOfKind(typeFlag); groups.first >= 0) {
            entry.kindPrefix = floor.nameTexts[groups.first].prefix;
            entry.secondKindPrefix = floor.nameTexts[groups.second].prefix;
        }
        const auto areas = floor.numberingAreasOfKind(typeFlag);
        // Slab panels stand under their regions, not on the floor: those of the regions split
        // into precast panels are checked, as they are numbered.
        std::vector<std::shared_ptr<BaseObject>> checked;
        if (typeFlag == subPlate::kTypeFlag) {
            for (Plate* region : floor.childrenOfType<Plate>())
                if (!region->isRemoved() && region->splitIntoPanels)
                    for (subPlate* panel : region->panels())
                        checked.push_back(panel->shared_from_this());
        } else {
            checked = membersOf(floor, typeFlag);
        }
        for (const std::shared_ptr<BaseObject>& member : checked) {
            if (!takesPartInNumbering(*member))
                continue;
            NumberingCheckItem item;
            item.number = effectiveNumber(*member);
            item.qualifiedName = makeQualifiedName(*member, true);
            item.groupNumber = identityGroup(*member);
            if (const std::shared_ptr<BaseObject> area = floor.numberingAreaOf(*member)) {
                const auto at = std::find(areas.begin(), areas.end(), area);
                if (at != areas.end()) {
                    item.areaIndex = int(at - areas.begin());
                    item.areaCaption = area->name;
                }
            }
            entry.items.push_back(std::move(item));
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// ---- Users of settings records -------------------------------------------------------------------

bool BuildingMembers::isNameInUse(int kind, const std::string& name)
{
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
    for (Wall_prefab3D* w : wallsOf(building))
        if (usesName(*w, kind, name))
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
                if (kind == kPropertyCableBox)
                    panel->resizeCableBoxLoops();
                else
                    panel->resizeWaterStopLoops();
                panel->requestOpeningsRefresh();
            }
    // Walls using the record build again what depends on it: lifting rings, sleeves in the body
    // parts, built-in items and their tubes.
    for (Wall_prefab3D* w : wallsOf(building))
        if (usesName(*w, kind, name)) {
            if (kind == kPropertyRingRebar)
                w->raiseFlags({1});
            else if (kind == kPropertyGroutSleeve)
                w->raiseFlags({6, 7});
            else
                w->raiseFlags({6, 7, 8});
            if (kind == kPropertyGroutSleeve)
                for (int32_t partKind : {subwall_base::kFlat, subwall_base::kEndpoint})
                    for (subwall_base* part : w->subWallsOfKind(partKind))
                        part->markBarsDirty();
            w->markRenderDataDirty();
        }
}

std::unordered_set<std::string> BuildingMembers::namesInUse(int kind, const std::vector<std::string>& candidates)
{
    if (kind != kPropertyBeamSection && kind != kPropertyBeamBuildIn)
        return PropertyLibraryUsers::namesInUse(kind, candidates);
    std::unordered_set<std::string> used;
    // At most one entry per record: no rehash while the beams are walked.
    used.reserve(candidates.size());
    collectBeamNamesInUse(manager_.currentBuilding(), kind, used);
    return used;
}

void BuildingMembers::removeTypeUses(int kind, const std::string& name)
{
    if (kind != kPropertyCableBox && kind != kPropertyWaterStop)
        return;
    const BuildingRecord& building = manager_.currentBuilding();
    for (subPlate* panel : panelsOf(building)) {
        auto& loops = panel->outlineShape().lines;
        const size_t before = loops.size();
        erase_if(loops, [&](SingleLine& loop) {
            const std::string* held = loopName(loop, kind);
            return held && *held == name;
        });
        if (loops.size() != before) {
            panel->markRenderDataDirty();
            panel->requestOpeningsRefresh();
        }
    }
    if (kind != kPropertyCableBox)
        return;
    removeBeamCableBoxes(building, name);
    for (Column2* c : columnsOf(building)) {
        const size_t before = c->builtIns.size();
        std::erase_if(c->builtIns, [&](const std::shared_ptr<WallBuildIn_base>& item) {
            return item && item->typeCode == WallBuildIn_CableBox::kTypeCode && item->name == name;
        });
        if (c->builtIns.size() != before) {
            c->requestRegeneration();
            c->markRenderDataDirty();
        }
    }
    for (Wall_prefab3D* w : wallsOf(building)) {
        bool removedAny = false;
        for (const auto& item : w->buildIns)
            if (item && item->typeCode == WallBuildIn_CableBox::kTypeCode && item->name == name) {
                item->unlinkAll();
                removedAny = true;
            }
        if (!removedAny)
            continue;
        std::erase_if(w->buildIns, [&](const std::shared_ptr<WallBuildIn_base>& item) {
            return item && item->typeCode == WallBuildIn_CableBox::kTypeCode && item->name == name;
        });
        std::erase_if(w->buildIns, [](const std::shared_ptr<WallBuildIn_base>& item) {
            return item && item->typeCode == WallBuildIn_HandHole::kTypeCode && item->getLinkedItems().empty();
        });
        w->raiseFlags({6, 7, 8});
        w->markRenderDataDirty();
    }
}

void BuildingMembers::renameReferences(int kind, const std::string& oldName, const std::string& newName)
{
    renameBeamReferences(manager_.currentBuilding(), kind, oldName, newName);
    for (Column2* c : columnsOf(manager_.currentBuilding())) {
        if (!usesName(*c, kind, oldName))
            continue;
        ColumnSetting2& s = *c->setting;
        switch (kind) {
        case kPropertyColumnSection:
            c->getSearchResult()->setColumnSettingName(newName);
            break;
        case kPropertyGroutSleeve:
            s.groutSleeveName = newName;
            break;
        case kPropertyRingRebar:
            s.mRingTypeName = newName;
            break;
        case kPropertyCableBox:
            for (const auto& item : c->builtIns)
                if (item && item->name == oldName)
                    item->name = newName;
            break;
        default:
            break;
        }
    }
    if (kind == kPropertyCableBox || kind == kPropertyWaterStop)
        for (subPlate* panel : panelsOf(manager_.currentBuilding()))
            for (SingleLine& loop : panel->outlineShape().lines)
                if (std::string* held = loopName(loop, kind); held && *held == oldName)
                    *held = newName;
    for (Wall_prefab3D* w : wallsOf(manager_.currentBuilding())) {
        if (!usesName(*w, kind, oldName))
            continue;
        if (kind == kPropertyRingRebar)
            w->mainSetting->ringTypeName = newName;
        if (kind == kPropertyGroutSleeve)
            for (subwall_flatHoopSetting* s : sleeveSettingsOf(*w))
                if (s->customApPropertyName == oldName)
                    s->customApPropertyName = newName;
        for (WallBuildIn_base* item : namedItemsOf(*w, kind))
            if (item->name == oldName)
                item->name = newName;
    }
}

}  // namespace zel
