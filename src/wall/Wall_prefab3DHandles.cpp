// The wall's handles in the 3D view: one box over the first opening of every segment, one box
// over every built-in item and one outline along every tube bar; what the wall does when they are
// moved, deleted, copied or picked.
#include <algorithm>

#include "beam/ControlPointPlacement.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "geometry/MultiLine.h"
#include "layout/VirtualObjectView.h"
#include "model/ObjectRefresh.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/SceneNode.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Index of the handle among the item handles matched with items, -1 when it is none of them.
int itemHandleIndex(const Wall_prefab3D& wall, const BaseObject* handle)
{
    if (!handle)
        return -1;
    const size_t n = std::min(wall.viewListA.size(), wall.buildIns.size());
    for (size_t i = 0; i < n; ++i)
        if (wall.viewListA[i].get() == handle && wall.buildIns[i])
            return int(i);
    return -1;
}

// The tube handles are matched with the live tube bars the same way.
int tubeHandleIndex(const Wall_prefab3D& wall, const BaseObject* handle, std::vector<std::shared_ptr<RebarData>>& bars)
{
    if (!handle || !wall.barGroupH)
        return -1;
    bars = wall.barGroupH->copyRebarList(false);
    const size_t n = std::min(wall.viewListB.size(), bars.size());
    for (size_t i = 0; i < n; ++i)
        if (wall.viewListB[i].get() == handle)
            return int(i);
    return -1;
}

int segmentHandleIndex(const Wall_prefab3D& wall, const BaseObject* handle)
{
    if (!handle)
        return -1;
    for (size_t s = 0; s < wall.segments.size(); ++s)
        if (wall.segments[s]->view && wall.segments[s]->view.get() == handle)
            return int(s);
    return -1;
}

// Hooks are asked with the object that changed and the child through which the notice came:
// a handle of this wall may arrive as either.
const BaseObject* pickHandle(const Wall_prefab3D& wall, BaseObject* object, BaseObject* via)
{
    if (itemHandleIndex(wall, object) >= 0 || segmentHandleIndex(wall, object) >= 0)
        return object;
    std::vector<std::shared_ptr<RebarData>> bars;
    if (tubeHandleIndex(wall, object, bars) >= 0)
        return object;
    return via ? via : object;
}

void releaseAll(std::vector<std::shared_ptr<VirtualObjectView>>& list)
{
    for (auto& view : list) {
        VirtualObjectView::release(view);
        view.reset();
    }
}

void worldFrame(const Wall_prefab3D& wall, Vector3& position, Quaternion& orientation)
{
    Vector3 scale;
    wall.worldTransform(position, orientation, scale);
}

// A handle placed and shown: a view fresh from the pool is hidden and takes no part in picking
// until shown.
void placeHandle(const ControlPointFrame& frame, std::shared_ptr<VirtualObjectView>& slot, int32_t mode,
                 const Vector3& localPosition, const Vector3& scale)
{
    const bool fresh = !slot;
    placeControlPoint(frame, slot, mode, localPosition, scale);
    if (!slot)
        return;
    if (!(slot->displayFlags & BaseObject::kVisible))
        slot->setVisible(true);
    if (fresh)
        slot->setOptionBits5(true);
}

bool inBox(const WallBuildIn_base& item, const Vector2& p)
{
    const Vector2 h = item.halfSize();
    return p.x >= item.position.x - h.x && p.x <= item.position.x + h.x && p.y >= item.position.y - h.y &&
           p.y <= item.position.y + h.y;
}

}  // namespace

// ---- Refresh -------------------------------------------------------------------------------------

