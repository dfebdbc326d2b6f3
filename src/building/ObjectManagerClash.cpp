// The object manager's part in the bar clash check: the whole-building check floor by floor,
// the periodic check of edited slab regions, and the clash marks, the clash points of the shown
// floor's reinforcement drawn as red crosses in one line renderable.
#include <algorithm>

#include "rebar/CheckToolSetting.h"
#include "building/ClashMarks.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarConflictProcessor.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "render/DynamicRenderable.h"
#include "render/HlmsDR.h"
#include "render/RenderManager.h"
#include "render/SceneNodePool.h"
#include "slab/subPlate.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

// A floor holds regions, beams and columns as direct children, while slab panels sit one level
// lower, under a region. The pending marks are on the panels, so code that clears or tests them
// has to go through the region.
constexpr uint32_t kClashSlabPanelFlag = 0x100000;
constexpr uint32_t kClashBeamFlag = 0x200;
constexpr uint32_t kClashColumnFlag = 0x2000;
constexpr uint32_t kClashRegionFlag = 0x80000;

// The members a floor's clash check takes: slab regions, then beams, then columns.
std::vector<std::shared_ptr<BaseObject>> clashMembers(const BaseObject& floor)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    // The flag order sets the order in which members are queued for the check. Moving the pointers
    // out empties only the local list, not the floor's own children.
    for (uint32_t flag : {kClashRegionFlag, kClashBeamFlag, kClashColumnFlag}) {
        auto list = liveChildrenOfType(floor, flag);
        out.insert(out.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    }
    return out;
}

// Children that carry the panel flag but are not a subPlate have no mark and are passed over.
void clearClashPending(const BaseObject& region)
{
    for (const auto& panel : liveChildrenOfType(region, kClashSlabPanelFlag))
        if (auto* p = dynamic_cast<subPlate*>(panel.get()))
            p->clashPending = 0;
}

bool anyClashPending(const BaseObject& region)
{
    for (const auto& panel : liveChildrenOfType(region, kClashSlabPanelFlag))
        if (const auto* p = dynamic_cast<const subPlate*>(panel.get()); p && p->clashPending)
            return true;
    return false;
}

// The bar groups of the slab panels and beams of the floor (panels sit under their slab regions).
void collectGroups(BaseObject& object, std::vector<RebarBatch*>& groups)
{
    for (const auto& child : object.getChildren()) {
        // A removed object hides its whole subtree: nothing below it is visited.
        if (child->isRemoved())
            continue;
        const uint32_t flag = child->getTypeFlag();
        // Under a panel or beam only direct children are taken. A bar group met anywhere else,
        // such as directly under a column, is neither listed nor walked into. The result holds raw
        // pointers, valid only while the floor's tree keeps the groups.
        if (flag == kClashSlabPanelFlag || flag == kClashBeamFlag) {
            for (const auto& part : child->getChildren())
                if (auto* group = dynamic_cast<RebarBatch*>(part.get()); group && !group->isRemoved())
                    groups.push_back(group);
        } else if (flag != RebarBatch::kTypeFlag) {
            collectGroups(*child, groups);
        }
    }
}

// The group holding the anchor plate of the group's first bent bar that has one (start first).
RebarBatch* anchorGroupOf(const RebarBatch& group)
{
    for (const auto& bar : group.copyBendRebarList()) {
        AnchorPlate* plate = bar->getEndAnchorPlate(true);
        if (!plate)
            plate = bar->getEndAnchorPlate(false);
        // The first plate found ends the search. If its owner is not a RebarBatch the cast gives
        // null, and later bars are not tried.
        if (plate)
            return dynamic_cast<RebarBatch*>(plate->owner);
    }
    return nullptr;
}

// With the depth test always passing, the marks show through concrete and bars in front of them.
// Since they write no depth, they hide nothing drawn after them.
VORN::HlmsMacroblock overlayMacroblock()
{
    VORN::HlmsMacroblock macro;
    macro.mDepthWrite = false;
    macro.mDepthFunc = VORN::CMPF_ALWAYS_PASS;
    macro.mCullMode = VORN::CULL_NONE;
    return macro;
}

}  // namespace

