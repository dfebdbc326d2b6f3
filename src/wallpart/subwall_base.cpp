/*
 * Keeps a wall part's body mesh, bar groups and weight-reducing blocks in step with its size,
 * settings and neighbours, and saves, loads and undoes them. Changes set dirty flags; the
 * collision updates later lay the pending bars through generateRebars, whose version here is
 * empty, then refresh the mesh and hand it over. Bar groups are children of the part, reached
 * again through raw slot pointers, and their bars are reused by place in the list. Questions about
 * neighbours go through the owning wall and its ordered segments, so a part without a wall gets
 * empty answers. Undo keeps either the full record as text or a lighter settings state, taken
 * before the edit; restoring either one marks the bars to be laid again.
 */
#include "wallpart/subwall_base.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/ObjectRecordText.h"
#include "model/UndoRecords.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "render/DynamicRenderable.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/VisibilityFlags.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/BarCranking.h"
#include "wallpart/WallBarPositions.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/WallPartBodyMesh.h"
#include "wallpart/WallPartSettingsState.h"
#include "wallpart/WeightReduceLayout.h"
#include "wallpart/subwall_WeightReduce.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"

namespace zel {

namespace {

// getTypeFlag returns a reference, so the flag needs storage here that outlives the call.
const uint32_t kPartTypeFlag = subwall_base::kTypeFlag;

// The least a block record can occupy: the object record's id and the grade.
constexpr size_t kMinBlockRecordBytes = 2;

// Red, green and blue in 0 to 255, picked by the colour index that the bar-group functions pass
// along; wallPartBarColour scales them to 0 to 1.
constexpr std::array<std::array<uint8_t, 3>, 12> kBarColours{{{86, 86, 86},
                                                              {166, 76, 91},
                                                              {248, 216, 33},
                                                              {0, 143, 205},
                                                              {172, 64, 167},
                                                              {89, 105, 97},
                                                              {245, 90, 79},
                                                              {87, 183, 81},
                                                              {107, 138, 189},
                                                              {36, 36, 36},
                                                              {77, 98, 139},
                                                              {50, 98, 150}}};

// The box of a bar's centre line, moved by the bar offset and the batch position.
// The boxes of a bar's runs (the lines of its shape, hidden lines left out), shifted by the bar's
// offset and the batch position: a bar split by an opening gives one box on each side of it.
std::vector<std::pair<VORN::Vector3, VORN::Vector3>> barRunBoxes(const RebarData& bar,
                                                                 const VORN::Vector3& batchPosition)
{
    std::vector<std::pair<VORN::Vector3, VORN::Vector3>> out;
    for (const SingleLine& line : bar.shape.lines) {
        if (line.kind != 0 || line.vertices.empty())
            continue;
        VORN::Vector3 mx, mn;
        // getBounds gives the maximum first, while the pair is stored low corner first; the
        // callers unpack it as lo, hi.
        line.getBounds(mx, mn);
        out.emplace_back(mn + bar.offset + batchPosition, mx + bar.offset + batchPosition);
    }
    return out;
}

// Plain pointers into the child list: the part keeps ownership, so the result holds only while
// those children stay attached. The exact type flag is what makes the static cast valid.
std::vector<RebarBatch*> childBatches(const BaseObject& part)
{
    std::vector<RebarBatch*> out;
    for (const auto& child : part.getChildren())
        if (child && child->getTypeFlag() == RebarBatch::kTypeFlag)
            out.push_back(static_cast<RebarBatch*>(child.get()));
    return out;
}

// Tells whether a box misses the rectangle in elevation; a is its low corner and b its high one. A
// null rectangle sets no limit, so nothing is outside it. The comparisons are strict, so a box
// that just touches counts as inside: with right = 3, a box starting at x = 3 is still taken.
bool outside(const ElevationRect* r, const VORN::Vector3& a, const VORN::Vector3& b)
{
    return r && (b.y < r->bottom || a.y > r->top || b.x < r->left || a.x > r->right);
}

// The first record of an edit is pushed and becomes the group (a refused push leaves the slot
// empty); later ones are its children.
void addToPartUndoGroup(UndoBase*& group, UndoBase* record)
{
    if (!record)
        return;
    if (group) {
        group->addChild(record);
        return;
    }
    group = pushIfAsked(record, true);
}

}  // namespace

// An index outside the table falls back to entry 0 instead of reading past it. Index 2, for
// example, gives 248, 216, 33, which becomes about 0.973, 0.847, 0.129.
std::array<float, 3> wallPartBarColour(int index)
{
    const auto& c = kBarColours[index >= 0 && index < int(kBarColours.size()) ? size_t(index) : 0];
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f};
}

// Sorts the lines by the coordinate across their direction, then by their start, so that lines
// lying on one another become neighbours and a single pass can fold them together. With horizontal
// lines, y0 values of 1.1996 and 1.2004 both round to key 1200 and count as the same row.
void mergeBarLines(std::vector<ProssableShroudingArea>& lines, bool horizontal)
{
    // The grid key makes the order a strict weak order (values within 0.001 of each other may
    // fall on two neighbouring grid lines; they are then kept apart, never mis-sorted).
    auto cross = [horizontal](const ProssableShroudingArea& a) { return horizontal ? a.y0 : a.x0; };
    auto start = [horizontal](const ProssableShroudingArea& a) { return horizontal ? a.x0 : a.y0; };
    auto end = [horizontal](const ProssableShroudingArea& a) { return horizontal ? a.x1 : a.y1; };
    auto key = [&](const ProssableShroudingArea& a) { return std::llround(double(cross(a)) * 1000.0); };
    std::stable_sort(lines.begin(), lines.end(), [&](const ProssableShroudingArea& a, const ProssableShroudingArea& b) {
        const long long ka = key(a), kb = key(b);
        if (ka != kb)
            return ka < kb;
        return start(a) < start(b);
    });
    std::vector<ProssableShroudingArea> kept;
    kept.reserve(lines.size());
    for (const ProssableShroudingArea& p : lines) {
        if (!kept.empty()) {
            ProssableShroudingArea& q = kept.back();
            // The last kept line absorbs this one when both have the same key and this one starts
            // no later than the kept one ends. The kept line's depth range then grows to cover
            // both, so bars at z = -0.05 and z = 0.05 in one row leave a line with z0 = -0.05 and
            // z1 = 0.05.
            if (key(q) == key(p) && start(p) <= end(q)) {
                q.z0 = std::min(q.z0, p.z0);
                q.z1 = std::max(q.z1, p.z1);
                continue;
            }
        }
        kept.push_back(p);
    }
    lines = std::move(kept);
}

// The mesh is created with the part, because the update methods below dereference bodyMesh without
// testing it. updateColours comes last so that it sees both colours and the flag.
subwall_base::subwall_base() : bodyMesh(std::make_shared<MoveableMesh>())
{
    layerIndex = 6;
    setCustomColour({0.0703125f, 0.185546875f, 0.234375f});
    setSecondCustomColour({0.14117648f, 0.37254903f, 0.47058824f});
    colourFlags |= 0x1;
    updateColours();
}

subwall_base::~subwall_base() = default;

// ---- BaseObject operations ------------------------------------------------------------------------

void subwall_base::regenerate()
{
    updateRenderData();
    layPendingBars();
}

float subwall_base::getVolume() { return size.x * size.y * size.z; }

const uint32_t& subwall_base::getTypeFlag() const { return kPartTypeFlag; }

