/*
 * Places, sizes, shows and measures a prefabricated wall, and answers questions about its segments
 * and parts. Segments hold plain pointers to parts that wallPartFactory adds to the wall's child
 * list, while the beam, outer leaf, insulation and merged body have fields of their own. A new
 * size lays the parts out again and raises regenFlags; both updateCollisionData functions call
 * regenerate before they look at their own dirty flag. Volumes, sizes and layers are worked out
 * from the current parts and mainSetting at each call, so they are right only after the parts have
 * been laid out.
 */
#include "wall/Wall_prefab3D.h"

#include <algorithm>
#include <cmath>

#include "catalogue/GroutSleeveProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/RingRebarProperty.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "layout/DimBatch.h"
#include "layout/VirtualObjectView.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "rebar/RebarBatch.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "render/DynamicRenderable.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/VisibilityFlags.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"
#include "wall/WallLiveParts.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_link_bottom.h"
#include "wallpart/subwall_link_top.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"
#include "wallpart/subwall_windowplate_Side.h"
#include "wallpart/subwall_windowplate_bottom.h"
#include "wallpart/subwall_windowplate_top.h"

namespace zel {

namespace {

// A bit of a part's displayFlags, set by wallPartFactory and by marking. It is changed alone, so
// that other reasons for hiding a part survive.
constexpr uint32_t kHiddenByOwner = 0x100;

}  // namespace

// ---- WallSegment -------------------------------------------------------------------------------

WallSegment::WallSegment(Wall_prefab3D* owner_, float length_) : length(length_), owner(owner_) {}

// The view is not freed by the segment's members going out of scope; it has to be handed back
// through VirtualObjectView::release.
WallSegment::~WallSegment()
{
    if (view)
        VirtualObjectView::release(view);
}

const SegmentOpening* WallSegment::firstOpening() const
{
    return openings.empty() ? nullptr : &openings.begin()->second;
}

SegmentOpening* WallSegment::firstOpening()
{
    return openings.empty() ? nullptr : &openings.begin()->second;
}

void WallSegment::setSingleOpening(const SegmentOpening& opening)
{
    // Emptying the map first makes the new opening the one firstOpening returns, whatever its key;
    // otherwise an older entry with a smaller key would come first.
    openings.clear();
    openings[opening.key] = opening;
}

int WallSegment::indexOfKind(int32_t kind) const
{
    // Empty slots are passed over but still counted, so the result is a valid index into parts.
    // Removed parts are found too, since only the pointer and the kind are tested.
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i] && parts[i]->kind == kind)
            return int(i);
    return -1;
}

int WallSegment::lastIndexOfKind(int32_t kind) const
{
    // The index is unsigned, so it is tested before it is lowered; a plain i >= 0 test would never
    // end the loop.
    for (size_t i = parts.size(); i-- > 0;)
        if (parts[i] && parts[i]->kind == kind)
            return int(i);
    return -1;
}

float WallSegment::start() const
{
    // An opening decides the segment's range when there is one; otherwise the first part's
    // position does, with 0 for a segment that has neither.
    if (const SegmentOpening* o = firstOpening())
        return o->x0;
    return parts.empty() || !parts.front() ? 0.0f : parts.front()->getPosition().x;
}

float WallSegment::end() const
{
    // The opening carries its own right edge, so length is used only for a segment without
    // openings. An opening from 1.2 to 2.1 ends at 2.1 whatever the length says.
    if (const SegmentOpening* o = firstOpening())
        return o->x1;
    return parts.empty() || !parts.front() ? 0.0f : parts.front()->getPosition().x + length;
}

bool WallSegment::isDoor() const
{
    // An opening is a door when its bottom is no more than 0.1 mm above the height left below the
    // precast body. With onsiteHeight_bottom_main = 0.02, a bottom at 0.02 is a door and one at
    // 0.92 is a window. Without an owner or its settings the answer is no.
    const SegmentOpening* o = firstOpening();
    return o && owner && owner->mainSetting && o->bottom - owner->mainSetting->onsiteHeight_bottom_main <= 1e-4f;
}

bool WallSegment::isDoorWithPart() const
{
    if (!isDoor())
        return false;
    // Parts up to 0.05 high do not count, so a sliver left over a door does not make it a door
    // with a part.
    for (const subwall_base* part : parts)
        if (isLivePart(part) && part->size.y > 0.05f)
            return true;
    return false;
}

subwall_base* WallSegment::singlePartOfKind(int32_t kind) const
{
    // An answer needs a segment with no opening and exactly one slot; a second slot, even an empty
    // one, gives null.
    return openings.empty() && parts.size() == 1 && parts.front() && parts.front()->kind == kind ? parts.front()
                                                                                                    : nullptr;
}