void Wall_prefab3D::refreshControlPoints()
{
    if (!sceneNode())
        return;
    if (!(stateFlags & kHighlighted) && viewA) {
        VirtualObjectView::release(viewA);
        VirtualObjectView::release(viewB);
        viewA.reset();
        viewB.reset();
    }
    if (isMarked()) {
        for (const auto& segment : segments) {
            VirtualObjectView::release(segment->view);
            segment->view.reset();
        }
        releaseAll(viewListA);
        releaseAll(viewListB);
        return;
    }
    ControlPointFrame frame;
    worldFrame(*this, frame.basePosition, frame.orientation);
    frame.owner = shared_from_this();

    // Segment handles over the first opening of each segment.
    if (!mainSetting->createBeamWhenNoWindow || mainSetting->wallPrefabType == 2)
        for (const auto& segment : segments) {
            const SegmentOpening* o = segment->firstOpening();
            if (!o)
                continue;
            const float w = o->x1 - o->x0, h = o->top - o->bottom;
            const float m = std::min({0.1f, 0.15f * w, 0.15f * h});
            frame.localOrientation = Quaternion::IDENTITY;
            placeHandle(frame, segment->view, VirtualObjectView::kUnitBox,
                              {(o->x0 + o->x1) / 2, (o->bottom + o->top) / 2, 0.0f}, {w - m, h - m, size.z});
        }

    // Item handles, one per item, matched by index.
    for (size_t j = buildIns.size(); j < viewListA.size(); ++j)
        VirtualObjectView::release(viewListA[j]);
    viewListA.resize(buildIns.size());
    const Quaternion upright(VORN::Degree(90.0f), Vector3::UNIT_X);
    for (size_t j = 0; j < buildIns.size(); ++j) {
        const WallBuildIn_base* item = buildIns[j].get();
        if (!item)
            continue;
        ItemBox box;
        int32_t mode = VirtualObjectView::kUnitBox;
        frame.localOrientation = Quaternion::IDENTITY;
        bool swapYZ = false;
        if (item->typeCode == WallBuildIn_HandHole::kTypeCode) {
            box = buildInBox(*item);
        } else {
            const auto type = getWallBuildInProperty(item->name);
            if (!type) {
                VirtualObjectView::release(viewListA[j]);
                viewListA[j].reset();
                continue;
            }
            box = buildInBox(*item);
            if (type->type == 1 || type->type == 2) {
                frame.localOrientation = upright;
                swapYZ = true;
                mode = VirtualObjectView::kUnitCylinder;
            }
        }
        Vector3 extent = box.max - box.min;
        if (swapYZ)
            std::swap(extent.y, extent.z);
        placeHandle(frame, viewListA[j], mode, (box.min + box.max) * 0.5f,
                          extent + Vector3(0.01f, 0.01f, 0.01f));
        if (viewListA[j] && !item->onFrontFace) {
            viewListA[j]->setCustomColour({{0.8f, 0.3f, 0.0f}});
            viewListA[j]->setSecondCustomColour({{0.8f, 0.3f, 0.0f}});
            viewListA[j]->setColourFlags(1);
        }
    }

    // Tube handles along the tube bars.
    frame.localOrientation = Quaternion::IDENTITY;
    if (!barGroupH) {
        releaseAll(viewListB);
        viewListB.clear();
        return;
    }
    const auto bars = barGroupH->copyRebarList(false);
    for (size_t j = bars.size(); j < viewListB.size(); ++j)
        VirtualObjectView::release(viewListB[j]);
    viewListB.resize(bars.size());
    for (size_t j = 0; j < bars.size(); ++j) {
        placeHandle(frame, viewListB[j], VirtualObjectView::kOutline, Vector3::ZERO, Vector3::UNIT_SCALE);
        VirtualObjectView* view = viewListB[j].get();
        if (!view)
            continue;
        if ((view->optionMask & 0xF) != 5)
            view->optionMask = (view->optionMask & ~0xFu) | 5u;
        // The handle sits at the wall's origin: its outline is the bar's line in the wall's frame.
        MultiLine line;
        {
            std::lock_guard lock(bars[j]->mutex);
            line = bars[j]->shape;
        }
        for (SingleLine& l : line.lines)
            for (auto& v : l.vertices)
                v.setPosition(v.position() + bars[j]->offset);
        view->setOutline(line);
        view->setCustomColour({{0.8f, 0.2f, 0.2f}});
        view->setSecondCustomColour({{0.8f, 0.2f, 0.2f}});
        view->setColourFlags(1);
    }
}

// ---- Moved ---------------------------------------------------------------------------------------