// The wall is asked first, so that a mark it leaves on this part is acted on in the same pass. The
// flag is cleared before the bars are generated; a mark set during generation therefore survives
// for the next pass instead of being wiped at the end.
void subwall_base::layPendingBars()
{
    if (std::shared_ptr<Wall_prefab3D> wall = owningWall())
        wall->spreadPartBarsDirty();
    if (barsDirty) {
        barsDirty = 0;
        if (layerColours)
            generateRebars();
    }
}

void subwall_base::updateCollisionData()
{
    // A removed part returns with its dirty flag untouched, so the pending work is still known if
    // the part comes back.
    if (stateFlags & kRemoved)
        return;
    layPendingBars();
    // Entry 0 of the dirty flags stands for the edge-based collision data and entry 1, tested in
    // updateCollisionDataEx, for the triangle-based data. Each is cleared on its own, so bringing
    // one up to date leaves the other pending. The render data are refreshed before the hand-over
    // because the bounds, positions and edges are read from bodyMesh.
    if (dirtyFlags[0]) {
        dirtyFlags[0] = 0;
        updateRenderData();
        attachToScene();
        setCollisionMesh(bodyMesh->bounds, bodyMesh->positions, bodyMesh->edges, nullptr);
    }
}

void subwall_base::updateCollisionDataEx()
{
    if (stateFlags & kRemoved)
        return;
    layPendingBars();
    if (dirtyFlags[1]) {
        dirtyFlags[1] = 0;
        updateRenderData();
        attachToScene();
        // Besides the triangles this form passes the normals of the polygons and the polygon each
        // triangle belongs to, which the edge form above has no use for.
        setCollisionMeshEx(bodyMesh->bounds, bodyMesh->positions, bodyMesh->polygonNormals, bodyMesh->triangles,
                           bodyMesh->trianglePolygons);
    }
}

void subwall_base::updateRenderData()
{
    // The finishing step depends on the result of the build, so a call for which buildBodyMesh
    // reports false leaves the mesh as it was. The body is given as the extent from the part's own
    // origin to its size.
    if (buildBodyMesh(*this, VORN::Vector3::ZERO, size))
        finishBodyMesh(*bodyMesh);
}

uint32_t subwall_base::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    // The base call comes first because its result is what the lines and faces are given below.
    // That mask is also what is returned, even when the display word hides them.
    const uint32_t mask = BaseObject::updateVisibilityMask(viewMask, recurse);
    // Wall parts show only while the manager's display word asks for them, their overlays only
    // when it asks for those too.
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    // Without a manager the display word is 0, which hides both the lines and the overlays.
    const uint64_t display = manager ? manager->viewFlags : 0;
    const bool main = (display & 0x200000) != 0;
    const bool overlay = main && (display & 0x800000) != 0;
    constexpr uint32_t user = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
    // Replaces just the bits of the flag word that belong to the user mask and keeps the others as
    // they are. Hiding sets all user bits to 0, so no view mask can match them.
    auto apply = [&](DynamicRenderable* r, bool shown) {
        if (r)
            r->setVisibilityFlags((r->getVisibilityFlags() & ~user) | ((shown ? mask : 0) & user));
    };
    apply(lineRenderable, main);
    apply(highlightLineRenderable, main);
    apply(faceRenderable, overlay);
    apply(seeThroughFaceRenderable, overlay);
    return mask;
}

// Shows or hides each bar group by its own bit in the display word. A group shows when the part
// has a wall, the wall lets its bars show, bit 0x200000 is set and the group's bit is set. The
// result tells whether the part has a wall, not whether anything became visible.
bool subwall_base::showBarGroups(uint32_t viewMask, bool recurse,
                                 std::initializer_list<std::pair<RebarBatch*, uint64_t>> groups)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    const uint64_t display = manager ? manager->viewFlags : 0;
    // The wall's barsVisible switch counts only when display bit 35 is set and the wall has an
    // outer leaf part that is not removed; in the other cases it is ignored and the bits alone
    // decide.
    const bool byWall = wall && (display & (uint64_t(1) << 35)) && wall->outerLeafPart &&
                        !wall->outerLeafPart->isRemoved();
    const bool wallShows = !byWall || wall->barsVisible;
    constexpr uint32_t user = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
    for (const auto& [batch, bit] : groups) {
        if (!batch)
            continue;
        const bool visible = wall && wallShows && (display & 0x200000) && (display & bit);
        // The batch's own update runs before its renderables are adjusted, since its result is the
        // mask a visible group gets; a hidden one has its user bits cleared afterwards.
        const uint32_t own = batch->updateVisibilityMask(viewMask, recurse);
        for (DynamicRenderable* r : {batch->highlightLineRenderable, batch->lineRenderable,
                                     batch->seeThroughFaceRenderable, batch->faceRenderable})
            if (r)
                r->setVisibilityFlags((r->getVisibilityFlags() & ~user) | ((visible ? own : 0) & user));
    }
    return wall != nullptr;
}

// ---- record -----------------------------------------------------------------------------------------

void subwall_base::saveBase(ArchiveWriter& w) const
{
    // The order is fixed by loadBase: object record, three size values, block count, then the
    // blocks. A field added here has to be read at the same place there, behind a version test, or
    // older records no longer load.
    BaseObject::save(w);
    w.writeFloat(size.x);
    w.writeFloat(size.y);
    w.writeFloat(size.z);
    const auto blocks = weightReduceBlocks();
    w.writeInt(static_cast<int64_t>(blocks.size()));
    for (const auto& block : blocks)
        block->save(w);
}

void subwall_base::loadBase(Loader& l, int32_t version)
{
    // The object record's result only tells a plain object's tag apart; damage raises inside.
    BaseObject::load(l, version);
    if (l.atEnd())
        throw LoaderError();
    float x = 0, y = 0, z = 0;
    l.readFloatOrThrow(x).readFloatOrThrow(y).readFloatOrThrow(z);
    size = VORN::Vector3(x, y, z);
    // The present blocks are reused before new ones are made. They are taken from the back of the
    // list, so with blocks A and B the first record goes into B; whatever is left over is removed
    // at the end.
    std::vector<std::shared_ptr<subwall_WeightReduce>> working = weightReduceBlocks();
    // Records below version 238 hold no block list. The loop is then skipped, and the blocks the
    // part had are removed as leftovers.
    if (version >= 238) {
        // The count is bounded by what the rest of the record could hold before any block is made.
        int32_t count = 0;
        l.readCountOrThrow(count, kMinBlockRecordBytes);
        for (int32_t i = 0; i < count; ++i) {
            std::shared_ptr<subwall_WeightReduce> block;
            if (!working.empty()) {
                block = working.back();
                working.pop_back();
            } else {
                // The factory is tried first so that a registered type can supply the object; when
                // it yields nothing usable, the block is built directly.
                block = std::dynamic_pointer_cast<subwall_WeightReduce>(makeObjectByType(subwall_WeightReduce::kTypeFlag));
                if (!block)
                    block = makeObject<subwall_WeightReduce>();
                addChild(block);
            }
            if (!block->load(l, version))
                throw LoaderError();
        }
    }
    for (const auto& left : working)
        removeChild(left.get(), true);
    markRenderDataDirty();
    // The record just read stands as it is, so the bars are not marked to be laid again. A caller
    // that wants them laid anew has to call markBarsDirty after loading, as restoreStateText does.
    barsDirty = stageDirty1 = stageDirty2 = stageDirty3 = 0;
}

