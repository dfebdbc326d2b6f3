#include "building/BuildingMembersBeams.h"

#include <algorithm>
#include <vector>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "recognition/SearchResult.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

std::vector<Beam2*> beamsOf(const BuildingRecord& building)
{
    // The typed collector leaves out removed children and, by testing the floor's owner chain
    // once, the children of a removed floor: no beam needs its own walk up the chain.
    std::vector<Beam2*> out;
    for (const auto& floor : building.floors)
        if (floor) {
            const std::vector<Beam2*> beams = floor->childrenOfType<Beam2>();
            out.insert(out.end(), beams.begin(), beams.end());
        }
    return out;
}

bool beamUsesName(Beam2& beam, int kind, const std::string& name)
{
    switch (kind) {
    case kPropertyBeamSection: {
        const SearchResult* group = beam.getSearchResult();
        return group && group->beamSettingName == name;
    }
    case kPropertyRingRebar:
        return beam.setting->mRingTypeName == name;
    case kPropertyBeamBuildIn:
        return std::any_of(beam.builtIns.begin(), beam.builtIns.end(),
                           [&](const auto& item) { return item && !item->removed && item->name == name; });
    default:
        return false;
    }
}

}  // namespace

std::shared_ptr<IDData> beamIdData(BaseObject& member)
{
    auto* beam = dynamic_cast<Beam2*>(&member);
    if (!beam || !beam->isPrecast())
        return nullptr;
    return beam->makeIdData();
}

bool beamsUseName(const BuildingRecord& building, int kind, const std::string& name)
{
    for (Beam2* b : beamsOf(building))
        if (beamUsesName(*b, kind, name))
            return true;
    return false;
}

void collectBeamNamesInUse(const BuildingRecord& building, int kind, std::unordered_set<std::string>& names)
{
    // Floor by floor: the beams need not be gathered into one list first.
    for (const auto& floor : building.floors) {
        if (!floor)
            continue;
        for (Beam2* b : floor->childrenOfType<Beam2>()) {
            switch (kind) {
            case kPropertyBeamSection:
                if (const SearchResult* group = b->getSearchResult())
                    names.insert(group->beamSettingName);
                break;
            case kPropertyRingRebar:
                names.insert(b->setting->mRingTypeName);
                break;
            case kPropertyBeamBuildIn:
                for (const auto& item : b->builtIns)
                    if (item && !item->removed)
                        names.insert(item->name);
                break;
            default:
                break;
            }
        }
    }
}

bool removeBeamCableBoxes(const BuildingRecord& building, const std::string& name)
{
    bool any = false;
    for (Beam2* b : beamsOf(building)) {
        const size_t before = b->builtIns.size();
        std::erase_if(b->builtIns, [&](const std::shared_ptr<WallBuildIn_base>& item) {
            return item && item->typeCode == WallBuildIn_CableBox::kTypeCode && item->name == name;
        });
        if (b->builtIns.size() != before) {
            any = true;
            b->dirtyBuiltIns = b->dirtyDimensions = 1;
            b->markRenderDataDirty();
        }
    }
    return any;
}

void refreshBeamUsers(const BuildingRecord& building, int kind, const std::string& name)
{
    for (Beam2* b : beamsOf(building)) {
        if (!beamUsesName(*b, kind, name))
            continue;
        if (kind == kPropertyRingRebar) {
            b->dirtyRings = 1;
        } else if (kind == kPropertyBeamBuildIn) {
            b->dirtyBuiltIns = b->dirtyDimensions = 1;
        } else {
            b->markRenderDataDirty();
            b->markAllStepsDirty();
        }
    }
}

void renameBeamReferences(const BuildingRecord& building, int kind, const std::string& oldName,
                          const std::string& newName)
{
    for (Beam2* b : beamsOf(building)) {
        if (!beamUsesName(*b, kind, oldName))
            continue;
        if (kind == kPropertyBeamSection) {
            SearchResult* group = b->getSearchResult();
            group->beamSettingName = newName;
            group->labelsDirty = true;
        } else if (kind == kPropertyRingRebar) {
            b->setting->mRingTypeName = newName;
        } else if (kind == kPropertyBeamBuildIn) {
            for (const auto& item : b->builtIns)
                if (item && item->name == oldName)
                    item->name = newName;
        }
    }
}

}  // namespace zel