bool isAboveFirstPoint(const WallSegment& segment)
{
    // True when the opening starts more than 0.1 above the bottom of the first part, which leaves
    // room for concrete under it.
    const SegmentOpening* o = segment.firstOpening();
    return o && !segment.parts.empty() && segment.parts.front() &&
           o->bottom > segment.parts.front()->getPosition().y + 0.1f;
}

// ---- Construction -------------------------------------------------------------------------------

Wall_prefab3D::Wall_prefab3D() : mainSetting(std::make_shared<subwall_mainSetting>())
{
    // All steps start as due, so the first regeneration leaves none out. Relaxed order is enough
    // because no other thread can know the object yet.
    for (auto& flag : regenFlags)
        flag.store(1, std::memory_order_relaxed);
    // The default ring record depends on the hoisting type, so the settings must exist before it
    // is looked up. If the library gives none, the setting keeps the name it was built with.
    if (const auto ring = getDefaultRingRebarProperty(mainSetting->wall_Hoisting_Type == 0))
        mainSetting->setRingTypeName(ring->name);
    labelBatch = TextBatch::create();
    labelBatch->setLayerIndex(19);
}

Wall_prefab3D::~Wall_prefab3D()
{
    // Slots may be empty, so each one is tested before its view is handed back. The loops run over
    // the members themselves and need no copy of the lists.
    for (auto* list : {&viewListA, &viewListB})
        for (const auto& view : *list)
            if (view)
                VirtualObjectView::release(view);
    for (const auto& view : {viewA, viewB})
        if (view)
            VirtualObjectView::release(view);
}

