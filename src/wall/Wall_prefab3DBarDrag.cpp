// Bar edits by dragging the wall's in-scene bar dimensions: a truss bar or a bar moves (or a truss
// bar extends) by the dimension's change, with undo. Application thread only.
#include "wall/Wall_prefab3D.h"

#include <cmath>

#include "foundation/LogBase.h"
#include "layout/DimItem.h"
#include "model/ObjectRefresh.h"
#include "model/UndoBase.h"
#include "model/UndoRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "render/overlay/OverlayEvents.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "wallpart/subwall_base.h"

namespace zel {

namespace {

enum class DragEdit { TrussX, BarX, BarY, TrussExtend };

// The dimension's midpoint in the group's own frame (bar offsets and truss anchors live there).
// The dimension hands world points; a wall away from the origin would otherwise move the wrong
// way. Null sponsor (no dimension): none.
bool localMidpoint(const RebarBatch& group, EventSponor* sponsor, VORN::Vector3& out)
{
    const auto* dim = dynamic_cast<const DimItem*>(sponsor);
    if (!dim)
        return false;
    VORN::Vector3 position, scale;
    VORN::Quaternion orientation;
    group.worldTransform(position, orientation, scale);
    VORN::Matrix4 world;
    world.makeTransform(position, scale, orientation);
    out = world.inverseAffine().transformAffine((dim->start + dim->end) * 0.5f);
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

void dragHint(const std::string& text) { consolePrint(text, kConsoleHint); }

}  // namespace

// The common frame of the four edits; `edit` changes the bar found at the index.
static void runBarDrag(Wall_prefab3D& wall, RebarBatch* group, int index, float value, EventSponor* sponsor,
                       DragEdit kind)
{
    if (!group || !std::isfinite(value)) {
        dragHint("钢筋标注已失效，请重新选择墙体");
        return;
    }
    const bool truss = kind == DragEdit::TrussX || kind == DragEdit::TrussExtend;
    // Moves take the whole index as the bar's place, so that groups of more than 256 bars reach
    // every bar; an extension keeps its side in the second byte.
    const size_t position = size_t(kind == DragEdit::TrussExtend ? (index & 0xFF) : index);
    // The list as it is now: the dimension may have been built before the bars changed.
    std::vector<std::shared_ptr<walkingReinforcement>> trussBars;
    std::vector<std::shared_ptr<RebarData>> bars;
    if (truss)
        trussBars = group->copyWalkingList();
    else
        bars = group->copyRebarList(true);
    const size_t count = truss ? trussBars.size() : bars.size();
    if (index < 0 || (kind == DragEdit::TrussExtend && (index & ~0xFFFF) != 0) || position >= count) {
        dragHint("钢筋标注已失效，请重新选择墙体");
        return;
    }
    VORN::Vector3 m;
    if (!localMidpoint(*group, sponsor, m)) {
        dragHint("钢筋标注已失效，请重新选择墙体");
        return;
    }

    if (Wall_prefab3D::clearSelectionHook)
        Wall_prefab3D::clearSelectionHook();
    UndoBase* undoGroup = nullptr;
    if (truss) {
        for (subwall_base* part : wall.subWallsOfKind(subwall_base::kFlat))
            part->recordStateUndo(undoGroup);
    } else {
        // The bar's holder records its state: the part the group belongs to, or the wall's own
        // added group by its text. (The wall's whole layout record does not come back byte for
        // byte through a restore, so it is not used here.)
        const RebarBatch* own[3] = {wall.barGroupCH, wall.barGroupCV, wall.barGroupCS};
        bool recorded = false;
        for (int selector = 0; selector < 3; ++selector)
            if (own[selector] == group) {
                wall.recordChangeUndo(undoGroup, uint64_t(1) << (13 + selector));
                recorded = true;
            }
        if (!recorded) {
            if (auto* part = dynamic_cast<subwall_base*>(group->getOwner().lock().get()))
                part->recordStateUndo(undoGroup);
            else
                wall.recordChangeUndo(undoGroup, ~uint64_t(0));
        }
    }
    // Undo and redo regenerate the wall; extending records a regenerate step as well, so that its
    // undo rebuilds what the extension changed.
    std::weak_ptr<BaseObject> weak = wall.weak_from_this();
    UndoBase::group(undoGroup, wall.makeCallUndo(
                                   [weak] {
                                       if (auto w = std::static_pointer_cast<Wall_prefab3D>(weak.lock()))
                                           w->requestRegeneration();
                                   },
                                   undoGroup == nullptr));

    switch (kind) {
    case DragEdit::TrussX: {
        walkingReinforcement& t = *trussBars[position];
        const VORN::Vector3 p = t.getPosition();
        const float d = m.x > p.x ? -value : value;
        t.moveTo(VORN::Vector3(p.x + d, p.y, p.z));
        break;
    }
    case DragEdit::BarX: {
        RebarData& bar = *bars[position];
        const VORN::Vector3 o = bar.offset;
        const float d = m.x > o.x ? -value : value;
        bar.setOffset(VORN::Vector3(o.x + d, o.y, o.z));
        break;
    }
    case DragEdit::BarY: {
        RebarData& bar = *bars[position];
        const VORN::Vector3 o = bar.offset;
        const float d = m.y > o.y ? -value : value;
        bar.setOffset(VORN::Vector3(o.x, o.y + d, o.z));
        break;
    }
    case DragEdit::TrussExtend: {
        walkingReinforcement& t = *trussBars[position];
        const float limit = t.computeLength(-1);
        const bool atStart = ((index >> 8) & 0xFF) == 0 && std::fabs(m.z) <= limit;
        t.trimEnd(value, atStart, VORN::Vector3::UNIT_Y);
        if (atStart)
            t.trimEnd(value, false, VORN::Vector3::UNIT_X);
        break;
    }
    }
    group->markRenderDataDirty();
    if (!truss)
        queueObjectRefresh(group);
    wall.requestRegeneration();
}

void Wall_prefab3D::moveTrussBarX(RebarBatch* group, int index, float value, const VORN::Vector3& /*reference*/,
                                  EventSponor* sponsor)
{
    runBarDrag(*this, group, index, value, sponsor, DragEdit::TrussX);
}

void Wall_prefab3D::moveBarX(RebarBatch* group, int index, float value, const VORN::Vector3& /*reference*/,
                             EventSponor* sponsor)
{
    runBarDrag(*this, group, index, value, sponsor, DragEdit::BarX);
}

void Wall_prefab3D::moveBarY(RebarBatch* group, int index, float value, const VORN::Vector3& /*reference*/,
                             EventSponor* sponsor)
{
    runBarDrag(*this, group, index, value, sponsor, DragEdit::BarY);
}

void Wall_prefab3D::extendTrussBar(RebarBatch* group, int index, float value, const VORN::Vector3& /*reference*/,
                                   EventSponor* sponsor)
{
    runBarDrag(*this, group, index, value, sponsor, DragEdit::TrussExtend);
}

}  // namespace zel
