// The regeneration driver of a column, its bar groups, weight, lifting capacities and the slots
// that refresh and show it.
#include <algorithm>
#include <mutex>

#include "catalogue/RingRebarProperty.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/DynamicRenderable.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/VisibilityFlags.h"

namespace zel {

namespace {

constexpr uint32_t kRegeneratedUserBits = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;

// Replaces only the reserved bits and keeps all other visibility flags. A null renderable is
// ignored, so callers can pass members that have not been made yet.
void setUserBits(DynamicRenderable* r, uint32_t value)
{
    if (r)
        r->setVisibilityFlags((r->getVisibilityFlags() & ~kRegeneratedUserBits) | (value & kRegeneratedUserBits));
}

}  // namespace

// ---- Bar groups ----------------------------------------------------------------------------------

RebarBatch* Column2::ensureRebarBatch(ColumnBarSlot slot, bool clear)
{
    const ColumnBarSlotInfo& info = columnBarSlotInfo(slot);
    RebarBatch* group = barSlot(slot);
    if (!group) {
        // An empty slot, or one whose group has left the column: a new group of our own.
        auto made = std::dynamic_pointer_cast<RebarBatch>(makeObjectByType(RebarBatch::kTypeFlag));
        // Covers a factory that returns nothing or an object of another type.
        if (!made)
            made = makeObject<RebarBatch>();
        addChild(made);
        barSlot(slot) = made;
        group = made.get();
        // Keeps the two highest option bits, sets 0x04000000 and clears the rest: 0xC0000123
        // becomes 0xC4000000.
        group->optionMask = (group->optionMask & 0xC0000000u) | 0x04000000u;
        group->updateQueryFlags(false);
        group->setLayerIndex(22);
    }
    // From here on the code also runs for a group that already existed, so its layer, options and
    // colours are set afresh by each call.
    if (info.layerOnEveryEnsure)
        group->setLayerIndex(info.layerIndex);
    if (info.clearsOptionBits)
        group->setOptionBits5(false);
    // Children follow the group's colours while it is marked (its propagate state).
    group->addColourFlags(0x1, group->isMarked());
    const std::array<float, 3> colour = columnBarColour(info.colourIndex);
    group->setSecondCustomColour({colour[0], colour[1], colour[2]});
    // The main colour is the second one at 70 percent: a component of 0.5 gives 0.35.
    group->setCustomColour({colour[0] * 0.7f, colour[1] * 0.7f, colour[2] * 0.7f});
    group->updateColours();
    if (clear)
        group->clear();
    return group;
}

// Leaves the slot with count live bars of the given kind and returns them. Bars of another kind
// are marked removed, removed ones of the right kind are brought back, and new ones are made only
// for the shortfall. With count 4 and six held bars, one of them of another kind, five come back,
// the fifth is removed again and four are returned.
std::vector<std::shared_ptr<RebarData>> Column2::ensureBarCount(ColumnBarSlot slot, int count, int32_t kind)
{
    RebarBatch* group = ensureRebarBatch(slot, false);
    std::vector<std::shared_ptr<RebarData>> all;
    {
        // The list is copied under the mutex and worked on outside it, so the lock is not held
        // while bars change state.
        std::lock_guard lock(group->mutex);
        all = group->rebars;
    }
    int wanted = 0;
    for (const auto& bar : all) {
        if (!bar)
            continue;
        const bool other = bar->kindFlag != kind;
        bar->setRemoved(other, true);
        wanted += other ? 0 : 1;
    }
    for (; wanted < count; ++wanted) {
        // The bar is made before the lock is taken; only the insertion into the shared list needs
        // it.
        auto bar = group->createRebarData(kind);
        {
            std::lock_guard lock(group->mutex);
            group->editRebars().push_back(bar);
        }
        group->markRenderDataDirty();
    }
    std::vector<std::shared_ptr<RebarData>> live = group->copyRebarList(true);
    // A negative count is raised to 0 before the conversion, as it would otherwise become a huge
    // size_t and no bar would be removed.
    for (size_t i = size_t(std::max(count, 0)); i < live.size(); ++i)
        live[i]->setRemoved(true, true);
    live.resize(std::min(live.size(), size_t(std::max(count, 0))));
    return live;
}

// ---- Regeneration --------------------------------------------------------------------------------

void Column2::regenerate()
{
    // A regeneration may change the column top: the label batch is placed again on the next
    // refresh.
    if (regenerationRequested)
        labelTextDirty = 1;
    updateRenderData();
    if (simplifiedOutline) {
        // An outline that cannot carry the section: the bars stay as they are and their steps
        // wait (their flags stay set) until the outline is sound again.
        regenerationRequested = 0;
        updateAll();
        return;
    }
    // The ring record is settled here, on the application thread, so that the lifting checks on
    // worker threads only ever look it up.
    if (ringsDirty && setting->mCreate_Ring)
        setting->normaliseRingType();
    // The order matters: placeLiftingRings calls the first two steps again before it places
    // anything, so the rings always come after the vertical bars and grout pipes.
    generateVerticalBars();
    routeGroutPipes();
    generateHoops();
    placeLiftingRings();
    placeAirOutletAndInserts();
    updateLabel();
    regenerationRequested = 0;
    updateAll();
}

// True as soon as one of these six groups holds a live bar. Rings, air outlets and inserts do not
// count.
bool Column2::hasDetailBars() const
{
    for (ColumnBarSlot slot : {ColumnBarSlot::VerticalCornerBars, ColumnBarSlot::VerticalBSideBars,
                               ColumnBarSlot::VerticalHSideBars, ColumnBarSlot::VerticalAddedBars, ColumnBarSlot::Hoops,
                               ColumnBarSlot::AddedHoops})
        if (const RebarBatch* group = barSlot(slot); group && !group->copyRebarList(true).empty())
            return true;
    return false;
}

// Volume times density, with 2500 as the density when there is no manager: a volume of 0.5 then
// gives 1250. Bar weight is added only if the manager asks for it, and only for slots whose info
// counts them.
float Column2::getWeight()
{
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    const float density = manager ? manager->concreteDensity : 2500.0f;
    float weight = getVolume() * density;
    if (manager && manager->includeBarWeight)
        for (int k = 0; k < kColumnBarSlotCount; ++k)
            if (columnBarSlotInfo(ColumnBarSlot(k)).countedInWeight && barSlots[size_t(k)])
                weight += barSlots[size_t(k)]->totalRebarWeight();
    return weight;
}

// Returns one value per ring, all equal because the setting has a single ring type. Without a ring
// record each value is 0, so two rings give two zeros; without a ring group the list is empty.
std::vector<float> Column2::getLiftingCapacities()
{
    if (!liftingRings)
        return {};
    const size_t rings = liftingRings->copyRingRebarList().size();
    const std::shared_ptr<RingRebarProperty> property = setting->ringProperty();
    return std::vector<float>(rings, property ? property->liftingCapacity() : 0.0f);
}

// Finds the extent of a loop in x and z, elements 0 and 2 of each point. Points at (0.1, 0.2) and
// (0.5, 0.1) in plan give x from 0.1 to 0.5 and z from 0.1 to 0.2. Fewer than two points return a
// default box.
HoopLoopBox hoopLoopPlanBox(const std::vector<std::array<float, 4>>& points)
{
    HoopLoopBox box;
    if (points.size() < 2)
        return box;
    box.minX = box.maxX = points[0][0];
    box.minZ = box.maxZ = points[0][2];
    for (const auto& p : points) {
        box.minX = std::min(box.minX, p[0]), box.maxX = std::max(box.maxX, p[0]);
        box.minZ = std::min(box.minZ, p[2]), box.maxZ = std::max(box.maxZ, p[2]);
    }
    // The box keeps a pointer to the caller's vector, which must therefore outlive it and not be a
    // temporary.
    box.loop = &points;
    return box;
}

// ---- Refresh and display -------------------------------------------------------------------------

void Column2::updateCollisionData()
{
    if (isRemoved())
        return;
    regenerate();
    updateBoxControlPoints();
    // Tested after the regeneration, so that a request raised during it is served in the same
    // call.
    if (!dirtyFlags[0])
        return;
    attachToScene();
    dirtyFlags[0] = 0;
    if (mesh)
        setCollisionMesh(mesh->bounds, mesh->positions, mesh->edges, nullptr);
}

void Column2::updateCollisionDataEx()
{
    if (isRemoved())
        return;
    regenerate();
    // This mesh has its own flag, so refreshing the edge data in updateCollisionData does not use
    // up the request for triangles.
    if (!dirtyFlags[1])
        return;
    attachToScene();
    placeLabel();
    dirtyFlags[1] = 0;
    if (mesh)
        setCollisionMeshEx(mesh->bounds, mesh->positions, mesh->polygonNormals, mesh->triangles,
                           mesh->trianglePolygons);
}

void Column2::setMarkedAndRefresh(bool value)
{
    setMarkedRecursive(value, value);
    updateQueryFlags(true);
    // While the column is highlighted its materials are left as they are.
    if (!(stateFlags & kHighlighted))
        updateMaterials();
    placeLabel();
    updateBoxControlPoints();
}

uint32_t Column2::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    // The base call does not recurse, because the bar groups are visited below, where each also
    // depends on a detail bit.
    const uint32_t r = BaseObject::updateVisibilityMask(viewMask, false);
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    // Without a manager all detail bits are set, so nothing is hidden on their account.
    const uint64_t d = manager ? manager->detailMask : ~uint64_t(0);
    const uint32_t own = (d & 0x8000000) ? r : 0;
    for (DynamicRenderable* movable : {lineRenderable, highlightLineRenderable, faceRenderable, seeThroughFaceRenderable})
        setUserBits(movable, own);
    if (labelText) {
        const bool shown = (d & 0x4000000) && (r & viewMask);
        // Layer numbers start at 1: layer 1 gives bit 0 and layer 22 gives bit 21. The mask with
        // 31 keeps the shift in range, so layer 0 ends up at bit 31.
        const uint32_t bit = shown ? 1u << ((uint32_t(labelText->layerIndex) - 1u) & 31u) : 0;
        for (DynamicRenderable* movable :
             {labelText->textRenderable(), labelText->frameRenderable(), labelText->cursorRenderable()})
            setUserBits(movable, bit);
    }
    for (int k = 0; k < kColumnBarSlotCount; ++k) {
        RebarBatch* group = barSlots[size_t(k)];
        if (!group)
            continue;
        // Slots 0 to 3 follow one detail bit, 4 and 5 another, and the rest a third, so a
        // reordering of the slots changes what each bit hides.
        const uint64_t bit = k <= 3 ? 0x2000 : k <= 5 ? 0x8000 : 0x10000000;
        // The group's mask is updated even when its detail bit is off; only the bits of its
        // renderables then go to 0.
        const uint32_t mask = group->updateVisibilityMask(viewMask, recurse);
        for (DynamicRenderable* movable : {group->lineRenderable, group->highlightLineRenderable, group->faceRenderable,
                                           group->seeThroughFaceRenderable})
            setUserBits(movable, (d & bit) ? mask : 0);
    }
    return r;
}

}  // namespace zel