const uint32_t& Wall_prefab3D::getTypeFlag() const
{
    // The function returns a reference, so the value needs storage that outlives the call.
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void Wall_prefab3D::updateCollisionData()
{
    if (isRemoved())
        return;
    // Regeneration comes before the flag test, so a change it marks in dirtyFlags[0] is dealt with
    // in this call and not in the next one.
    regenerate();
    if (!dirtyFlags[0])
        return;
    dirtyFlags[0] = 0;
    attachToScene();
    if (labelBatch && sceneNode())
        labelBatch->attachToNode(sceneNode());
    refreshControlPoints();
}

void Wall_prefab3D::updateCollisionDataEx()
{
    if (isRemoved())
        return;
    regenerate();
    // This path has its own flag, so serving one of the two update calls does not use up the work
    // of the other. It attaches the wall only and leaves labels and control points alone.
    if (!dirtyFlags[1])
        return;
    dirtyFlags[1] = 0;
    attachToScene();
}

// ---- Object operations -----------------------------------------------------------------------------

void Wall_prefab3D::copyFrom(BaseObject& source) { copyByRecord(source); }

bool Wall_prefab3D::mirror(const VORN::Plane& plane)
{
    const bool changed = BaseObject::mirror(plane);
    // Nothing is marked or refreshed when the base class reports that the mirror had no effect.
    if (changed) {
        markRenderDataDirty();
        refreshControlPoints();
    }
    return changed;
}

bool Wall_prefab3D::mirrorGeometry()
{
    flip();
    markRenderDataDirty();
    refreshControlPoints();
    return true;
}

void Wall_prefab3D::setPosition(const VORN::Vector3& position, bool moveLink, bool notify)
{
    BaseObject::setPosition(position, moveLink, notify);
    // A quiet move leaves the control points where they were; a caller that passes notify = false
    // has to refresh them when its series of changes is done.
    if (notify)
        refreshControlPoints();
}

void Wall_prefab3D::setOrientation(const VORN::Quaternion& q, bool notify)
{
    // The old orientation is read before the change because notifyTransformChanged needs it. The
    // comparison is exact, so an equal quaternion sends no notice, yet with notify set the control
    // points are still refreshed.
    const VORN::Quaternion old = MultiThreadSceneNodePack::getOrientation();
    if (q.w != old.w || q.x != old.x || q.y != old.y || q.z != old.z) {
        MultiThreadSceneNodePack::setOrientation(q);
        if (!notify)
            return;
        notifyTransformChanged(this, old);
    }
    if (notify)
        refreshControlPoints();
}

void Wall_prefab3D::setMarkedAndRefresh(bool value)
{
    BaseObject::setMarkedAndRefresh(value);
    if (mergedPart)
        mergedPart->setMarkedRecursive(value, true);
    // A marked wall shows its detailed parts, an unmarked one its merged body.
    const auto show = [](subwall_base* part, bool shown) {
        // Visibility is updated only when the bit really changed, which spares the parts that are
        // already in the wanted state.
        if (!part)
            return;
        const uint32_t before = part->displayFlags;
        part->displayFlags = shown ? (before & ~kHiddenByOwner) : (before | kHiddenByOwner);
        if (part->displayFlags != before)
            part->updateVisibility();
    };
    if (value) {
        show(mergedPart, false);
        // The merged body is a child like the others and has just been hidden, so it must be left
        // out here or it would be shown again on top of the detailed parts.
        for (const auto& child : getChildren())
            if (auto* part = dynamic_cast<subwall_base*>(child.get()); part && part != mergedPart)
                show(part, true);
    } else {
        show(mergedPart, true);
        // The kinds 2, 4 and 8 are the outer leaf, the insulation and the merged body. They stay
        // visible on an unmarked wall; hiding kind 8 here would undo the line above.
        for (const auto& child : getChildren())
            if (auto* part = dynamic_cast<subwall_base*>(child.get());
                part && part->kind != 2 && part->kind != 4 && part->kind != 8)
                show(part, false);
    }
    refreshControlPoints();
    // An unmarked wall shows its reference drawing on its face; a marked one hides it.
    if (referenceDrawing)
        showReference(value);
}

void Wall_prefab3D::setHighlighted(bool value)
{
    BaseObject::setHighlighted(value);
    refreshControlPoints();
}

void Wall_prefab3D::setGhosted(bool value, bool recursive)
{
    BaseObject::setGhosted(value, recursive);
    // The dimension batches do the opposite of the ghost state: ghosting the wall switches them
    // off, ending it switches them on.
    for (DimBatch* batch : {dimBatchA, dimBatchB})
        if (batch)
            batch->setVisible(!value);
}

void Wall_prefab3D::updateVisibility()
{
    if (labelBatch)
        labelBatch->setVisible(isShownInHierarchy() && !isRemoved());
    BaseObject::updateVisibility();
}

namespace {

void setUserBits(DynamicRenderable* r, uint32_t value)
{
    if (!r)
        return;
    // Only the bits inside the user mask are replaced. The reserved bits above it belong to the
    // renderer and must come through unchanged.
    constexpr uint32_t user = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
    r->setVisibilityFlags((r->getVisibilityFlags() & ~user) | (value & user));
}

void setObjectUserBits(BaseObject* object, uint32_t value)
{
    if (!object)
        return;
    // An object may have built only some of its four renderables; setUserBits passes over the
    // empty ones.
    for (DynamicRenderable* r : {object->lineRenderable, object->highlightLineRenderable, object->faceRenderable,
                                 object->seeThroughFaceRenderable})
        setUserBits(r, value);
}

}  // namespace

uint32_t Wall_prefab3D::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    // The base call comes first, as it sets the masks that the steps below narrow or replace. Its
    // result is returned unchanged, so hiding a bar group does not affect what the caller learns
    // about the wall.
    const uint32_t M = BaseObject::updateVisibilityMask(viewMask, recurse);
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    // The manager's option word has 32 bits; the options above them are always on.
    const uint64_t d = (manager ? uint64_t(manager->detailMask) : 0xFFFFFFFFull) | 0xFFFFFFFF00000000ull;
    // All the requested bits must be set. Bits 32 and up are forced on in d, so the tests of bits
    // 35 and 42 succeed; S is therefore false exactly when there is an outer leaf and
    // dimensionSide is not set.
    const auto on = [d](uint64_t bits) { return (d & bits) == bits; };
    const bool S = !(on(uint64_t(1) << 35) && outerLeafPart) || dimensionSide;
    const bool B = on(0x200000);
    // The child's mask is computed even when it is to be hidden, and then 0 is written to its
    // renderables. Hiding thus touches only what is drawn, and the next call can bring the child
    // back.
    const auto follow = [&](BaseObject* child, bool shown) {
        if (!child)
            return;
        const uint32_t own = child->updateVisibilityMask(viewMask, false);
        setObjectUserBits(child, shown ? own : 0);
    };
    follow(barGroupCV, B && on(0x10000) && S);
    follow(barGroupCH, B && on(0x20000) && S);
    for (RebarBatch* group : {barGroupCS, barGroupE, barGroupF})
        follow(group, B && on(0x40000) && S);
    for (RebarBatch* group : {barGroupA, barGroupPE, barGroupB, barGroupC, barGroupG, barGroupH})
        follow(group, B && on(0x2000000) && S);
    // Unlike the groups above, the item meshes keep the mask they already have when they are
    // shown; it is only cleared when the option is off.
    for (WallBuildIn_Mesh* mesh : {itemMeshA, itemMeshB, itemMeshC, itemMeshE, itemMeshF})
        if (mesh && !(B && on(0x2000000) && S))
            setObjectUserBits(mesh, 0);
    if (insulationPart && !on(0x100000))
        setObjectUserBits(insulationPart, 0);
    follow(dimBatchB, on(uint64_t(1) << 42));
    follow(dimBatchA, on(0x1000000));
    for (Shape3D* shape : {shapeA, shapeB, shapeC})
        follow(shape, on(0x1000000));
    if (labelBatch) {
        // The labels follow the wall: they need their option and at least one bit shared by the
        // wall's mask and the viewport's. The layer index counts from 1, so index 19 gives bit 18
        // (0x40000); the & 31 keeps the shift within the word.
        const uint32_t viewport = manager ? manager->viewportVisibilityMask : 0xFFFFFFFFu;
        const bool shown = on(0x1000000) && (M & viewport) != 0;
        const uint32_t own = shown ? 1u << ((uint32_t(labelBatch->layerIndex) - 1u) & 31u) : 0;
        for (DynamicRenderable* r :
             {labelBatch->textRenderable(), labelBatch->frameRenderable(), labelBatch->cursorRenderable()})
            setUserBits(r, own);
    }
    return M;
}