void subwall_base::save(ArchiveWriter& writer) const { saveBase(writer); }

bool subwall_base::load(Loader& loader, int32_t version)
{
    // Damage leaves loadBase as a LoaderError, so reaching the next line means the base record was
    // read and the result is true.
    loadBase(loader, version);
    return true;
}

void subwall_base::saveRebarBatchSlot(ArchiveWriter& w, const char* tag, const RebarBatch* slot)
{
    // The entry is a tag, then 1 or 0 for whether the group exists, then the group itself when it
    // does. An empty slot still writes its two fields, which keeps the following slots in step on
    // reading.
    w.writeString(tag);
    w.writeInt(slot ? 1 : 0);
    if (slot)
        slot->save(w);
}

void subwall_base::loadRebarBatchSlot(RebarBatch*& slot, int colourIndex, Loader& l, int32_t version)
{
    // Tags exist from version 335 on. The text is read to move past it and is not compared, so the
    // slots are matched purely by their order.
    if (version >= 335) {
        std::string tag;
        l.readStringOrThrow(tag);
    }
    int32_t present = 0;
    l.readIntOrThrow(present);
    if (present == 0)
        return;
    // The batch is made if the slot is empty, or emptied if it is not, before the record goes in;
    // bars from before the load would otherwise mix with the loaded ones.
    RebarBatch* batch = ensureRebarBatch(slot, colourIndex, true);
    if (!batch->load(l, version))
        throw LoaderError();
}

void subwall_base::loadAnchorPlateBatchSlot(AnchorPlateBatch& batch, Loader& l, int32_t version)
{
    if (version >= 335) {
        std::string tag;
        l.readStringOrThrow(tag);
    }
    int32_t present = 0;
    l.readIntOrThrow(present);
    if (present == 0)
        return;
    // The batch is passed by reference and exists already, so it is emptied by hand: its plates,
    // then the bars of its own group if it has one. This happens only after the record says that a
    // batch follows.
    batch.plates.clear();
    if (batch.rebarBatch)
        batch.rebarBatch->clear();
    batch.markRenderDataDirty();
    if (!batch.load(l, version))
        throw LoaderError();
}

void subwall_base::relinkAnchorPlatesOf(RebarBatch* group, const AnchorPlateBatch& plates)
{
    if (!group)
        return;
    // Works on bars and plates that are both loaded already, since each bent bar is tied again to
    // entries of the given plate batch. Bars of other classes are passed over by the cast.
    for (const auto& bar : group->copyBendRebarList())
        if (auto bent = std::dynamic_pointer_cast<BendRebarData>(bar))
            BendRebarData::relinkAnchorPlates(bent, plates);
}

// ---- bar batches ------------------------------------------------------------------------------------

RebarBatch* subwall_base::ensureRebarBatch(RebarBatch*& slot, int colourIndex, bool clear)
{
    // The slot is a plain pointer, while the child list entry made by addChild owns the batch. The
    // setup in this block runs once per slot; an existing batch keeps its option mask and layer.
    if (!slot) {
        auto made = std::dynamic_pointer_cast<RebarBatch>(makeObjectByType(RebarBatch::kTypeFlag));
        if (!made)
            made = makeObject<RebarBatch>();
        addChild(made);
        slot = made.get();
        // Keeps the top two bits of the mask, sets bit 0x04000000 and clears all the rest.
        slot->optionMask = (slot->optionMask & 0xC0000000u) | 0x04000000u;
        slot->updateQueryFlags(false);
        slot->setLayerIndex(19);
    }
    slot->colourFlags |= 0x1;
    // The colours are applied on each call, so a slot asked for with another index is recoloured.
    // The second colour is the full table colour and the first is 70 percent of it: a component of
    // 0.8 gives 0.56.
    const std::array<float, 3> c = wallPartBarColour(colourIndex);
    slot->setSecondCustomColour({c[0], c[1], c[2]});
    slot->setCustomColour({c[0] * 0.7f, c[1] * 0.7f, c[2] * 0.7f});
    slot->updateColours();
    if (clear)
        slot->clear();
    return slot;
}

// Leaves the batch with count live bars of the wanted kind and every other bar marked removed,
// reusing what is there. With count 4 and five bars of the kind, two of them removed, all five are
// first revived, none is made, and the fifth is removed again. Bars stay in the list when retired,
// so a later, larger count finds them again.
RebarBatch* subwall_base::prepareBars(RebarBatch*& slot, int colourIndex, int32_t count, int32_t barKind)
{
    RebarBatch* batch = ensureRebarBatch(slot, colourIndex, false);
    std::vector<std::shared_ptr<RebarData>> all;
    {
        // The list is copied under the lock and walked after its release, so the calls on the bars
        // do not run with the mutex held. The shared pointers keep the bars alive meanwhile.
        std::lock_guard lock(batch->mutex);
        all = batch->rebars;
    }
    int32_t ofKind = 0;
    for (const auto& bar : all) {
        if (!bar)
            continue;
        const bool other = bar->kindFlag != barKind;
        bar->setRemoved(other, true);
        if (!other)
            ++ofKind;
    }
    bool added = false;
    while (ofKind < count) {
        std::shared_ptr<RebarData> bar = batch->createRebarData(barKind);
        {
            std::lock_guard lock(batch->mutex);
            batch->editRebars().push_back(bar);
        }
        ++ofKind;
        added = true;
    }
    if (added)
        batch->markRenderDataDirty();
    const auto live = batch->copyRebarList(true);
    // A negative count is treated as 0 here, which retires all the live bars.
    for (size_t i = size_t(std::max(count, 0)); i < live.size(); ++i)
        live[i]->setRemoved(true, true);
    return batch;
}

std::vector<std::shared_ptr<RebarData>> freshBars(subwall_base& part, RebarBatch*& slot, int colour, size_t count,
                                                  int32_t barKind)
{
    // A count that usableBarCount refuses becomes 0, so the group is emptied instead of being
    // filled with an absurd number of bars. It also comes before the narrowing to 32 bits below.
    if (!usableBarCount(int64_t(count)))
        count = 0;
    RebarBatch* batch = part.prepareBars(slot, colour, int32_t(count), barKind);
    std::vector<std::shared_ptr<RebarData>> bars = batch->copyRebarList(true);
    // The list can be shorter than asked for, above all after a refused count, so callers have to
    // go by its size. The bars are reused objects; reset clears what an earlier layout left before
    // the new one fills them.
    bars.resize(std::min(bars.size(), count));
    for (const auto& bar : bars)
        bar->reset(false);
    return bars;
}

// Marks the bars removed but keeps them in the group, so that a later layout can take them up
// again. Their offset goes back to zero because a revived bar would otherwise start from its old
// place.
void retireTies(RebarBatch* group)
{
    if (!group)
        return;
    std::vector<std::shared_ptr<RebarData>> all;
    {
        std::lock_guard lock(group->mutex);
        all = group->rebars;
    }
    for (const auto& bar : all) {
        if (!bar)
            continue;
        bar->setRemoved(true, true);
        bar->assignOffset(VORN::Vector3::ZERO);
        // A new wire's wrapped radius is -1, so that its first parameters are all taken.
        if (auto* wire = dynamic_cast<ShroudingWireRebarData*>(bar.get()))
            wire->wrappedRadiusStart = -1;
    }
}