bool Wall_prefab3D::onControlPointMoved(BaseObject* object, BaseObject* via, const Vector3& previous)
{
    BaseObject* handle = const_cast<BaseObject*>(pickHandle(*this, object, via));
    const int i = itemHandleIndex(*this, handle);
    if (i < 0)
        return true;
    WallBuildIn_base& item = *buildIns[size_t(i)];
    const bool handHole = item.typeCode == WallBuildIn_HandHole::kTypeCode;
    if (!handHole && !getWallBuildInProperty(item.name))
        return true;
    Vector3 at;
    Quaternion q;
    worldFrame(*this, at, q);
    Vector3 local = q.Inverse() * (handle->getPosition() - previous);
    local.z = 0;
    if (handHole)
        local.y = 0;
    handle->setPosition(previous + q * local, false, false);
    if (local.x == 0 && local.y == 0)
        return true;
    // The item state is recorded before the item moves: undo puts it back through the wall,
    // whatever became of the handle.
    UndoBase* group = nullptr;
    recordChangeUndo(group, uint64_t(1) << 37);
    item.position.x += local.x;
    item.position.y += local.y;
    raiseFlags({6, 7});
    if (mergedPart)
        mergedPart->markRenderDataDirty();
    return true;
}

// ---- Deleted or restored ---------------------------------------------------------------------------

bool Wall_prefab3D::onControlPointDeleted(BaseObject* object, BaseObject* via, bool present)
{
    if (object && object->getTypeFlag() == 0x1000) {
        auto* part = static_cast<subwall_base*>(object);
        switch (part->kind) {
        case subwall_base::kBeam: beamPart = present ? static_cast<subwall_beam*>(part) : nullptr; break;
        case subwall_base::kOutside: outerLeafPart = present ? static_cast<subwall_outside*>(part) : nullptr; break;
        case subwall_base::kWarm: insulationPart = present ? static_cast<subwall_warm*>(part) : nullptr; break;
        case subwall_base::kAllMerged: mergedPart = present ? static_cast<subwall_allMerged*>(part) : nullptr; break;
        default: break;
        }
    }
    // A pooled handle coming back may already stand for another wall: undo restores through
    // the records, which name this wall and the item index, never through the view.
    if (present)
        return true;
    const BaseObject* handle = pickHandle(*this, object, via);
    if (const int s = segmentHandleIndex(*this, handle); s >= 0) {
        UndoBase* group = nullptr;
        recordChangeUndo(group, 0x800);
        if (s > 0 && size_t(s) + 1 < segments.size()) {
            removeSegment(segments[size_t(s)].get());
            layoutSegments(true);
        }
        queueRefreshRecursive(this);
        return true;
    }
    if (const int i = itemHandleIndex(*this, handle); i >= 0) {
        // The item state is recorded before anything changes, so the deletion undoes.
        UndoBase* group = nullptr;
        recordChangeUndo(group, uint64_t(1) << 37);
        buildIns[size_t(i)]->detached = 1;
        // Kept for the undo of this deletion, which takes the same item object back.
        retiredItems.push_back(buildIns[size_t(i)]);
        buildIns.erase(buildIns.begin() + i);
        raiseFlags({6, 7});
        if (mergedPart)
            mergedPart->markRenderDataDirty();
        VirtualObjectView::release(viewListA[size_t(i)]);
        viewListA.erase(viewListA.begin() + i);
        return true;
    }
    std::vector<std::shared_ptr<RebarData>> bars;
    if (const int i = tubeHandleIndex(*this, handle, bars); i >= 0) {
        UndoBase* group = nullptr;
        recordChangeUndo(group, uint64_t(1) << 37);
        RebarData& bar = *bars[size_t(i)];
        Vector2 S{0, 0}, E{0, 0};
        {
            std::lock_guard lock(bar.mutex);
            const auto& lines = bar.shape.lines;
            if (!lines.empty() && !lines.front().vertices.empty()) {
                const Vector3 a = bar.offset + lines.front().vertices.front().position();
                const Vector3 b = bar.offset + lines.back().vertices.back().position();
                S = {a.x, a.y};
                E = {b.x, b.y};
            }
        }
        bool unlinked = false;
        for (const auto& first : buildIns) {
            if (unlinked)
                break;
            if (!first || first->detached || (first->typeCode != 2 && first->typeCode != 4) || !inBox(*first, S))
                continue;
            for (WallBuildIn_base* other : first->getLinkedItems())
                if (other && !other->detached && inBox(*other, E)) {
                    WallBuildIn_base::unlinkBuildIns(*first, *other);
                    unlinked = true;
                    break;
                }
        }
        if (!unlinked) {
            const auto near = [](const Vector2& a, const Vector2& b) { return (a - b).squaredLength() <= 1e-4f; };
            for (auto it = tubes.begin(); it != tubes.end(); ++it) {
                const auto* tube = dynamic_cast<const WallBuildIn_FreeTube*>(it->get());
                if (tube && near(tube->position, S) && near(tube->end, E)) {
                    retiredItems.push_back(*it);
                    (*it)->detached = 1;
                    tubes.erase(it);
                    break;
                }
            }
        }
        regenFlags[7] = 1;
        bar.setRemoved(true, true);
        VirtualObjectView::release(viewListB[size_t(i)]);
        viewListB.erase(viewListB.begin() + i);
    }
    return true;
}