void Wall_prefab3D::completeCatalogueName(TextElement& label, bool clear)
{
    // Suggestions belong to a label that is being typed in; for any other label the call does
    // nothing.
    if (!label.editing)
        return;
    const std::string filter = clear ? std::string() : label.text.asUTF8();
    const std::vector<std::string> names = getPropertyLibrary(kPropertyWallBuildIn).findNamesContaining(filter);
    // Folds ASCII letters only, so the bytes of UTF-8 characters outside that range stay intact.
    const auto fold = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return s;
    };
    // There is nothing to offer when no name matches, or when the single match is what the label
    // already says apart from case. An open list is closed then, so that it does not keep old
    // entries.
    if (names.empty() || (names.size() == 1 && fold(names.front()) == fold(label.text.asUTF8()))) {
        if (label.optionList)
            label.closeOptionList(false);
        return;
    }
    label.showOptionList(names);
}

void Wall_prefab3D::raiseFlags(std::initializer_list<int> flags)
{
    // Flag 0 is raised with any other flag, even for an empty list. Numbers outside the flag array
    // are ignored.
    regenFlags[0] = 1;
    for (int f : flags)
        if (f >= 0 && f < kRegenFlagCount)
            regenFlags[size_t(f)] = 1;
}

FillValueUndo2* Wall_prefab3D::makeCallUndo(std::function<void()> call, bool push)
{
    return FillValueUndo2::create(std::move(call), push);
}

// ---- Size and placement -------------------------------------------------------------------------

void Wall_prefab3D::resize(const VORN::Vector3& newSize)
{
    // The thickness is held at kMinThickness or more. The comparison is written so that a NaN
    // thickness also becomes the minimum.
    const VORN::Vector3 value(newSize.x, newSize.y, newSize.z > kMinThickness ? newSize.z : kMinThickness);
    if (value.x == size.x && value.y == size.y && value.z == size.z)
        return;
    // The size is stored even when it leaves the wall without parts, so a later call with a usable
    // size differs from it and lays the parts out again.
    size = value;
    // The negated tests treat NaN like zero or a negative length.
    if (!(size.x > 0) || !(size.y > 0) || !(size.z > 0)) {
        removeAllWallParts();
        return;
    }
    // Parts are laid out before the flags go up, so the steps that the flags call for find parts
    // of the new size.
    layoutWallParts();
    raiseFlags({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14});
    refreshControlPoints();
    markRenderDataDirty();
}

bool Wall_prefab3D::setFromTwoPoints(const VORN::Vector3& p0, const VORN::Vector3& p1)
{
    // Height is ignored: the wall runs along the horizontal projection of the two points. A
    // projection shorter than 0.5999 is refused before anything changes; the value just under 0.6
    // lets a 0.6 wall through despite float rounding.
    VORN::Vector3 d(p1.x - p0.x, 0.0f, p1.z - p0.z);
    const float len = d.length();
    if (!(len >= 0.5999f))
        return false;
    d = d / len;
    VORN::Quaternion q = VORN::Quaternion::IDENTITY;
    // Directions almost along x are handled without a general rotation, which has no unique axis
    // for opposite vectors. From (5, 0, 0) to (2, 0, 0) the direction is (-1, 0, 0), which gives a
    // half turn about y; a direction along +x keeps the identity.
    if (std::fabs(d.z) >= 0.0001f)
        q = VORN::Vector3::UNIT_X.getRotationTo(d, VORN::Vector3::UNIT_Y);
    else if (!(d.x > 0))
        q = VORN::Quaternion(VORN::Radian(float(M_PI)), VORN::Vector3::UNIT_Y);
    setPosition(p0, false, false);
    setOrientation(q, false);
    resize({len, size.y, size.z});
    return true;
}

// ---- Volume and weight ---------------------------------------------------------------------------

namespace {

// A missing part counts as 0, so callers can pass fields that may be empty.
float boxVolume(const subwall_base* part) { return part ? part->size.x * part->size.y * part->size.z : 0.0f; }

}  // namespace