std::vector<std::shared_ptr<RebarData>> prepareBentBars(subwall_base& part, RebarBatch*& slot, int32_t count)
{
    // Zero or less still goes through prepareBars, which retires the bars of the earlier layout;
    // returning at once would leave them showing.
    if (count <= 0) {
        part.prepareBars(slot, 2, 0, RebarKind::Bend);
        return {};
    }
    RebarBatch* batch = part.ensureRebarBatch(slot, 2, false);
    std::vector<std::shared_ptr<RebarData>> bars = batch->copyBendRebarList();
    // When the number of bent bars already fits, prepareBars is skipped and no bar changes its
    // removed state. Otherwise the list is read again, since prepareBars may have made or retired
    // bars.
    if (int32_t(bars.size()) != count) {
        part.prepareBars(slot, 2, count, RebarKind::Bend);
        bars = slot->copyBendRebarList();
    }
    for (const auto& bar : bars)
        bar->reset(false);
    return bars;
}

// ---- wall-part operations ------------------------------------------------------------------------------

void subwall_base::collectRebarBatches(std::vector<RebarBatch*>& /*out*/) const {}

void subwall_base::markBarsDirty()
{
    // Raises the part's flag and its stage flags together, so that each stage is worked through
    // again. The wall is told as well, because bars of other parts may be laid against this one;
    // layPendingBars is where the part's mark is used up.
    barsDirty = stageDirty1 = stageDirty2 = stageDirty3 = stageDirty4 = 1;
    if (std::shared_ptr<Wall_prefab3D> wall = owningWall()) {
        wall->regenFlags[13] = 1;
        wall->regenFlags[14] = 1;
        wall->markPartBarsDirty();
    }
}

ElevationRect subwall_base::getElevationRect() const
{
    // The fields are left, top, right, bottom. A part at (1, 0) with width 2 and height 3 gives
    // left 1, top 3, right 3, bottom 0. Only position and size enter, not the orientation.
    const VORN::Vector3 p = getPosition();
    return {p.x, p.y + size.y, p.x + size.x, p.y};
}

float subwall_base::getRebarWeight() const
{
    // The base collectRebarBatches adds nothing, so the weight is 0 unless a subclass lists its
    // groups there. Empty slots may be listed and are skipped.
    std::vector<RebarBatch*> batches;
    collectRebarBatches(batches);
    float total = 0.0f;
    for (RebarBatch* b : batches)
        if (b)
            total += b->totalRebarWeight();
    return total;
}

// Gives a depth range in the part's own frame, with z = 0 at mid-thickness. Mode 0 starts from an
// inverted range and grows it around the vertical runs, giving their outer faces: runs at z =
// -0.07 and 0.07 with radius 0.005 give -0.075 to 0.075. Without vertical runs the inverted range
// comes back, low above high. Any other mode starts from the full thickness and shrinks it to the
// inner faces of the horizontal runs.
std::pair<float, float> subwall_base::getBarZone(int mode) const
{
    const float t = size.z;
    float low = mode == 0 ? t / 2 : -t / 2;
    float high = mode == 0 ? -t / 2 : t / 2;
    for (RebarBatch* batch : childBatches(*this)) {
        const VORN::Vector3 bp = batch->getPosition();
        for (const auto& bar : batch->copyRebarList(true)) {
            if (bar->kindFlag == RebarKind::ShroudingWire)
                continue;
            for (const auto& [lo, hi] : barRunBoxes(*bar, bp)) {
                const float ex = hi.x - lo.x, ey = hi.y - lo.y, ez = hi.z - lo.z, r = bar->radius;
                if (mode == 0) {
                    // A run is vertical when its height is at least its other two extents. A tie
                    // passes both this test and the one for the other modes.
                    if (ey >= std::max(ex, ez)) {
                        low = std::min(low, lo.z - r);
                        high = std::max(high, hi.z + r);
                    }
                } else if (ey <= std::max(ex, ez)) {
                    // Each side is pushed inwards by the runs on that side of the middle. With
                    // thickness 0.2, a horizontal run at z = -0.08 and radius 0.004 moves low from
                    // -0.1 to -0.076.
                    if (lo.z < 0)
                        low = std::max(low, lo.z + r);
                    if (hi.z > 0)
                        high = std::min(high, hi.z - r);
                }
            }
        }
    }
    return {low, high};
}

// Turns one box into lines in elevation. A box wider than high goes to the horizontal list, any
// other, a square one included, to the vertical list.
void addBarLine(const VORN::Vector3& lo, const VORN::Vector3& hi, float radius,
                std::vector<ProssableShroudingArea>& horizontal, std::vector<ProssableShroudingArea>& vertical)
{
    ProssableShroudingArea line;
    line.x0 = lo.x;
    line.y0 = lo.y;
    line.x1 = hi.x;
    line.y1 = hi.y;
    line.z0 = line.z1 = lo.z;
    line.radius = radius;
    auto& list = hi.x - lo.x > hi.y - lo.y ? horizontal : vertical;
    list.push_back(line);
    // A run with depth is entered twice, once at each end of its depth range: z from -0.05 to 0.05
    // gives one line at each value. Up to 0.001 the two count as one.
    if (std::fabs(hi.z - lo.z) > 0.001f) {
        line.z0 = line.z1 = hi.z;
        list.push_back(line);
    }
}

void subwall_base::collectBarLines(std::vector<ProssableShroudingArea>& horizontal,
                                   std::vector<ProssableShroudingArea>& vertical, const ElevationRect* within) const
{
    const VORN::Vector3 p = getPosition();
    const VORN::Quaternion q = getOrientation();
    // The lines are gathered and merged in lists of their own, so that lines the caller already
    // holds from other parts are neither sorted nor merged here; the results are appended at the
    // end.
    std::vector<ProssableShroudingArea> h, v;
    for (RebarBatch* batch : childBatches(*this)) {
        const VORN::Vector3 bp = batch->getPosition();
        for (const auto& bar : batch->copyRebarList(true)) {
            if (bar->kindFlag == RebarKind::ShroudingWire)
                continue;
            for (const auto& [lo, hi] : barRunBoxes(*bar, bp)) {
                // The boxes are in the part's frame up to here. Orientation and position carry
                // them into the wall's frame, where the rectangle is given.
                const VORN::Vector3 a = q * lo + p, b = q * hi + p;
                if (outside(within, a, b))
                    continue;
                addBarLine(a, b, bar->radius, h, v);
            }
        }
        mergeBarLines(h, true);
        mergeBarLines(v, false);
    }
    mergeBarLines(h, true);
    mergeBarLines(v, false);
    horizontal.insert(horizontal.end(), h.begin(), h.end());
    vertical.insert(vertical.end(), v.begin(), v.end());
}

void subwall_base::collectShroudingWires(std::vector<ShroudingData>& out, const ElevationRect* within) const
{
    const VORN::Vector3 p = getPosition();
    const VORN::Quaternion q = getOrientation();
    for (RebarBatch* batch : childBatches(*this)) {
        const VORN::Vector3 bp = batch->getPosition();
        for (const auto& bar : batch->copyRebarList(true)) {
            // Picks just the wires that collectBarLines leaves out. A wire without lines has not
            // been laid and is skipped.
            if (bar->kindFlag != RebarKind::ShroudingWire || bar->shape.lines.empty())
                continue;
            const auto* wire = dynamic_cast<const ShroudingWireRebarData*>(bar.get());
            if (!wire)
                continue;
            const VORN::Vector3 corner = bar->offset + bp;
            const VORN::Vector3 a = q * corner + p;
            // The wire's start sits at the bar's offset, so the far end is found by adding the
            // wire's own start-to-end vector instead of using wireEnd as a position.
            const VORN::Vector3 b = q * (corner + (wire->wireEnd - wire->wireStart)) + p;
            if (outside(within, a, b))
                continue;
            ShroudingData rec;
            rec.first = a;
            rec.second = b;
            rec.radiusStart = wire->wrappedRadiusStart;
            rec.radiusEnd = wire->wrappedRadiusEnd;
            rec.startOffset = wire->startOffset;
            rec.endOffset = wire->endOffset;
            rec.legLength = wire->legLength;
            rec.turnCode = wire->turnCode;
            rec.equalRadii = wire->equalRadii ? 1 : 0;
            out.push_back(rec);
        }
    }
}

