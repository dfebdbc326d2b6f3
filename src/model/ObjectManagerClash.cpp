// The clash marks of the object manager: the clash points of the shown floor's reinforcement
// drawn as red crosses in one line renderable.
#include <algorithm>

#include "model/BaseObject.h"
#include "model/ClashMarks.h"
#include "model/ObjectManager.h"
#include "model/SceneNodePool.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "render/DynamicRenderable.h"
#include "render/HlmsDR.h"
#include "render/RenderManager.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

// Gathers the bar groups under the shown floor's slab panels and beams, turns the clash entries of
// their bars, trusses and anchor plates into one shared point map, and draws the positions derived
// from that map as lines. Each refresh rebuilds the geometry from scratch, while the renderable
// and its datablock are kept between calls. The object tree is only read.
constexpr uint32_t kSlabPanelFlag = 0x100000;
constexpr uint32_t kBeamFlag = 0x200;

// The bar groups of the slab panels and beams of the floor (panels sit under their slab regions).
void collectGroups(BaseObject& object, std::vector<RebarBatch*>& groups)
{
    // A removed child hides its whole subtree. The walk stops at a panel or beam and takes only
    // its direct bar groups; a bar group met under another parent is passed over.
    for (const auto& child : object.getChildren()) {
        if (child->isRemoved())
            continue;
        const uint32_t flag = child->getTypeFlag();
        if (flag == kSlabPanelFlag || flag == kBeamFlag) {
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
    // The first plate found decides: if its owner is not a RebarBatch the result is null, and
    // later bars are not tried.
    for (const auto& bar : group.copyBendRebarList()) {
        AnchorPlate* plate = bar->getEndAnchorPlate(true);
        if (!plate)
            plate = bar->getEndAnchorPlate(false);
        if (plate)
            return dynamic_cast<RebarBatch*>(plate->owner);
    }
    return nullptr;
}

// With the depth test always passing, the crosses show through the concrete and bars in front of
// them; without depth writes they hide nothing drawn later.
VORN::HlmsMacroblock overlayMacroblock()
{
    VORN::HlmsMacroblock macro;
    macro.mDepthWrite = false;
    macro.mDepthFunc = VORN::CMPF_ALWAYS_PASS;
    macro.mCullMode = VORN::CULL_NONE;
    return macro;
}

}  // namespace

void collectClashPoints(ClashPointMap& map, const ConflicData_Base& item)
{
    std::vector<ClashRecord> records;
    records.reserve(item.clashEntries.size());
    // The records hold the other item weakly, so the point map does not keep a deleted bar alive.
    for (const ClashEntry& entry : item.clashEntries)
        records.push_back({std::weak_ptr<const void>(entry.other), {entry.point.x, entry.point.y, entry.point.z}});
    // The key is the address of the ConflicData_Base part, which gives bars, trusses and plates
    // the same kind of identity.
    collectClashPoints(map, static_cast<const void*>(&item), records);
}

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
        // Attached to the root node rather than the floor's, so the positions are not shifted by
        // any floor's own node.
        scene->getRootSceneNode()->attachObject(r);
        clashMarkRenderable = r;
    }
    if (!clashMarkDatablock) {
        RenderManager* render = RenderManager::getSingletonPtr();
        if (HlmsDR* dr = render ? render->hlmsDR : nullptr) {
            // Looked up by name before creating, because the datablock may already exist when the
            // cached pointer is null. Without a renderer the pointer stays null and the next
            // refresh tries again.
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
    // Cleared before the test for points, so a floor without clashes loses the crosses of the
    // previous refresh.
    r->clearGeometry();
    if (!points.empty()) {
        auto positions = std::make_shared<Vector3Array>();
        auto indices = std::make_shared<IndexArray>();
        VORN::Aabb bounds = VORN::Aabb::BOX_NULL;
        for (const VORN::Vector3& p : clashMarkPositions(points)) {
            // Each vertex gets its own index, taken before the push: the first is 0, the second 1,
            // and none is shared.
            indices->push_back(int32_t(positions->size()));
            positions->push_back(p);
            bounds.merge(p);
        }
        r->setLines(positions, indices, bounds);
        r->setVisible(true);
        r->setDatablock(kClashMarkDatablock);
    }
    // Also needed when no points were found, so that erased crosses leave the screen.
    requestRedraw();
}

}  // namespace zel