std::array<float, 3> Wall_prefab3D::volumes() const
{
    float main = 0;
    for (const auto& segment : segments)
        for (const subwall_base* part : segment->parts)
            main += boxVolume(part);
    main += boxVolume(beamPart);
    // The leaves take their area from the wall body, which leaves openings out: main / T is the
    // net face area. With main = 1.6 and T = 0.2 that is 8, so a leaf 0.06 thick has 0.48. The
    // test of T avoids a division by zero.
    const float T = size.z;
    const float outer = outerLeafPart && T > 0 ? main / T * outerLeafPart->size.z : 0.0f;
    const float insulation = insulationPart && T > 0 ? main / T * insulationPart->size.z : 0.0f;
    // Side plates are added after the leaves have been worked out; added earlier, they would
    // enlarge the face area and with it both leaves.
    for (const auto& segment : segments)
        for (const auto& [a, b] : segment->sidePlates)
            main += boxVolume(a) + boxVolume(b);
    return {main, outer, insulation};
}

float Wall_prefab3D::getVolume()
{
    const auto [main, outer, insulation] = volumes();
    return main + outer + insulation;
}

float Wall_prefab3D::getWeight()
{
    const auto [main, outer, insulation] = volumes();
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    // Without a manager the density falls back to 2500 and the bars are left out.
    const float density = manager ? manager->concreteDensity : 2500.0f;
    float steel = 0;
    if (manager && manager->includeBarWeight) {
        // Bars are held in two places: the parts report their own, and the wall's five groups
        // listed below hold the rest of what is summed here. Empty group pointers are passed over.
        for (const auto& child : getChildren())
            if (auto* part = dynamic_cast<subwall_base*>(child.get()); part && !part->isRemoved())
                steel += part->getRebarWeight();
        for (RebarBatch* group : {barGroupCV, barGroupCH, barGroupCS, barGroupE, barGroupF})
            if (group)
                steel += group->totalRebarWeight();
    }
    return (main + outer) * density + insulation * 0.08f + steel;
}

void Wall_prefab3D::addPlanLinesToFloor(const VORN::Vector3& start, const VORN::Vector3& end)
{
    // Height differences are dropped, and two points above each other end the call, since the
    // direction is later divided by this length.
    VORN::Vector3 d(end.x - start.x, 0.0f, end.z - start.z);
    const float len = d.length();
    if (!(len > 0.0f))
        return;
    // The two face lines, kept with the wall.
    const VORN::Vector3 side(-d.z / len * size.z * 0.5f, 0.0f, d.x / len * size.z * 0.5f);
    // The lines are appended before the floor is looked up, so they are kept even when there is no
    // floor or a result exists already. Earlier lines are not cleared.
    planLines.emplace_back(start + side, end + side);
    planLines.emplace_back(start - side, end - side);
    // The footprint as a recognised wall of the floor, unless the wall has its result already.
    if (getSearchResult())
        return;
    auto* floor = dynamic_cast<FloorLayer*>(findFloorLayer());
    if (!floor || floor->isRemoved() || !floor->search)
        return;
    const std::shared_ptr<SearchResult> result = floor->search->createResult(8);
    if (!result)
        return;
    // The cross product turns the direction by a quarter in plan. For a wall from x = 0 to 4 and
    // 0.2 thick, n is (0, 0, 0.1), and the corners go round the footprint as z = -0.1, 0.1 at x =
    // 0, then 0.1, -0.1 at x = 4. Another order would make the outline cross itself.
    d = d / len;
    const VORN::Vector3 n = d.crossProduct(VORN::Vector3::UNIT_Y) * (size.z / 2);
    result->recognisedOutline.clear();
    result->editedOutline.clear();
    result->openings.clear();
    for (VORN::Vector3 p : {start - n, start + n, end + n, end - n}) {
        p.y = 0.0f;
        result->recognisedOutline.push_back(p);
    }
    linkReference(result);
}

VORN::Vector3 Wall_prefab3D::precastSize() const
{
    // Only the height shrinks, by the strips kept free at the top and bottom. A wall 3.0 high with
    // 0.15 above and 0.02 below has a precast body of 2.83, and precastOffset lifts it by the same
    // 0.02.
    const subwall_mainSetting& m = *mainSetting;
    return {size.x, size.y - m.onsiteHeight_upper_main - m.onsiteHeight_bottom_main, size.z};
}

VORN::Vector3 Wall_prefab3D::precastOffset() const { return {0.0f, mainSetting->onsiteHeight_bottom_main, 0.0f}; }

VORN::Vector3 Wall_prefab3D::outerLeafSize() const
{
    // The leaf is longer than the wall by its overhang and half space at both ends. A leaf that is
    // switched off gets thickness 0 but keeps its other two measures.
    const subwall_mainSetting& m = *mainSetting;
    return {m.warmComponentLength_left + size.x + m.warmCompentHalfSpace_left + m.warmComponentLength_right +
                m.warmCompentHalfSpace_right,
            size.y - m.onsiteHeight_upper_outside - m.onsiteHeight_bottom_outside,
            m.haveOutsideComponent ? m.outsideComponentWidth : 0.0f};
}