void subwall_base::mirrorRebars() {}

void subwall_base::updateDimensions(const VORN::Vector3& position, bool /*flag*/)
{
    // Moves the children of this one type and leaves the bar groups and blocks where they are.
    for (const auto& child : getChildren())
        if (child && child->getTypeFlag() == 0x200000)
            child->setPosition(position, false, false);
}

// The change mask is ignored at this level: whatever changed, the full record is kept.
void subwall_base::makeStateUndo(UndoBase*& group, uint64_t /*changeMask*/) { recordStateUndo(group); }

VORN::Aabb subwall_base::getExtraBounds() const { return VORN::Aabb::BOX_NULL; }

void subwall_base::generateRebars() {}

// ---- size, wall and neighbours ----------------------------------------------------------------------------

void subwall_base::setSize(const VORN::Vector3& value)
{
    if (value.x == size.x && value.y == size.y && value.z == size.z)
        return;
    // Negative values become 0, and so does a value that is not a number, because its comparison
    // with 0 fails.
    size = VORN::Vector3(value.x > 0 ? value.x : 0, value.y > 0 ? value.y : 0, value.z > 0 ? value.z : 0);
    markBarsDirty();
    markRenderDataDirty();
    // Blocks are laid out again for the new size only when the part has some already; a resize
    // does not bring blocks to a part without them. The null group means that no undo record is
    // made here.
    if (!weightReduceBlocks().empty())
        layoutWeightReduceBlocks(nullptr);
}

// Returns an owning pointer, so the wall stays alive while the caller works with it. The result is
// empty when the owner is gone or is not a wall, and callers have to test it.
std::shared_ptr<Wall_prefab3D> subwall_base::owningWall() const
{
    std::shared_ptr<BaseObject> o = owner.lock();
    if (!o || o->getTypeFlag() != Wall_prefab3D::kTypeFlag)
        return {};
    return std::static_pointer_cast<Wall_prefab3D>(o);
}

// Returns the place of the part's segment in the wall. Every failure has its own negative value:
// -1, -2 and -3 for kinds that belong to no segment, -4 without a wall, -5 when no segment lists
// the part. Callers test for a negative index before using it.
int32_t subwall_base::segmentIndex() const
{
    if (kind == kBeam)
        return -1;
    if (kind == kOutside)
        return -2;
    if (kind == kWarm)
        return -3;
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall)
        return -4;
    for (size_t i = 0; i < wall->segments.size(); ++i) {
        const auto& parts = wall->segments[i]->parts;
        if (std::find(parts.begin(), parts.end(), this) != parts.end())
            return int32_t(i);
    }
    return -5;
}

std::vector<std::shared_ptr<subwall_WeightReduce>> subwall_base::weightReduceBlocks() const
{
    std::vector<std::shared_ptr<subwall_WeightReduce>> out;
    // A part that is removed, or whose wall (or anything above it) is, has none.
    if (isRemoved())
        return out;
    // Read in place under the child lock: a part holds its bar groups and blocks as children,
    // and a copy of the list would count every one of them up and down.
    forEachChild([&out](const std::shared_ptr<BaseObject>& child) {
        // The child's own flag is enough here, because the climb through the owners was already
        // made once for the part itself.
        if (child && child->getTypeFlag() == subwall_WeightReduce::kTypeFlag && !(child->stateFlags & kRemoved))
            out.push_back(std::static_pointer_cast<subwall_WeightReduce>(child));
    });
    return out;
}

std::pair<subwall_base*, subwall_base*> subwall_base::neighbourFlatWalls() const
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const int32_t i = segmentIndex();
    if (!wall || i < 0)
        return {nullptr, nullptr};
    // A neighbouring segment counts when it holds exactly one part and that part is a wall body;
    // the previous one is taken first, without looking at the next.
    auto soleBody = [&wall](size_t s) -> subwall_base* {
        const auto& parts = wall->segments[s]->parts;
        return parts.size() == 1 && parts[0] && parts[0]->kind == kFlat ? parts[0] : nullptr;
    };
    if (i > 0)
        if (subwall_base* previous = soleBody(size_t(i - 1)))
            return {previous, nullptr};
    if (size_t(i) + 1 < wall->segments.size())
        if (subwall_base* next = soleBody(size_t(i) + 1))
            return {nullptr, next};
    return {nullptr, nullptr};
}

bool subwall_base::previousSegmentHasOpening() const
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const int32_t i = segmentIndex();
    // Index 0 has no previous segment and the negative codes of segmentIndex stand for no segment;
    // both give false.
    return wall && i > 0 && size_t(i) <= wall->segments.size() && wall->segments[size_t(i) - 1]->hasOpening();
}

bool subwall_base::nextSegmentHasOpening() const
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const int32_t i = segmentIndex();
    return wall && i >= 0 && size_t(i) + 1 < wall->segments.size() && wall->segments[size_t(i) + 1]->hasOpening();
}

// Collects the parts of one kind to both sides of this one, up to the first opening in each
// direction, and sorts them along the wall. Only the first part of a segment is looked at, and
// segments starting with another kind are passed over without ending the run.
void subwall_base::runOfKind(std::vector<subwall_base*>& out, int32_t wantedKind) const
{
    out.clear();
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const int32_t index = segmentIndex();
    if (!wall || index < 0)
        return;
    // The x range of each segment's first opening; segments without one add nothing.
    std::vector<std::pair<float, float>> breaks;
    for (const auto& segment : wall->segments)
        if (const SegmentOpening* o = segment->firstOpening())
            breaks.emplace_back(o->x0, o->x1);
    const float x0 = getPosition().x, L0 = size.x;
    auto firstOfKind = [&](size_t s) -> subwall_base* {
        const auto& parts = wall->segments[s]->parts;
        return !parts.empty() && parts[0] && parts[0]->kind == wantedKind ? parts[0] : nullptr;
    };
    for (int32_t s = index - 1; s >= 0; --s) {
        subwall_base* candidate = firstOfKind(size_t(s));
        if (!candidate)
            continue;
        const float x = candidate->getPosition().x, L = candidate->size.x;
        // An opening ends the run when it reaches more than about 0.001 into the gap between the
        // candidate and this part. With a candidate from 1 to 3 and this part starting at 5, an
        // opening from 3.2 to 4.8 breaks it: 4.8 is at least 3.001 and 3.2 is at most 4.999. An
        // opening from 1 to 3 would not.
        const bool broken = std::any_of(breaks.begin(), breaks.end(), [&](const auto& b) {
            return b.second >= x + L + 0.001f && b.first <= x0 - 0.001f;
        });
        if (broken)
            break;
        out.push_back(candidate);
    }
    // This part joins its own run when its kind matches. The const cast is needed because the
    // method is const while the list holds pointers that may be used for changes.
    if (kind == wantedKind)
        out.push_back(const_cast<subwall_base*>(this));
    for (size_t s = size_t(index) + 1; s < wall->segments.size(); ++s) {
        subwall_base* candidate = firstOfKind(s);
        if (!candidate)
            continue;
        const float x = candidate->getPosition().x;
        const bool broken = std::any_of(breaks.begin(), breaks.end(), [&](const auto& b) {
            return b.second >= x0 + L0 + 0.001f && b.first <= x - 0.001f;
        });
        if (broken)
            break;
        out.push_back(candidate);
    }
    // The left side was gathered walking away from this part, hence in falling order, so the list
    // is sorted by x before it is handed out.
    std::stable_sort(out.begin(), out.end(),
                     [](subwall_base* a, subwall_base* b) { return a->getPosition().x < b->getPosition().x; });
}

