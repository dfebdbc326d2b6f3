#include "building/ProjectMerge.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr uint32_t kMergeColumnFlag = 0x2000;
constexpr uint32_t kMergeBeamFlag = 0x200;
constexpr uint32_t kMergePlateFlag = 0x80000;
constexpr uint32_t kMergeStairFlag = 0x100;
constexpr uint32_t kMergeWallFlags[] = {0x4000, 0x8000, 0x10000};

// Result lists of BPCSearch handed over per kind: columns 1; walls 2 and 3; beams 4; slab
// regions 5 and the items inside slab regions 6 to 10 (holes, holes keeping the bars, cable
// boxes, water stops, outline items), which the regions link and so must follow them.
std::vector<int> mergedResultLists(const MergeKinds& kinds)
{
    std::vector<int> lists;
    if (kinds.columns)
        lists.push_back(1);
    if (kinds.walls) {
        lists.push_back(2);
        lists.push_back(3);
    }
    if (kinds.beams)
        lists.push_back(4);
    if (kinds.plates)
        for (int list = 5; list <= 10; ++list)
            lists.push_back(list);
    return lists;
}

// Lists whose results have a display model that moves with them.
bool listHasModels(int list) { return list >= 1 && list <= 5; }

// The slab settings in force on a floor: its own, else the project's default.
std::shared_ptr<plateSetting> floorSettingsInForce(const FloorLayer& floor)
{
    if (auto own = std::atomic_load(&floor.ownSlabSettings))
        return own;
    return projectDefaultPlateSetting();
}

// Moves the result's own points. SearchResult::translate also carries its display model, the
// objects made from it and its linked items along; here every item is moved once on its own and
// the objects are placed afterwards, so the item links are set aside while the result moves.
void translateResultAlone(SearchResult& result, const Vector3& offset)
{
    SearchResult::LinkList held[4];
    SearchResult::LinkList* lists[4] = {&result.holes, &result.cableBoxes, &result.waterStops, &result.outlineItems};
    for (int i = 0; i < 4; ++i)
        held[i].swap(*lists[i]);
    result.translate(offset, nullptr);
    for (int i = 0; i < 4; ++i)
        held[i].swap(*lists[i]);
}

// Moves every vertex of a drawing entity in plan.
void translateEntity(BaseObject& item, const Vector3& offset)
{
    auto* shape = dynamic_cast<Shape3D*>(&item);
    if (!shape || !shape->outline)
        return;
    for (SingleLine& line : shape->outline->lines)
        for (auto& v : line.vertices) {
            v.x += offset.x;
            v.z += offset.z;
        }
    shape->markRenderDataDirty();
}

// Moves every text of a group by the offset, given in the frame the group's node lives in.
void translateTextGroup(TextBatch& group, const Vector3& offset)
{
    const Vector3 local = group.getOrientation().Inverse() * offset;
    if (local.x == 0.0f && local.y == 0.0f && local.z == 0.0f)
        return;
    for (const auto& element : group.snapshot()) {
        element->setPosition(element->position + local);
        element->geometryDirty = true;
    }
    group.markDirty();
}

void handOverDrawing(FloorLayer& source, FloorLayer& target, const MergeKinds& kinds, const Vector3& offset)
{
    const auto from = source.mainReferenceDrawing;
    if (!from || (!kinds.referenceDrawing && !kinds.referenceTexts))
        return;
    if (!target.mainReferenceDrawing)
        target.mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
    StrReferenceGraph& into = *target.mainReferenceDrawing;
    if (kinds.referenceDrawing) {
        // Taken out of the source from the back of its child list, so that no removal shifts
        // the children behind it (a floor holds thousands of drawing entities).
        std::vector<BaseObject*> taken;
        for (auto& [layer, items] : from->entityLayerMap)
            for (const auto& item : items)
                if (item)
                    taken.push_back(item.get());
        for (auto it = taken.rbegin(); it != taken.rend(); ++it)
            source.removeChild(*it, false);
        for (auto& [layer, items] : from->entityLayerMap) {
            auto& list = into.entityLayerMap[layer];
            into.entityLayers.insert(layer);
            for (const auto& item : items) {
                if (!item)
                    continue;
                translateEntity(*item, offset);
                target.addChild(item);
                list.push_back(item);
            }
        }
        from->entityLayerMap.clear();
    }
    if (kinds.referenceTexts) {
        for (auto& [layer, groups] : from->textLayerMap) {
            auto& list = into.textLayerMap[layer];
            into.textLayers.insert(layer);
            for (const auto& group : groups) {
                if (!group)
                    continue;
                translateTextGroup(*group, offset);
                if (VORN::SceneNode* node = target.sceneNode())
                    group->attachToNode(node);
                list.push_back(group);
            }
        }
        from->textLayerMap.clear();
    }
}