VORN::Vector3 Wall_prefab3D::insulationSize() const
{
    // Same height as the outer leaf, but without the half spaces, so the insulation ends short of
    // the leaf by that amount on either side.
    const subwall_mainSetting& m = *mainSetting;
    return {m.warmComponentLength_left + size.x + m.warmComponentLength_right,
            size.y - m.onsiteHeight_upper_outside - m.onsiteHeight_bottom_outside,
            m.haveWarmComponent ? m.warmComponentWidth : 0.0f};
}

VORN::Vector3 Wall_prefab3D::outerLeafOffset() const
{
    // In z this is the leaf's middle, counted outwards from the wall's -z face. With a wall of
    // 0.2, insulation of 0.05 and a leaf of 0.06 it is -0.1 - 0.05 - 0.03 = -0.18. Layers that are
    // switched off take no room.
    const subwall_mainSetting& m = *mainSetting;
    return {-(m.warmCompentHalfSpace_left + m.warmComponentLength_left), m.onsiteHeight_bottom_outside,
            -size.z / 2 - (m.haveWarmComponent ? m.warmComponentWidth : 0.0f) -
                (m.haveOutsideComponent ? m.outsideComponentWidth : 0.0f) / 2};
}

// ---- Parts --------------------------------------------------------------------------------------

subwall_base* Wall_prefab3D::wallPartFactory(int32_t kind)
{
    // The new part is kept alive by the wall's child list once addChild has taken it; the caller
    // gets a plain pointer and must put it into its segment or field itself. An unknown kind
    // returns null before anything has been added.
    std::shared_ptr<subwall_base> part;
    // Stays true for parts whose visibility depends on the wall's state. The plain part, the outer
    // leaf, the insulation and the merged body switch it off and keep the display flags they were
    // built with.
    bool followsWall = true;
    const int32_t t = mainSetting ? mainSetting->wallPrefabType : 0;
    switch (kind) {
    case 0:
        part = makeObject<subwall_base>();
        followsWall = false;
        break;
    case 1: {
        auto beam = makeObject<subwall_beam>();
        if (beam->setting)
            beam->setting->applyWallTypeDefaults(t);
        part = beam;
        break;
    }
    case 2:
        part = makeObject<subwall_outside>();
        followsWall = false;
        break;
    case 4:
        part = makeObject<subwall_warm>();
        followsWall = false;
        break;
    case 8:
        part = makeObject<subwall_allMerged>();
        followsWall = false;
        break;
    case 16: {
        auto flat = makeObject<subwall_flat>();
        if (auto& s = flat->flatSetting) {
            // Bar sizes come in two sets, one for types 0 and 2 and one for 1 and 3. The setting's
            // own applyWallTypeDefaults runs afterwards, so it has the last word on any field that
            // both of them set.
            if (t == 0 || t == 2) {
                s->verticalRebarRadius_normal = 0.003f;
                s->verticalRebarRadius_Bold = 0.008f;
                s->verticalRebarSpace_Bold = 0.3f;
            } else if (t == 1 || t == 3) {
                s->verticalRebarRadius_normal = 0.004f;
                s->verticalRebarRadius_Bold = 0.006f;
                s->verticalRebarSpace_Bold = 0.2f;
            }
            s->applyWallTypeDefaults(t);
        }
        if (flat->hoopSetting)
            flat->hoopSetting->applyWallTypeDefaults(t);
        part = flat;
        break;
    }
    case 32: {
        auto member = makeObject<subwall_endpoint>();
        if (auto& s = member->setting) {
            if (t == 0) {
                s->verticalRebarRadius = 0.008f;
                s->verticalRebarMarginLeft = 0.05f;
                s->verticalRebarSpace = 0.15f;
            } else if (t == 1) {
                s->verticalRebarRadius = 0.006f;
                s->verticalRebarMarginLeft = 0.05f;
                s->verticalRebarSpace = 0.15f;
            } else if (t == 2) {
                s->verticalRebarRadius = 0.004f;
                s->verticalRebarMarginLeft = 0.05f;
                s->verticalRebarSpace = 0.2f;
            }
            s->applyWallTypeDefaults(t);
        }
        if (member->hoopSetting)
            member->hoopSetting->applyWallTypeDefaults(t);
        part = member;
        break;
    }
    case 256: {
        auto link = makeObject<subwall_link_top>();
        if (link->linkSetting)
            link->linkSetting->applyWallTypeDefaults(t);
        part = link;
        break;
    }
    case 512: {
        auto link = makeObject<subwall_link_bottom>();
        if (link->linkSetting)
            link->linkSetting->applyWallTypeDefaults(t);
        part = link;
        break;
    }
    case 4096:
        part = makeObject<subwall_windowplate_bottom>();
        break;
    case 8192:
        part = makeObject<subwall_windowplate_top>();
        break;
    case 0x10000:
        part = makeObject<subwall_windowplate_Side>(uint8_t(1));
        break;
    case 0x20000:
        part = makeObject<subwall_windowplate_Side>(uint8_t(0));
        break;
    default:
        return nullptr;
    }
    addChild(part);
    if (followsWall) {
        // A part added to an existing wall has to match those already there, so it gets the same
        // hidden bit that setMarkedAndRefresh switches on the others.
        if (stateFlags & 0x1)
            part->displayFlags &= ~kHiddenByOwner;
        else
            part->displayFlags |= kHiddenByOwner;
        part->updateVisibility();
    }
    return part.get();
}