// Looks at both sides independently, unlike neighbourFlatWalls, which stops at the first one
// found; so both results can be set at once. A side counts only when its segment holds a single
// part and that part is of the endpoint kind.
std::pair<subwall_base*, subwall_base*> subwall_base::adjacentEdgeMembers() const
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const int32_t i = segmentIndex();
    if (!wall || i < 0)
        return {nullptr, nullptr};
    auto soleMember = [&wall](size_t s) -> subwall_base* {
        const auto& parts = wall->segments[s]->parts;
        return parts.size() == 1 && parts[0] && parts[0]->kind == kEndpoint ? parts[0] : nullptr;
    };
    subwall_base* previous = i > 0 && size_t(i) <= wall->segments.size() ? soleMember(size_t(i) - 1) : nullptr;
    subwall_base* next = size_t(i) + 1 < wall->segments.size() ? soleMember(size_t(i) + 1) : nullptr;
    return {previous, next};
}

int32_t subwall_base::wallType() const
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    // Without a wall or without its main settings the answer is -1.
    return wall && wall->mainSetting ? wall->mainSetting->wallPrefabType : -1;
}

// Parts of a wall are placed by translation along the wall, so another part's bars come into
// this part's frame by the difference of the two positions.
void subwall_base::crankAroundBeamBars(RebarBatch* group)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !group || !wall->beamPart)
        return;
    subwall_beam* beam = wall->beamPart;
    std::vector<CrossingSegment> segments;
    collectBeamCrossingSegments(beam->bottomBars, beam->getPosition() - getPosition(), segments);
    if (segments.empty())
        return;
    for (const auto& bar : group->copyRebarList(true)) {
        if (bar->kindFlag == RebarKind::Hoop || bar->shape.lines.empty())
            continue;
        bool changed = false;
        // The |= evaluates its right side for each line, so later lines are cranked as well after
        // an earlier one has changed. A plain || would stop at the first change.
        for (SingleLine& line : bar->editShape().lines)
            changed |= crankVerticalLine(line, bar->offset, bar->radius, segments);
        if (changed)
            bar->markOwnerDirty();
    }
}

void subwall_base::crankAroundBodyBars(RebarBatch* group)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !group)
        return;
    std::vector<CrossingSegment> segments;
    for (subwall_base* part : wall->subWallsOfKind(kFlat)) {
        if (part == this)
            continue;
        auto* body = static_cast<subwall_flat*>(part);
        // The vertical and edge stages of the other parts run before their bars are read, since
        // the crossings are taken from where those bars lie. The endpoint parts below are treated
        // in the same way.
        body->updateVerticalBars();
        body->updateEdgeBars();
        // Adding this difference carries the other part's bars into this part's frame: a part at x
        // = 5 seen from one at x = 2 is shifted by 3.
        const VORN::Vector3 shift = part->getPosition() - getPosition();
        for (RebarBatch* b : {body->ve, body->veb, body->vee})
            collectCrossingSegments(b, shift, segments);
    }
    for (subwall_base* part : wall->subWallsOfKind(kEndpoint)) {
        if (part == this)
            continue;
        auto* member = static_cast<subwall_endpoint*>(part);
        member->verticalBarStage();
        member->edgeBarStage();
        const VORN::Vector3 shift = part->getPosition() - getPosition();
        collectCrossingSegments(member->verticalBars, shift, segments);
        collectCrossingSegments(member->edgeBars, shift, segments);
    }
    if (segments.empty())
        return;
    for (const auto& bar : group->copyRebarList(true)) {
        if (bar->kindFlag == RebarKind::Hoop || bar->shape.lines.empty())
            continue;
        bool changed = false;
        for (SingleLine& line : bar->editShape().lines)
            changed |= crankHorizontalLine(line, bar->offset, bar->radius, segments);
        if (changed)
            bar->markOwnerDirty();
    }
}

std::vector<subwall_base*> subwall_base::overlappingSubWallsOfKind(int32_t wantedKind) const
{
    std::vector<subwall_base*> out;
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall)
        return out;
    // Overlap is judged along x alone; heights do not matter. Parts that merely touch are left out
    // by the tolerance: with this part ending at 3, one starting at 3 fails, since 3 is not below
    // 2.999.
    const ElevationRect mine = getElevationRect();
    constexpr float tolerance = 0.001f;
    for (const auto& segment : wall->segments)
        for (subwall_base* part : segment->parts) {
            if (!part || part == this || part->kind != wantedKind)
                continue;
            // The box test first: the removed check climbs the owners through their locks.
            const ElevationRect r = part->getElevationRect();
            if (r.left < mine.right - tolerance && r.right > mine.left + tolerance && !part->isRemoved())
                out.push_back(part);
        }
    return out;
}

// ---- undo -------------------------------------------------------------------------------------------------

// The record as it stands: its restore lays the bars again from the settings it brings back, so
// the bars need not be brought up to date first (doing so inside an edit would lay the whole
// wall's bars once per part the edit records).
std::string subwall_base::stateText() { return saveObjectToString(*this); }

// The record brings back the part's settings; its bars are laid again from them (with the
// wall's other parts), since the bars it holds were laid against the neighbours of its time.
void subwall_base::restoreStateText(const std::string& text)
{
    // The load clears the bar flags, so the bars have to be marked after it; in the other order
    // the mark would be lost and no new layout would follow.
    loadObjectFromString(*this, text);
    markBarsDirty();
}

void subwall_base::recordStateUndo(UndoBase*& group)
{
    // Both callbacks hold this shared pointer, so the part stays alive as long as the record does,
    // even if it is taken out of its wall. The plain pointer beside it just saves the cast on each
    // call.
    std::shared_ptr<BaseObject> self = shared_from_this();
    auto* part = static_cast<subwall_base*>(self.get());
    UndoBase* record = ModifyUndo2<std::string>::make([self, part] { return part->stateText(); },
                                                      [self, part](const std::string& text) { part->restoreStateText(text); },
                                                      std::string());
    addToPartUndoGroup(group, record);
}

// The base keeps size, blocks and bar groups itself and has nothing to add. A subclass that
// captures more settings here has to put them back in restoreOwnSettings.
void subwall_base::captureOwnSettings(WallPartSettingsState& /*state*/) const {}
void subwall_base::restoreOwnSettings(const WallPartSettingsState& /*state*/) {}