// ---- Clash checks -----------------------------------------------------------------------------

void ObjectManager::checkBuildingClashes(bool report, bool withinObjects, bool betweenObjects,
                                         const std::array<VORN::Plane, 6>* clipPlanes)
{
    RebarConflictProcessor* processor = RebarConflictProcessor::instance();
    // A copy: a floor that goes while the check runs stays alive until it has ended.
    const std::vector<std::shared_ptr<BaseObject>> floors = currentBuilding().floors;
    // Read once, so every floor of this run uses the same setting.
    const int tool = readCheckToolSetting();
    if (processor) {
        // The results of the whole building go first, so that no member drops the results that
        // a neighbour's check of an earlier floor wrote onto its bars.
        for (const auto& floor : floors)
            for (const auto& member : clashMembers(*floor)) {
                // Beams and columns have their results cleared on themselves, a region through
                // each of its live panels.
                if (member->getTypeFlag() != kClashRegionFlag) {
                    RebarConflictProcessor::clearObjectClashResults(*member);
                    continue;
                }
                for (const auto& panel : liveChildrenOfType(*member, kClashSlabPanelFlag))
                    RebarConflictProcessor::clearObjectClashResults(*panel);
            }
        // The planes are copied into the shared processor. Without planes the old ones stay stored
        // but are switched off by the flag.
        processor->clipActive = clipPlanes != nullptr;
        if (clipPlanes)
            processor->clipPlanes = *clipPlanes;
        processor->checkWithinGroup = true;
    }
    bool first = true;
    for (const auto& floor : floors) {
        // An installed hook replaces the queueing and the run for each floor. The processor's
        // earlier clearing and clip setup still apply, but the pending marks are then not cleared
        // here.
        if (runClashCheck) {
            runClashCheck(*floor, first, tool, withinObjects, betweenObjects);
        } else if (processor) {
            // Each floor is queued and run before the next one is queued. Clearing a region's
            // marks here keeps the periodic check from queueing it again for the same edit.
            for (const auto& member : clashMembers(*floor)) {
                if (betweenObjects)
                    processor->addNeighbourPairs(member, true);
                if (withinObjects)
                    processor->addSelfCheckObject(member, true);
                if (member->getTypeFlag() == kClashRegionFlag)
                    clearClashPending(*member);
            }
            processor->run(first, tool);
        }
        first = false;
    }
    // The periodic check uses the same processor instance, so clipping left on would also limit
    // its later runs.
    if (processor)
        processor->clipActive = false;
    if (!report)
        return;
    if (reportClashes)
        reportClashes();
    else if (processor)
        processor->reportTiming();
}

void ObjectManager::runAutomaticClashCheck()
{
    RebarConflictProcessor* processor = RebarConflictProcessor::instance();
    // Returning here leaves the pending marks set, so the edited regions are picked up by a later
    // call.
    if (!processor || (!processor->selfObjects.empty() && !processor->objectPairs.empty()))
        return;
    for (const auto& record : buildings) {
        // Only the first shown floor of each building is looked at. Marks on other floors wait
        // until their floor is the one shown.
        BaseObject* floor = record ? record->shownFloor() : nullptr;
        if (!floor)
            continue;
        const auto regions = liveChildrenOfType(*floor, kClashRegionFlag);
        // One pending panel is enough to queue the whole region, both against its neighbours and
        // against itself.
        for (const auto& region : regions)
            if (anyClashPending(*region)) {
                processor->addNeighbourPairs(region, false);
                processor->addSelfCheckObject(region, false);
            }
        for (const auto& region : regions)
            clearClashPending(*region);
    }
    // Queues that stay empty only restart the timers.
    processor->run(true, processor->selfObjects.empty() && processor->objectPairs.empty() ? 0 : readCheckToolSetting());
}

// ---- Clash marks -------------------------------------------------------------------------------