std::vector<subwall_base*> Wall_prefab3D::subWallsOfKind(int32_t kind) const
{
    std::vector<subwall_base*> out;
    for (const auto& segment : segments) {
        for (subwall_base* part : segment->parts)
            if (isLivePart(part) && part->kind == kind)
                out.push_back(part);
        // The pair holds the 0x20000 plate first and the 0x10000 plate second; the names keep the
        // two from being swapped.
        for (const auto& [plate20000, plate10000] : segment->sidePlates) {
            if (kind == 0x10000 && isLivePart(plate10000))
                out.push_back(plate10000);
            if (kind == 0x20000 && isLivePart(plate20000))
                out.push_back(plate20000);
        }
    }
    // The beam and the outer leaf are not held by a segment, so they are added separately. Kind
    // has to match exactly here; combined bits find nothing.
    if (kind == 1 && isLivePart(beamPart))
        out.push_back(beamPart);
    if (kind == 2 && isLivePart(outerLeafPart))
        out.push_back(outerLeafPart);
    return out;
}

subwall_base* Wall_prefab3D::findSubWallOfKind(int32_t kind) const
{
    // Unlike subWallsOfKind, this also returns removed parts, and it looks only at the parts of
    // the segments, not at plates, beam or leaves.
    for (const auto& segment : segments)
        for (subwall_base* part : segment->parts)
            if (part && part->kind == kind)
                return part;
    return nullptr;
}

void Wall_prefab3D::forEachSubWall(const std::function<void(subwall_base&)>& call, uint32_t mask) const
{
    // The mask may combine kinds: 0x30 visits flat parts (16) and edge members (32). A part of
    // kind 0 shares no bit with any mask and is never visited.
    const auto visit = [&](subwall_base* part) {
        if (isLivePart(part) && (uint32_t(part->kind) & mask))
            call(*part);
    };
    visit(mergedPart);
    visit(beamPart);
    visit(outerLeafPart);
    visit(insulationPart);
    for (const auto& segment : segments) {
        for (subwall_base* part : segment->parts)
            visit(part);
        for (const auto& [plate20000, plate10000] : segment->sidePlates) {
            visit(plate10000);
            visit(plate20000);
        }
    }
}

WallSegment* Wall_prefab3D::segmentHolding(const subwall_base* part) const
{
    // Side plates, the beam and the leaves are not in a segment's parts, so they give null.
    for (const auto& segment : segments)
        if (std::find(segment->parts.begin(), segment->parts.end(), part) != segment->parts.end())
            return segment.get();
    return nullptr;
}

subwall_beamSetting2& Wall_prefab3D::beamSetting()
{
    if (isLivePart(beamPart) && beamPart->setting)
        return *beamPart->setting;
    // Callers get a reference in every case. The fallback is a single object shared by all walls
    // without a live beam, so a value written to it belongs to no wall in particular.
    static subwall_beamSetting2 fallback;
    return fallback;
}

subwall_endpointSetting2& Wall_prefab3D::firstEdgeMemberSetting()
{
    for (const auto& segment : segments)
        for (subwall_base* part : segment->parts)
            if (isLivePart(part) && part->kind == subwall_base::kEndpoint)
                if (auto* member = dynamic_cast<subwall_endpoint*>(part); member && member->setting)
                    return *member->setting;
    static subwall_endpointSetting2 fallback;
    return fallback;
}

subwall_flatHoopSetting& Wall_prefab3D::firstHoopSetting()
{
    // Kind is the outer loop, so a flat part anywhere in the wall is preferred to an edge member
    // that comes earlier in the segments.
    for (int32_t kind : {subwall_base::kFlat, subwall_base::kEndpoint})
        for (const auto& segment : segments)
            for (subwall_base* part : segment->parts) {
                if (!isLivePart(part) || part->kind != kind)
                    continue;
                if (auto* flat = dynamic_cast<subwall_flat*>(part); flat && flat->hoopSetting)
                    return *flat->hoopSetting;
                if (auto* member = dynamic_cast<subwall_endpoint*>(part); member && member->hoopSetting)
                    return *member->hoopSetting;
            }
    static subwall_flatHoopSetting fallback;
    return fallback;
}