namespace {

// Whether the group's record keeps the bar (removed bars and laid bars without lines are left out).
bool barIsSaved(const RebarData& bar)
{
    return !bar.removed && (bar.kindFlag == RebarKind::Hoop || !bar.shape.lines.empty());
}

bool sameEnd(const std::shared_ptr<RebarData::EndPointProperty>& now,
             const std::shared_ptr<const RebarData::EndPointProperty>& kept)
{
    // Two missing ends are equal, one missing end is a difference, and two present ones are
    // compared by value, since the state holds copies and their addresses would differ.
    if (!now || !kept)
        return !now && !kept;
    return *now == *kept;
}

}  // namespace

WallPartSettingsState subwall_base::settingsState() const
{
    WallPartSettingsState state;
    state.size = size;
    state.blocks = weightReduceBlockStates();
    captureOwnSettings(state);
    // The slots are listed into a list kept by the thread: an edit takes the state of every part.
    thread_local std::vector<RebarBatch*> groups;
    groups.clear();
    collectRebarBatches(groups);
    // The list has an entry for each slot, also for empty ones, so that entry g here meets slot g
    // again on restoring. This relies on collectRebarBatches listing the slots in the same order
    // both times.
    state.barGroups.resize(groups.size());
    // With no bar of the program holding an overridden end, no group here does: the bars are
    // not walked.
    const bool anyOverride = RebarData::overriddenBarCount() != 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (!groups[g])
            continue;
        WallPartBarGroupState& kept = state.barGroups[g];
        kept.present = true;
        if (!anyOverride)
            continue;
        std::lock_guard lock(groups[g]->mutex);
        // When no saved bar of the group has an overridden end, kinds and ends stay empty;
        // restoring then only has to clear overrides set since.
        kept.overrides = std::any_of(groups[g]->rebars.begin(), groups[g]->rebars.end(), [](const auto& bar) {
            return bar && bar->extraEndPoints.any() && barIsSaved(*bar);
        });
        if (!kept.overrides)
            continue;
        kept.kinds.reserve(groups[g]->rebars.size());
        for (const auto& bar : groups[g]->rebars) {
            if (!bar || !barIsSaved(*bar))
                continue;
            if (bar->extraEndPoints[0] || bar->extraEndPoints[1]) {
                WallPartBarEnds ends;
                // The index counts saved bars, not places in the group. In a group of a saved bar,
                // a removed one and a saved one with an override, the last gets index 1. The ends
                // are copied, so that later edits to the bar do not reach into the state.
                ends.index = uint32_t(kept.kinds.size());
                for (int i = 0; i < 2; ++i)
                    if (bar->extraEndPoints[i])
                        ends.ends[i] = std::make_shared<const RebarData::EndPointProperty>(*bar->extraEndPoints[i]);
                kept.ends.push_back(std::move(ends));
            }
            kept.kinds.push_back(bar->kindFlag);
        }
    }
    return state;
}

// The bars are not brought back: the rebuild this marks lays them from the restored settings. Each
// group gets the list its record would load (the saved bars' kinds in order, with their overrides),
// made of its own saved bars where the kinds agree, since the layouts reuse bars by their place.
void subwall_base::restoreSettingsState(const WallPartSettingsState& state)
{
    // The size is assigned directly instead of through setSize, which would lay the blocks out
    // anew; here they come from the state. The marks that setSize would have set are made once at
    // the end.
    restoreOwnSettings(state);
    if (!(size == state.size))
        size = state.size;
    if (weightReduceBlockStates() != state.blocks)
        setWeightReduceBlockStates(state.blocks);
    std::vector<RebarBatch*> groups;
    collectRebarBatches(groups);
    for (size_t g = 0; g < groups.size() && g < state.barGroups.size(); ++g) {
        const WallPartBarGroupState& kept = state.barGroups[g];
        if (!kept.present || !groups[g])
            continue;
        RebarBatch& batch = *groups[g];
        std::vector<std::shared_ptr<RebarData>> now;
        {
            std::lock_guard lock(batch.mutex);
            now = batch.rebars;
        }
        // The state had no overrides, so those on the present bars are cleared and the bars
        // themselves stay in place.
        if (!kept.overrides) {
            for (const auto& bar : now)
                if (bar && bar->extraEndPoints.any()) {
                    bar->clearExtraEnds();
                    bar->rebuildPending = true;
                }
            continue;
        }
        std::vector<std::shared_ptr<RebarData>> list;
        list.reserve(kept.kinds.size());
        size_t from = 0;
        // Walks the kept kinds and the present saved bars side by side. On a match the bar is
        // taken over; otherwise a new one is made and the present bar waits for a later kind. With
        // Bend and Hoop kept and two Bend bars present, the first is reused, a Hoop is made, and
        // the second Bend is not taken over.
        for (int32_t kind : kept.kinds) {
            while (from < now.size() && (!now[from] || !barIsSaved(*now[from])))
                ++from;
            if (from < now.size() && now[from]->kindFlag == kind)
                list.push_back(now[from++]);
            else
                list.push_back(batch.createRebarData(kind));
        }
        size_t nextEnds = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            // The ends were stored in rising index order, so a single cursor moving forward finds
            // the entry of each bar. A bar without one gets null for both ends, which clears
            // overrides it has now.
            const WallPartBarEnds* ends =
                nextEnds < kept.ends.size() && kept.ends[nextEnds].index == i ? &kept.ends[nextEnds++] : nullptr;
            RebarData& bar = *list[i];
            for (int e = 0; e < 2; ++e) {
                const std::shared_ptr<const RebarData::EndPointProperty> want = ends ? ends->ends[e] : nullptr;
                if (!sameEnd(bar.extraEndPoints[e], want)) {
                    bar.setExtraEnd(size_t(e), want ? std::make_shared<RebarData::EndPointProperty>(*want) : nullptr);
                    bar.rebuildPending = true;
                }
            }
        }
        // Compares the bars by identity. The group is replaced and marked only when its list
        // really changes, and removed bars drop out of it at that point.
        bool same = list.size() == now.size();
        for (size_t i = 0; same && i < list.size(); ++i)
            same = list[i] == now[i];
        if (!same) {
            {
                std::lock_guard lock(batch.mutex);
                batch.editRebars() = std::move(list);
            }
            batch.markRenderDataDirty();
        }
    }
    markRenderDataDirty();
    markBarsDirty();
}

namespace {
// A part's settings state for undo: applying swaps it with the part's state now, so one record
// serves undo and redo (as the modify record does, without its two bound calls to allocate).
class PartSettingsUndo : public UndoBase {
public:
    // The state is taken on construction, so the record has to be made before the edit. The shared
    // pointer keeps the part alive for as long as the record exists.
    explicit PartSettingsUndo(std::shared_ptr<subwall_base> part) : part_(std::move(part))
    {
        kind = 0;
        value_ = part_->settingsState();
    }
    void apply(bool undo) override
    {
        // The children hold later records of the same edit, so undo reverts them before this one
        // and redo applies them after it.
        if (undo)
            applyChildren(true);
        // The present state has to be read before the old one is restored; it then becomes the
        // value for the opposite direction.
        WallPartSettingsState current = part_->settingsState();
        part_->restoreSettingsState(value_);
        value_ = std::move(current);
        if (!undo)
            applyChildren(false);
    }

private:
    std::shared_ptr<subwall_base> part_;
    WallPartSettingsState value_;
};
}  // namespace

void subwall_base::recordSettingsUndo(UndoBase*& group)
{
    addToPartUndoGroup(group, new PartSettingsUndo(std::static_pointer_cast<subwall_base>(shared_from_this())));
}