void collectClashPoints(ClashPointMap& map, const ConflicData_Base& item)
{
    // Each record refers to the other object weakly, so collecting points does not prolong its
    // life. The item itself is identified by the address of its ConflicData_Base part, whether it
    // is a bar, a truss or a plate.
    std::vector<ClashRecord> records;
    records.reserve(item.clashEntries.size());
    for (const ClashEntry& entry : item.clashEntries)
        records.push_back({std::weak_ptr<const void>(entry.other), {entry.point.x, entry.point.y, entry.point.z}});
    collectClashPoints(map, static_cast<const void*>(&item), records);
}

// The renderable and datablock are made on first use and reused by later calls; only the geometry
// is rebuilt each time. Without a shown floor, or without a scene when the renderable has yet to
// be made, the call returns before changing the drawing.
void ObjectManager::refreshClashMarks()
{
    BaseObject* floor = currentBuilding().shownFloor();
    if (!floor)
        return;
    if (!clashMarkRenderable) {
        VORN::SceneManager* scene = modelScene();
        if (!scene)
            return;
        auto* r = static_cast<DynamicRenderable*>(scene->createMovableObject(
            DynamicRenderableFactory::FACTORY_TYPE_NAME, scene->_getEntityMemoryManager(VORN::SCENE_DYNAMIC)));
        r->setRenderQueueGroup(19);
        r->setColour({1.0f, 0.0f, 0.0f, 1.0f}, 1);
        // On the root node the marks follow no floor's own node, so one renderable serves
        // whichever floor is shown.
        scene->getRootSceneNode()->attachObject(r);
        clashMarkRenderable = r;
    }
    if (!clashMarkDatablock) {
        RenderManager* render = RenderManager::getSingletonPtr();
        if (HlmsDR* dr = render ? render->hlmsDR : nullptr) {
            // ObjectManager::clear() drops the pointer without destroying the datablock, so one
            // may still exist under this name. It is looked up before a new one is made.
            clashMarkDatablock = dr->getDRDatablock(kClashMarkDatablock);
            if (!clashMarkDatablock) {
                clashMarkDatablock =
                    dr->createDRDatablock(kClashMarkDatablock, overlayMacroblock(), VORN::HlmsBlendblock(), {});
                clashMarkDatablock->setDrawKind(1);  // plain lines; renderables pick the variant again
            }
        }
    }

    std::vector<RebarBatch*> groups;
    collectGroups(*floor, groups);
    std::vector<RebarBatch*> anchorGroups;
    // Plates are reached through the bent bars that end in them. A holder shared by two groups is
    // listed twice.
    for (RebarBatch* group : groups)
        if (RebarBatch* holder = anchorGroupOf(*group))
            anchorGroups.push_back(holder);

    ClashPointMap points;
    for (RebarBatch* group : groups) {
        for (const auto& bar : group->copyRebarList(true))
            collectClashPoints(points, *bar);
        for (const auto& truss : group->copyWalkingList())
            collectClashPoints(points, *truss);
    }
    for (RebarBatch* group : anchorGroups)
        for (const auto& plate : group->collectAnchorPlates())
            collectClashPoints(points, *plate);

    DynamicRenderable* r = clashMarkRenderable;
    // Emptied before the test for points, so a floor whose last clash has gone loses its old
    // crosses.
    r->clearGeometry();
    if (!points.empty()) {
        auto positions = std::make_shared<Vector3Array>();
        auto indices = std::make_shared<IndexArray>();
        VORN::Aabb bounds = VORN::Aabb::BOX_NULL;
        for (const VORN::Vector3& p : clashMarkPositions(points)) {
            // The index is the size before the position is added: the first point gets 0, the
            // second 1. Swapping these two lines would shift every index by one and leave the last
            // pointing past the end.
            indices->push_back(int32_t(positions->size()));
            positions->push_back(p);
            bounds.merge(p);
        }
        r->setLines(positions, indices, bounds);
        r->setVisible(true);
        r->setDatablock(kClashMarkDatablock);
    }
    // Also requested when no points were found, so that the removal of old marks becomes visible.
    requestRedraw();
}

}  // namespace zel