bool Wall_prefab3D::autoSelectGroutSleeve()
{
    if (firstHoopSetting().aPType != 5)
        return false;
    std::vector<std::shared_ptr<GroutSleeveProperty>> sleeves;
    for (const auto& record : getPropertyLibrary(kPropertyGroutSleeve).records())
        if (auto sleeve = std::dynamic_pointer_cast<GroutSleeveProperty>(record))
            sleeves.push_back(sleeve);
    // Sorted by inner radius, the first sleeve that fits is also the tightest. The stable sort
    // keeps library order among equal radii, so the choice is repeatable.
    std::stable_sort(sleeves.begin(), sleeves.end(),
                     [](const auto& a, const auto& b) { return a->insideRadius < b->insideRadius; });
    // The reference bar: the bold vertical bars of the first live flat body part.
    float r = 0.008f;
    for (subwall_base* part : subWallsOfKind(subwall_base::kFlat))
        if (auto* flat = dynamic_cast<subwall_flat*>(part); flat && flat->flatSetting) {
            r = flat->flatSetting->verticalRebarRadius_Bold;
            break;
        }
    std::shared_ptr<GroutSleeveProperty> chosen;
    // The small allowance absorbs float rounding. For a bar of 0.008 and sleeves of 0.007, 0.008
    // and 0.010 the middle one is taken. If none is wide enough, the wall stays as it was.
    for (const auto& sleeve : sleeves)
        if (sleeve->insideRadius >= r - 0.00001f) {
            chosen = sleeve;
            break;
        }
    if (!chosen)
        return false;
    std::vector<subwall_base*> affected;
    // Neighbours are reached from both sides, and a part at the end of the wall may lack one; add
    // drops repeats and null pointers.
    const auto add = [&](subwall_base* part) {
        if (part && std::find(affected.begin(), affected.end(), part) == affected.end())
            affected.push_back(part);
    };
    for (subwall_base* part : subWallsOfKind(subwall_base::kFlat)) {
        add(part);
        for (const auto& member : part->overlappingSubWallsOfKind(subwall_base::kEndpoint))
            add(member);
    }
    for (subwall_base* part : subWallsOfKind(subwall_base::kEndpoint)) {
        add(part);
        const auto [previous, next] = part->neighbourFlatWalls();
        add(previous);
        add(next);
    }
    // The names are set after the list is complete, so the search for neighbours runs on settings
    // that have not changed yet.
    for (subwall_base* part : affected) {
        if (auto* flat = dynamic_cast<subwall_flat*>(part); flat && flat->hoopSetting)
            flat->hoopSetting->setSleeveName(chosen->name);
        else if (auto* member = dynamic_cast<subwall_endpoint*>(part); member && member->hoopSetting)
            member->hoopSetting->setSleeveName(chosen->name);
    }
    regenFlags[6] = regenFlags[7] = 1;
    if (mergedPart)
        mergedPart->markRenderDataDirty();
    return true;
}

std::string Wall_prefab3D::embeddedPartCode() const
{
    const subwall_mainSetting& m = *mainSetting;
    // Type 1 has a single code and is settled first; its hoisting type and margin are not looked
    // at.
    if (m.wallPrefabType == 1)
        return "MJ-SA";
    const bool margin = !(m.hoistingMargin == 0.0f);  // NaN counts as a margin
    if (m.wall_Hoisting_Type == 0)
        return margin ? "MJ1-B" : "MJ1-A";
    return margin ? "MJ1-D" : "MJ1-C";
}

std::shared_ptr<MultiLine> Wall_prefab3D::concreteLayers() const
{
    auto layers = std::make_shared<MultiLine>();
    const subwall_mainSetting& m = *mainSetting;
    // Each layer is a two-point line across the thickness, measured from the wall's middle. With T
    // = 0.2 and a = 0.05, the panels of types 1 and 3 run from -0.1 to -0.05 and from 0.05 to 0.1,
    // and the core between them is not listed. An outside component leaves only the +z panel.
    const float T = size.z, a = m.outsidePanelThickness;
    const auto add = [&](float z1, float z2) {
        layers->addPoint({0.0f, 0.0f, z1});
        layers->addPoint({0.0f, 0.0f, z2});
        layers->closeCurrentLine(false);
    };
    if (m.wallPrefabType == 1 || m.wallPrefabType == 3) {
        if (!m.haveOutsideComponent)
            add(-T / 2, a - T / 2);
        add(T / 2 - a, T / 2);
    } else if (m.outSidePanelHeightDifference == 0.0f && openingOutlines.empty() && outlineLines.empty()) {
        add(-T / 2, T / 2);
    } else {
        add(-T / 2, a - T / 2);
        add(a - T / 2, T / 2);
    }
    return layers;
}

}  // namespace zel
