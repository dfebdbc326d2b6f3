// What the wall does when the handles over its openings and items are moved, deleted or picked.
#include <algorithm>

#include "catalogue/PropertyLookups.h"
#include "layout/VirtualObjectView.h"
#include "model/ObjectRefresh.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

using VORN::Vector3;

namespace {

// Index of the handle among the item handles matched with items, -1 when it is none of them.
int itemHandleIndex(const Wall_prefab3D& wall, const BaseObject* handle)
{
    const size_t n = std::min(wall.viewListA.size(), wall.buildIns.size());
    for (size_t i = 0; i < n; ++i)
        if (wall.viewListA[i].get() == handle)
            return int(i);
    return -1;
}

}  // namespace

bool Wall_prefab3D::onControlPointMoved(BaseObject* handle, BaseObject* /*via*/, const Vector3& previous)
{
    const int i = itemHandleIndex(*this, handle);
    if (i < 0)
        return true;
    WallBuildIn_base& item = *buildIns[size_t(i)];
    const bool handHole = item.typeCode == WallBuildIn_HandHole::kTypeCode;
    if (!handHole && !getWallBuildInProperty(item.name))
        return true;
    const VORN::Quaternion q = getOrientation();
    Vector3 local = q.Inverse() * (handle->getPosition() - previous);
    local.z = 0;
    if (handHole)
        local.y = 0;
    handle->setPosition(previous + q * local, false, false);
    item.position.x += local.x;
    item.position.y += local.y;
    raiseFlags({6, 7});
    if (mergedPart)
        mergedPart->markRenderDataDirty();
    return true;
}

bool Wall_prefab3D::onControlPointDeleted(BaseObject* object, BaseObject* /*via*/, bool present)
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
    // the records, never through the view.
    if (present)
        return true;
    for (size_t s = 0; s < segments.size(); ++s)
        if (segments[s]->view && segments[s]->view.get() == object) {
            UndoBase* group = nullptr;
            recordChangeUndo(group, 0x800);
            if (s > 0 && s + 1 < segments.size()) {
                removeSegment(segments[s].get());
                layoutSegments(true);
            }
            queueRefreshRecursive(this);
            return true;
        }
    const int i = itemHandleIndex(*this, object);
    if (i >= 0) {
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
    }
    return true;
}

HookAnswer Wall_prefab3D::queryControlPoint(BaseObject* object, BaseObject* /*via*/)
{
    if (!object)
        return {true, 0};
    if (object->getTypeFlag() == 0x4)
        return {true, uint8_t(itemHandleIndex(*this, object) >= 0 ? 1 : 0)};
    return {true, uint8_t(object->getTypeFlag() != 0x1000 ? 1 : 0)};
}

}  // namespace zel