void subwall_base::recordSettingsUndoThroughGetterAndSetter(UndoBase*& group)
{
    // Keeps the same settings state as recordSettingsUndo, but through the general modify record
    // with its two callbacks; the shared pointer in them keeps the part alive.
    std::shared_ptr<BaseObject> self = shared_from_this();
    auto* part = static_cast<subwall_base*>(self.get());
    UndoBase* record = ModifyUndo2<WallPartSettingsState>::make(
        [self, part] { return part->settingsState(); },
        [self, part](const WallPartSettingsState& state) { part->restoreSettingsState(state); }, WallPartSettingsState());
    addToPartUndoGroup(group, record);
}

void subwall_base::recordPartUndo(UndoBase*& group, PartUndoForm form)
{
    // Any form other than the two settings forms falls through to the full record.
    if (form == PartUndoForm::Settings)
        recordSettingsUndo(group);
    else if (form == PartUndoForm::SettingsThroughGetterAndSetter)
        recordSettingsUndoThroughGetterAndSetter(group);
    else
        recordStateUndo(group);
}

void subwall_base::dirtyBeamPartsForEdit(UndoBase*& group)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall)
        return;
    std::vector<subwall_base*> parts;
    if (wall->beamPart)
        parts.push_back(wall->beamPart);
    for (int32_t k : {kLinkBottom, kLinkTop})
        for (subwall_base* part : wall->subWallsOfKind(k))
            if (part && !part->isRemoved())
                parts.push_back(part);
    for (subwall_base* part : parts) {
        // Recorded before the marks are set, so the text shows the part as it was before the edit.
        // Link parts that are removed were left out above.
        part->recordStateUndo(group);
        part->markBarsDirty();
    }
}

void subwall_base::recordWallRegenerationUndo(UndoBase*& group)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall)
        return;
    // The callback holds the wall weakly, so it does not keep the wall alive; once the wall is
    // gone, it does nothing.
    std::weak_ptr<BaseObject> weak = wall;
    addToPartUndoGroup(group, wall->makeCallUndo(
                          [weak] {
                              if (auto w = std::static_pointer_cast<Wall_prefab3D>(weak.lock()))
                                  w->raiseRegenerationFlag();
                          },
                          false));
}

std::vector<WeightReduceBlockState> subwall_base::weightReduceBlockStates() const
{
    std::vector<WeightReduceBlockState> out;
    for (const auto& block : weightReduceBlocks()) {
        WeightReduceBlockState s;
        s.kind = block->grade;
        s.position = block->getPosition();
        // The label is kept for grade 0 alone; for other grades the name stays empty.
        if (block->grade == 0)
            s.name = block->gradeLabel();
        out.push_back(std::move(s));
    }
    return out;
}

void subwall_base::setWeightReduceBlockStates(const std::vector<WeightReduceBlockState>& states)
{
    // Existing blocks are moved and regraded before new ones are made, and the surplus is removed
    // at the end. An empty list of states therefore removes all the blocks.
    std::vector<std::shared_ptr<subwall_WeightReduce>> working = weightReduceBlocks();
    for (const WeightReduceBlockState& s : states) {
        std::shared_ptr<subwall_WeightReduce> block;
        if (!working.empty()) {
            block = working.back();
            working.pop_back();
        } else {
            block = std::dynamic_pointer_cast<subwall_WeightReduce>(makeObjectByType(subwall_WeightReduce::kTypeFlag));
            if (!block)
                block = makeObject<subwall_WeightReduce>();
            addChild(block);
        }
        // A block is marked for rebuilding only when its grade changes; a mere move needs no new
        // mesh.
        if (block->grade != s.kind) {
            block->grade = s.kind;
            block->markRenderDataDirty();
        }
        block->setPosition(s.position, false, false);
    }
    for (const auto& left : working)
        removeChild(left.get(), true);
}

void subwall_base::recordWeightReduceUndo(UndoBase*& group)
{
    std::shared_ptr<BaseObject> self = shared_from_this();
    auto* part = static_cast<subwall_base*>(self.get());
    UndoBase* record = ModifyUndo2<std::vector<WeightReduceBlockState>>::make(
        [self, part] { return part->weightReduceBlockStates(); },
        [self, part](const std::vector<WeightReduceBlockState>& states) { part->setWeightReduceBlockStates(states); },
        {});
    addToPartUndoGroup(group, record);
}

void subwall_base::clearWeightReduceBlocks(UndoBase*& group)
{
    // Recorded before the removal, while the blocks can still be read. The loop runs over a copy
    // of the list, so removing children does not disturb it.
    recordWeightReduceUndo(group);
    for (const auto& block : weightReduceBlocks())
        removeChild(block.get(), true);
}

void subwall_base::layoutWeightReduceBlocks(UndoBase** group)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return;
    const subwall_mainSetting& m = *wall->mainSetting;
    const WeightReduceRow row = layoutWeightReduceRow(size.x, size.y, m.weightReduceLeftSpace,
                                                      m.weightReduceBottomSpace, m.weightReduceDisEachpiece);
    // Refused settings leave the present blocks as they are. The undo record comes after this
    // test, so a refused layout adds no empty step to the group.
    if (row.refused) {
        consolePrint("减重块布置参数无效，未布置减重块", kConsoleError, kConsoleBlack);
        return;
    }
    if (group)
        recordWeightReduceUndo(*group);
    std::vector<std::shared_ptr<subwall_WeightReduce>> working = weightReduceBlocks();
    float x = row.x;
    for (float l : row.lengths) {
        const int kindOfBlock = weightReduceKindOfLength(l);
        std::shared_ptr<subwall_WeightReduce> block;
        if (!working.empty()) {
            block = working.back();
            working.pop_back();
        } else {
            block = std::dynamic_pointer_cast<subwall_WeightReduce>(makeObjectByType(subwall_WeightReduce::kTypeFlag));
            if (!block)
                block = makeObject<subwall_WeightReduce>();
            addChild(block);
        }
        if (block->grade != kindOfBlock) {
            block->grade = kindOfBlock;
            block->markRenderDataDirty();
        }
        block->setPosition(VORN::Vector3(x, row.y, 0), false, false);
        // The next block starts after this one's length and the gap. Starting at 0.3 with lengths
        // 0.6 and 0.4 and a gap of 0.1, the blocks stand at 0.3 and 1.0.
        x += l + m.weightReduceDisEachpiece;
    }
    for (const auto& left : working)
        removeChild(left.get(), true);
}

// ---- bar-group slots ----------------------------------------------------------------------
RebarBatch* barGroupInSlot(const subwall_base& part, int slot)
{
    if (slot < 1 || slot > 12)
        return nullptr;
    // A flat part's truss-bar group follows its eight bar groups as slot 9.
    if (part.kind == subwall_base::kFlat && slot == 9) {
        const auto* flat = dynamic_cast<const subwall_flat*>(&part);
        return flat ? flat->wk : nullptr;
    }
    std::vector<RebarBatch*> groups;
    part.collectRebarBatches(groups);
    // Slots of an endpoint part start at 5, those of other parts at 1. Slot 7 is thus the third
    // group of an endpoint part and the seventh of another; slots 1 to 4 of an endpoint part give
    // a negative index and so null.
    const int first = part.kind == subwall_base::kEndpoint ? 5 : 1;
    const int index = slot - first;
    // The part may list fewer groups than the slot range allows, which gives null. A listed slot
    // can be null as well, so callers have to test the result in any case.
    if (index < 0 || index >= int(groups.size()))
        return nullptr;
    return groups[size_t(index)];
}

}  // namespace zel