int handOverFloor(FloorLayer& source, FloorLayer& target, const MergeKinds& kinds, const Vector3& offset)
{
    const auto sourceSettings = floorSettingsInForce(source);
    const auto targetSettings = floorSettingsInForce(target);
    const bool sameSettings = sourceSettings && targetSettings && *sourceSettings == *targetSettings;

    // Members of the ticked kinds change floors.
    std::vector<std::shared_ptr<BaseObject>> members;
    for (const auto& child : source.getChildren())
        if (child && !child->isRemoved() && isMergedKind(child->getTypeFlag(), kinds))
            members.push_back(child);

    // Recognition results follow, with their display models.
    std::vector<std::shared_ptr<SearchResult>> results;
    std::vector<std::shared_ptr<BaseObject>> models;
    if (source.search && target.search) {
        for (int list : mergedResultLists(kinds)) {
            auto& taken = source.search->list(list);
            auto& into = target.search->list(list);
            for (const auto& result : taken) {
                if (!result)
                    continue;
                result->ownerFloor = &target;
                into.push_back(result);
                results.push_back(result);
                if (!listHasModels(list))
                    continue;
                std::shared_ptr<BaseObject> model = result->getModel();
                if (!model)
                    continue;
                if (model->getOwner().lock().get() == &source)
                    source.removeChild(model.get(), false);
                if (model->getOwner().lock().get() != &target)
                    target.addChild(model);
                models.push_back(model);
            }
            taken.clear();
        }
    }

    // Every object moves by the offset exactly once: the members and models are placed from
    // their positions before the move, whatever the results' own moves did to them, and other
    // objects a result drags along (made from it but not merged) go back where they were.
    std::map<BaseObject*, std::pair<std::shared_ptr<BaseObject>, Vector3>> before;
    std::set<BaseObject*> moving;
    const auto remember = [&](const std::shared_ptr<BaseObject>& object) {
        if (object)
            before.try_emplace(object.get(), object, object->getPosition());
    };
    for (const auto& member : members) {
        remember(member);
        moving.insert(member.get());
    }
    for (const auto& model : models) {
        remember(model);
        moving.insert(model.get());
    }
    for (const auto& result : results)
        for (const auto& object : result->linkedObjects())
            remember(object);
    for (const auto& result : results)
        translateResultAlone(*result, offset);
    for (const auto& [plain, entry] : before) {
        const Vector3 place = moving.count(plain) ? entry.second + offset : entry.second;
        entry.first->setPosition(place, false, false);
    }
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        source.removeChild(it->get(), false);
    for (const auto& member : members)
        target.addChild(member);

    handOverDrawing(source, target, kinds, offset);

    for (const auto& member : members) {
        member->needsRefresh = 1;
        member->markRenderDataDirty();
        auto* plate = dynamic_cast<Plate*>(member.get());
        if (!plate)
            continue;
        if (!sameSettings && !std::atomic_load(&plate->ownSetting) && sourceSettings)
            plate->setOwnSetting(*sourceSettings);
        for (subPlate* panel : plate->childrenOfType<subPlate>())
            queueObjectUpdate(*panel);
    }
    if (target.search)
        target.search->rebuildLinks();
    return int(members.size());
}

}  // namespace

bool isMergedKind(uint32_t typeFlag, const MergeKinds& kinds)
{
    switch (typeFlag) {
    case kMergeColumnFlag: return kinds.columns;
    case kMergeBeamFlag: return kinds.beams;
    case kMergePlateFlag: return kinds.plates;
    case kMergeStairFlag: return kinds.stairs;
    default: break;
    }
    for (uint32_t wall : kMergeWallFlags)
        if (typeFlag == wall)
            return kinds.walls;
    return false;
}

MergeChoiceCheck checkMergeChoice(const std::vector<int>& choice, int sourceFloorCount)
{
    std::set<int> chosen;
    bool twice = false;
    for (int source : choice) {
        if (source < 0 || source >= sourceFloorCount)
            continue;
        twice = twice || !chosen.insert(source).second;
    }
    if (chosen.empty())
        return MergeChoiceCheck::NoFloorChosen;
    return twice ? MergeChoiceCheck::FloorChosenTwice : MergeChoiceCheck::Ok;
}

Vector3 mergeOffset(const Vector3& basePoint1, const Vector3& basePoint2, const Vector3& shift)
{
    return Vector3(basePoint2.x - basePoint1.x + shift.x, 0.0f, basePoint2.z - basePoint1.z + shift.z);
}

int handOverMergedFloors(BuildingRecord& source, BuildingRecord& target, const std::vector<int>& choice,
                         const MergeKinds& kinds, const Vector3& offset)
{
    if (&source == &target)
        return 0;
    int moved = 0;
    const size_t rows = std::min(choice.size(), target.floors.size());
    for (size_t j = 0; j < rows; ++j) {
        const int i = choice[j];
        if (i < 0 || size_t(i) >= source.floors.size())
            continue;
        auto* from = dynamic_cast<FloorLayer*>(source.floors[size_t(i)].get());
        auto* into = dynamic_cast<FloorLayer*>(target.floors[j].get());
        if (from && into)
            moved += handOverFloor(*from, *into, kinds, offset);
    }
    return moved;
}

}  // namespace zel