// ---- Copied --------------------------------------------------------------------------------------

HookAnswer Wall_prefab3D::applyControlPointEdit(BaseObject* a, BaseObject* b, BaseObject* via)
{
    // a is the handle and b the view the move command made for the copy; the notice may also
    // arrive with the handle as the child it came through.
    BaseObject* handle = itemHandleIndex(*this, a) >= 0 ? a : via;
    BaseObject* target = handle == a ? b : a;
    const int i = itemHandleIndex(*this, handle);
    auto targetView = target && target->getTypeFlag() == VirtualObjectView::kTypeFlag
                          ? std::static_pointer_cast<VirtualObjectView>(target->shared_from_this())
                          : nullptr;
    if (i < 0 || !targetView)
        return {true, 0};
    const WallBuildIn_base& source = *buildIns[size_t(i)];
    const bool handHole = source.typeCode == WallBuildIn_HandHole::kTypeCode;
    if (!handHole && !getWallBuildInProperty(source.name))
        return {true, 0};

    // The item state is recorded first: the copy undoes with the wall, not with the view.
    UndoBase* group = nullptr;
    recordChangeUndo(group, uint64_t(1) << 37);

    std::shared_ptr<WallBuildIn_base> copy;
    if (const auto* hole = dynamic_cast<const WallBuildIn_HandHole*>(&source)) {
        auto made = makeWallBuildInHandHole(hole->onFrontFace);
        made->size = hole->size;
        made->topWidth = hole->topWidth;
        made->openFace = hole->openFace;
        made->number = hole->number;
        copy = made;
    } else if (const auto* box = dynamic_cast<const WallBuildIn_CableBox*>(&source)) {
        auto made = std::make_shared<WallBuildIn_CableBox>(box->position, box->onFrontFace, box->name);
        made->columnFace = box->columnFace;
        made->outletUp = box->outletUp;
        copy = made;
    } else {
        copy = std::make_shared<WallBuildIn_base>(source.position, source.onFrontFace, source.name);
    }
    copy->name = source.name;
    copy->position = source.position;
    copy->onFrontFace = source.onFrontFace;
    copy->reservedFlag = source.reservedFlag;
    copy->links = source.links;
    buildIns.push_back(copy);
    copy->unlinkAll();

    Vector3 at;
    Quaternion q;
    worldFrame(*this, at, q);
    Vector3 offset = q.Inverse() * (targetView->getPosition() - handle->getPosition());
    offset.z = 0;
    if (handHole)
        offset.y = 0;
    targetView->setPosition(handle->getPosition() + q * offset, false, false);
    copy->position.x += offset.x;
    copy->position.y += offset.y;
    // Handles of items that went meanwhile (an undo, a reload) go back to the pool; the copy's
    // own view is kept, wherever it stands.
    for (size_t j = buildIns.size() - 1; j < viewListA.size(); ++j)
        if (viewListA[j] != targetView)
            VirtualObjectView::release(viewListA[j]);
    viewListA.resize(buildIns.size() - 1);
    viewListA.push_back(targetView);
    raiseFlags({6, 7});
    if (mergedPart)
        mergedPart->markRenderDataDirty();
    if (auto box = std::dynamic_pointer_cast<WallBuildIn_CableBox>(copy))
        addHandHoleForCableBox(box, box->onFrontFace);
    return {true, 1};
}

// ---- Pick query ------------------------------------------------------------------------------------

HookAnswer Wall_prefab3D::queryControlPoint(BaseObject* object, BaseObject* /*via*/)
{
    if (!object)
        return {true, 0};
    if (object->getTypeFlag() == VirtualObjectView::kTypeFlag)
        return {true, uint8_t(itemHandleIndex(*this, object) >= 0 ? 1 : 0)};
    return {true, uint8_t(object->getTypeFlag() != 0x1000 ? 1 : 0)};
}

}  // namespace zel
