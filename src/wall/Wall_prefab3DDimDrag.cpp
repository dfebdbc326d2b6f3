// Wall edits by dragging (or typing into) the wall's in-scene dimensions: the outer size and the
// joint values, one opening, a built-in item, a free tube, a free-opening outline, a hoop-break or
// end-member zone and a rectangle zone, each as one undo group; and renaming a built-in item from
// the catalogue. Application thread only.
#include "wall/Wall_prefab3D.h"

#include <algorithm>
#include <cmath>

#include "catalogue/PropertyLibrary.h"
#include "geometry/IntervalLists.h"
#include "layout/DimItem.h"
#include "model/ObjectRefresh.h"
#include "model/UndoBase.h"
#include "model/UndoRecords.h"
#include "render/overlay/OverlayEvents.h"
#include "wall/WallBuildIn_base.h"
#include "wall/WallLiveParts.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"

namespace zel {

namespace {

// The dragged dimension's two points (batch frame: x along the wall, z standing for -y).
struct WallDimEnds {
    VORN::Vector3 e0 = VORN::Vector3::ZERO, e1 = VORN::Vector3::ZERO;
    // The end a typed value moved (after the move).
    VORN::Vector3 moved = VORN::Vector3::ZERO;
};

// Gives false for a null sender, for a sender that is not a dimension and for coordinates that are
// not finite, so the handlers can return before anything is changed or recorded. Only x and z are
// tested, the two axes the handlers calculate with.
bool wallDimEnds(EventSponor* sender, WallDimEnds& out)
{
    const auto* dim = dynamic_cast<const DimItem*>(sender);
    if (!dim)
        return false;
    out.e0 = dim->start;
    out.e1 = dim->end;
    // movingEnd 0 selects the dimension's end point, any other value its start point.
    out.moved = dim->movingEnd == 0 ? dim->end : dim->start;
    return std::isfinite(out.e0.x) && std::isfinite(out.e0.z) && std::isfinite(out.e1.x) && std::isfinite(out.e1.z);
}

// Along the wall and upwards: where the dimension stood before the drag.
float dimPositionAlong(const WallDimEnds& d, const VORN::Vector3& ref) { return (d.e0.x + d.e1.x - ref.x) / 2; }
// The stored points already include the move, so ref is taken off again before halving, and the
// sign turns z into height. Ends at z = -0.5 and -2.7 with ref.z = -0.2 give -(-3.2 + 0.2) / 2 =
// 1.5, the middle of the old stretch from 0.5 to 2.5.
float dimPositionUp(const WallDimEnds& d, const VORN::Vector3& ref) { return -(d.e0.z + d.e1.z - ref.z) / 2; }

// Positions in the model and the dimension's old end agree within this (the end was computed
// from the model value in single precision).
constexpr float kDimEdgeTolerance = 1e-4f;

// Sorted by lower bound, because the spans can be stored in any order. The first value of a span
// is taken as its minimum, which moveZoneEdge preserves by swapping.
IntervalList toIntervals(const std::vector<Wall_prefab3D::Span>& spans)
{
    IntervalList out;
    for (const auto& [a, b] : spans)
        out.push_back({a, b});
    std::sort(out.begin(), out.end(), [](const Interval& x, const Interval& y) { return x.min < y.min; });
    return out;
}

std::vector<Wall_prefab3D::Span> toSpans(const IntervalList& list)
{
    std::vector<Wall_prefab3D::Span> out;
    for (const Interval& i : list)
        out.push_back({i.min, i.max});
    return out;
}

// Moves the edge of the zone lying at the old position to the new one; false when neither does.
bool moveZoneEdge(Wall_prefab3D::Span& zone, float oldPosition, float newPosition)
{
    // Of the two edges the nearer one is moved, and the first in a tie. An edge dragged past the
    // other swaps roles with it: zone 1.0 to 1.5 with its first edge moved to 1.8 becomes 1.5 to
    // 1.8.
    const float d0 = std::fabs(zone.first - oldPosition), d1 = std::fabs(zone.second - oldPosition);
    if (std::min(d0, d1) > kDimEdgeTolerance)
        return false;
    (d0 <= d1 ? zone.first : zone.second) = newPosition;
    if (zone.first > zone.second)
        std::swap(zone.first, zone.second);
    return true;
}

}  // namespace

// ---- Undo groups -------------------------------------------------------------------------------------

void Wall_prefab3D::recordBuildInUndo(UndoBase*& group)
{
    // The callbacks hold a shared pointer, so the wall lives at least as long as its undo records.
    // This needs a wall that is already owned by a shared pointer.
    auto self = std::static_pointer_cast<Wall_prefab3D>(shared_from_this());
    UndoBase::group(group, makeCallUndo([self] { self->refreshControlPoints(); }, group == nullptr));
    UndoBase::group(group, makeCallUndo([self] { self->regenFlags[0] = 1; }, group == nullptr));
    UndoBase::group(group, makeCallUndo([self] { queueRefreshRecursive(self.get()); }, group == nullptr));
    // The text of all built-in items is the state to go back to, so callers record first and
    // change the item afterwards. The last argument is true only while no group has been started.
    UndoBase::group(group, ModifyUndo2<std::string>::create([self] { return self->buildInStateText(); },
                                                            [self](const std::string& t) { self->restoreBuildInState(t); },
                                                            std::string(), nullptr, group == nullptr));
}

// Common ending of moving an item, moving a tube and renaming: call it once the new values are
// written, since it refreshes the control points from them.
void Wall_prefab3D::afterBuildInEdit()
{
    regenFlags[6] = regenFlags[7] = 1;
    if (mergedPart)
        mergedPart->markRenderDataDirty();
    queueObjectRefresh(this);
    regenFlags[0] = 1;
    refreshControlPoints();
}

// ---- Outer size and joints -----------------------------------------------------------------------------

void Wall_prefab3D::onBoundaryDimDragged(bool alongWall, float delta, const VORN::Vector3& ref, EventSponor* sender)
{
    WallDimEnds d;
    if (!mainSetting || !std::isfinite(delta) || !wallDimEnds(sender, d))
        return;
    const float L = size.x, H = size.y, T = size.z;
    UndoBase* group = nullptr;
    // A main-setting value changed on a copy, applied with undo; only inside its range and when
    // it changes by more than 1e-4.
    const auto changeSetting = [&](float subwall_mainSetting::*field, float lo, float hi,
                                   float subwall_mainSetting::*second = nullptr, float lo2 = 0, float hi2 = 0) {
        subwall_mainSetting copy = *mainSetting;
        bool changed = false;
        const float value = copy.*field + delta;
        // A value outside the range is refused, not clamped: 0.45 dragged by 0.1 stays 0.45 when
        // the limit is 0.5001. The 0.0001 in the limits absorbs rounding at the ends.
        if (value >= lo && value <= hi && std::fabs(value - copy.*field) > 1e-4f) {
            copy.*field = value;
            changed = true;
        }
        if (second) {
            // The second field takes the same delta but is judged by its own range, so one of the
            // two can change while the other stays.
            const float v2 = copy.*second + delta;
            if (v2 >= lo2 && v2 <= hi2 && std::fabs(v2 - copy.*second) > 1e-4f) {
                copy.*second = v2;
                changed = true;
            }
        }
        if (!changed)
            return;
        applyMainSetting(copy, group, true);
        if (refreshPanelsHook)
            refreshPanelsHook();
    };
    if (!alongWall) {
        const float pa = dimPositionAlong(d, ref);
        if (pa < 0) {
            changeSetting(&subwall_mainSetting::warmComponentLength_left, -0.5001f, 0.5001f);
        } else if (pa <= L) {
            // Refuses a drag that would leave no length. It comes before the undo record, so a
            // refused drag leaves no entry behind.
            if (!(L + delta > 0))
                return;
            recordChangeUndo(group, uint64_t(1) << 11);
            resize({L + delta, H, T});
            layoutSegments(true);
        } else {
            changeSetting(&subwall_mainSetting::warmComponentLength_right, -0.5001f, 0.5001f);
        }
        return;
    }
    const float pu = dimPositionUp(d, ref);
    if (pu < mainSetting->onsiteHeight_bottom_main) {
        changeSetting(&subwall_mainSetting::outSideWall_mKeyPointHeight, -0.0001f, 0.5001f);
    } else if (pu <= H - mainSetting->onsiteHeight_upper_main) {
        if (!(H + delta > 0))
            return;
        recordChangeUndo(group, uint64_t(1) << 11);
        resize({L, H + delta, T});
        layoutWallParts();
        positionWallParts();
    } else if (!outerLeafPart) {
        // Without an outer leaf part, the upper on-site zone and the panel height difference move
        // together.
        changeSetting(&subwall_mainSetting::onsiteHeight_upper_main, -0.0001f, 1.0001f,
                      &subwall_mainSetting::outSidePanelHeightDifference, -0.0001f, 0.5001f);
    } else {
        changeSetting(&subwall_mainSetting::onsiteHeight_upper_main, -0.0001f, 1.0001f);
    }
}

// ---- Openings ---------------------------------------------------------------------------------------------

void Wall_prefab3D::onOpeningDimDragged(int index, float delta, const VORN::Vector3& ref, EventSponor* sender)
{
    WallDimEnds d;
    if (index < 0 || size_t(index) >= segments.size() || !std::isfinite(delta) || !wallDimEnds(sender, d))
        return;
    if (!segments[size_t(index)]->firstOpening() || std::fabs(delta) <= 5e-4f)
        return;
    const float pa = dimPositionAlong(d, ref), pu = dimPositionUp(d, ref);
    int target = index;
    // Works on a copy; the wall's own opening stays untouched until setOpeningRect, so the undo
    // record made just before that call still sees the old rectangle.
    SegmentOpening o = *segments[size_t(index)]->firstOpening();
    // The larger component of ref tells the direction of the dimension.
    if (std::fabs(ref.x) > std::fabs(ref.z)) {
        // A dimension left of the opening measures the way to it, so the whole opening shifts: 1.0
        // to 2.0 with a delta of 0.2 becomes 1.2 to 2.2.
        if (o.x0 > pa) {
            o.x0 += delta;
            o.x1 += delta;
        } else if (o.x1 < pa) {
            int next = -1;
            // A dimension to the right measures the gap up to the next opening, so that one moves.
            // Segments without an opening in between are passed over, and target follows so that
            // undo and change address the right segment.
            for (size_t i = size_t(index) + 1; i < segments.size() && next < 0; ++i)
                if (segments[i]->firstOpening())
                    next = int(i);
            if (next < 0) {
                // The dimension right of the wall's last opening measures it from the wall end.
                o.x0 -= delta;
                o.x1 -= delta;
            } else {
                target = next;
                o = *segments[size_t(next)]->firstOpening();
                o.x0 += delta;
                o.x1 += delta;
            }
        } else {
            o.x1 += delta;
        }
    } else {
        // Below the opening a longer dimension lifts the sill, above it lowers the head; the
        // opposite edge stays. A dimension on the opening itself changes its height: a door grows
        // upwards because it stands on the floor, other openings grow downwards.
        if (o.bottom > pu)
            o.bottom += delta;
        else if (o.top < pu)
            o.top -= delta;
        else if (segments[size_t(index)]->isDoor())
            o.top += delta;
        else
            o.bottom -= delta;
    }
    UndoBase* group = nullptr;
    if (o.x0 >= o.x1 - 5e-4f || o.bottom >= o.top - 5e-4f) {
        // Dragged to nothing: the opening goes with its segment (never the end segments).
        recordChangeUndo(group, uint64_t(1) << 11);
        if (target > 0 && size_t(target) + 1 < segments.size()) {
            removeSegment(segments[size_t(target)].get());
            layoutSegments(true);
        }
        return;
    }
    auto self = std::static_pointer_cast<Wall_prefab3D>(shared_from_this());
    ModifyUndo2<Rect>::create([self, target] { return self->openingRect(target); },
                              [self, target](const Rect& r) { self->setOpeningRect(target, r); }, Rect(), nullptr,
                              true);
    setOpeningRect(target, Rect(o.x0, o.top, o.x1, o.bottom));
}

// ---- Built-in items and free tubes ----------------------------------------------------------------------

void Wall_prefab3D::onItemDimDragged(int index, float delta, const VORN::Vector3& ref, EventSponor* sender)
{
    WallDimEnds d;
    if (index < 0 || size_t(index) >= buildIns.size() || !buildIns[size_t(index)] || !std::isfinite(delta) ||
        !wallDimEnds(sender, d))
        return;
    WallBuildIn_base& item = *buildIns[size_t(index)];
    VORN::Vector2 p = item.position;
    // An item beyond the middle of the dimension moves with the delta, one before it moves against
    // it. For an item at 1.2, lengthening the dimension on its left by 0.1 gives 1.3, lengthening
    // the one on its right gives 1.1.
    if (std::fabs(ref.x) > std::fabs(ref.z))
        p.x += p.x > dimPositionAlong(d, ref) ? delta : -delta;
    else
        p.y += p.y > dimPositionUp(d, ref) ? delta : -delta;
    UndoBase* group = nullptr;
    recordBuildInUndo(group);
    item.position = p;
    afterBuildInEdit();
}

void Wall_prefab3D::onFreeTubeDimDragged(int index, int endFlag, float delta, const VORN::Vector3& ref,
                                         EventSponor* sender)
{
    WallDimEnds d;
    if (index < 0 || size_t(index) >= tubes.size() || !std::isfinite(delta) || !wallDimEnds(sender, d))
        return;
    auto* tube = dynamic_cast<WallBuildIn_FreeTube*>(tubes[size_t(index)].get());
    if (!tube)
        return;
    VORN::Vector2 start = tube->position, end = tube->end;
    VORN::Vector2& chosen = endFlag ? end : start;
    VORN::Vector2& other = endFlag ? start : end;
    // Decided before either end moves, because the move itself changes the difference. Ends within
    // 1 mm in x count as upright.
    const bool vertical = std::fabs(start.x - end.x) <= 0.001f;
    if (std::fabs(ref.x) > std::fabs(ref.z)) {
        chosen.x += dimPositionAlong(d, ref) < chosen.x ? delta : -delta;
        // An upright tube moves as a whole.
        if (vertical)
            other.x = chosen.x;
    } else {
        // Upwards only the chosen end moves, so the tube gets longer or shorter.
        chosen.y += dimPositionUp(d, ref) < chosen.y ? delta : -delta;
    }
    UndoBase* group = nullptr;
    recordBuildInUndo(group);
    tube->position = start;
    tube->end = end;
    afterBuildInEdit();
}

// Returns true only when the name really changed. The current name and names not found in the
// catalogue are refused before anything is recorded.
bool Wall_prefab3D::renameBuildIn(int index, const std::string& text)
{
    if (renamingBuildIn || index < 0 || size_t(index) >= buildIns.size() || !buildIns[size_t(index)])
        return false;
    WallBuildIn_base& item = *buildIns[size_t(index)];
    if (text == item.name || !getPropertyLibrary(kPropertyWallBuildIn).find(text))
        return false;
    // Stays set while the edit refreshes the wall, so a rename call arriving from inside that work
    // returns false and does not start a second undo group.
    renamingBuildIn = true;
    UndoBase* group = nullptr;
    recordBuildInUndo(group);
    item.name = text;
    afterBuildInEdit();
    renamingBuildIn = false;
    return true;
}

// ---- Outlines and zones -------------------------------------------------------------------------------------

void Wall_prefab3D::onOutlineDimDragged(int index, const VORN::Vector3& ref, EventSponor* sender)
{
    WallDimEnds d;
    if (index < 0 || size_t(index) >= openingOutlines.size() || !wallDimEnds(sender, d))
        return;
    auto self = std::static_pointer_cast<Wall_prefab3D>(shared_from_this());
    UndoBase* group = nullptr;
    // The first four entries repeat on undo the marking that the end of this method does after the
    // edit; the last one holds the complete outline list, since outlines may also be erased.
    UndoBase::group(group, makeCallUndo([self] { self->regenFlags[0] = 1; }, true));
    UndoBase::group(group, makeCallUndo([self] { self->markKeyHolesDirty(); }, group == nullptr));
    UndoBase::group(group, makeCallUndo([self] { self->regenFlags[2] = 1; }, group == nullptr));
    UndoBase::group(group, makeCallUndo([self] { self->markAllPartsDirty(); }, group == nullptr));
    UndoBase::group(group, ModifyUndo2<SingleLineList>::create(
                               [self] { return self->openingOutlines; },
                               [self](const SingleLineList& v) { self->setOpeningOutlines(v); },
                               SingleLineList(), nullptr, group == nullptr));
    const VORN::Vector3& p = d.moved;
    const bool vertical = std::fabs(ref.x) <= 1e-5f;
    SingleLine& line = openingOutlines[size_t(index)];
    // Works out where the dragged edge was before the move, with height as -z. For p.z = -1.2 and
    // ref.z = -0.2 the old height is 1.0, and the vertices found there move to 1.2.
    const float old = vertical ? ref.z - p.z : p.x - ref.x;
    // All vertices at the old coordinate move together, which keeps a straight side straight.
    for (SingleLine::Vertex& v : line.vertices)
        if (std::fabs((vertical ? v.y : v.x) - old) <= kDimEdgeTolerance) {
            v.x += ref.x;
            v.y -= ref.z;
        }
    line.markArcsStale();
    // Outlines with three vertices or fewer are dropped, which shifts the indices of those after
    // them. The reference line must not be used from here on.
    openingOutlines.erase(std::remove_if(openingOutlines.begin(), openingOutlines.end(),
                                         [](const SingleLine& l) { return l.vertices.size() <= 3; }),
                          openingOutlines.end());
    markBeamPartsDirty();
    regenFlags[8] = 1;
    if (mergedPart)
        mergedPart->markRenderDataDirty();
    regenFlags[2] = 1;
    markAllPartsDirty();
    regenFlags[0] = 1;
}

void Wall_prefab3D::onHoopBrakeDimDragged(int index, const VORN::Vector3& ref, EventSponor* sender)
{
    WallDimEnds d;
    if (index < 0 || size_t(index) >= spanListB.size() || !wallDimEnds(sender, d))
        return;
    Span zone = spanListB[size_t(index)];
    // The old extent is kept because hoops have to be rebuilt where the zone was as well as where
    // it is now.
    const Span before = zone;
    if (!moveZoneEdge(zone, d.moved.x - ref.x, d.moved.x))
        return;
    auto self = std::static_pointer_cast<Wall_prefab3D>(shared_from_this());
    UndoBase* group = nullptr;
    UndoBase::group(group, makeCallUndo([self] { self->regenFlags[0] = 1; }, true));
    UndoBase::group(group, ModifyUndo2<std::vector<Span>>::create(
                               [self] { return self->spanListB; },
                               [self](const std::vector<Span>& v) { self->setSpanListB(v); }, std::vector<Span>(),
                               nullptr, group == nullptr));
    // The old zone goes first, so the union sees only the others. A changed zone no longer than
    // 0.05 is not put back. With zones 1.0 to 1.5 and 2.0 to 2.4, dragging 1.5 to 2.1 leaves one
    // zone from 1.0 to 2.4.
    spanListB.erase(spanListB.begin() + index);
    if (zone.second - zone.first > 0.05f)
        spanListB = toSpans(unionIntervalLists(toIntervals(spanListB), {{zone.first, zone.second}}, 0.0f));
    // The bodies whose hoops the zone's old or new extent touches are rebuilt.
    const float lo = std::min(before.first, zone.first), hi = std::max(before.second, zone.second);
    for (subwall_base* part : subWallsOfKind(subwall_base::kFlat)) {
        // A body's range is widened by the flat parts that overlap it, so it is also rebuilt when
        // the zone touches only such a neighbour. Ranges that merely meet at a point count as
        // touching.
        float from = part->getPosition().x, to = from + part->size.x;
        for (subwall_base* other : part->overlappingSubWallsOfKind(subwall_base::kFlat)) {
            from = std::min(from, other->getPosition().x);
            to = std::max(to, other->getPosition().x + other->size.x);
        }
        if (from <= hi && to >= lo)
            part->markBarsDirty();
    }
    raiseFlags({11, 14});
}

void Wall_prefab3D::onEndPointZoneDimDragged(int index, const VORN::Vector3& ref, EventSponor* sender)
{
    WallDimEnds d;
    if (index < 0 || size_t(index) >= spanListA.size() || !wallDimEnds(sender, d))
        return;
    Span zone = spanListA[size_t(index)];
    // Returns before the undo record when neither edge lies at the old position, so nothing is
    // left in the history.
    if (!moveZoneEdge(zone, d.moved.x - ref.x, d.moved.x))
        return;
    UndoBase* group = nullptr;
    recordChangeUndo(group, uint64_t(1) << 40);
    spanListA.erase(spanListA.begin() + index);
    // A zone of 0.05 or less disappears. The same list keeps the top and bottom pierce holes out
    // of these stretches.
    if (zone.second - zone.first > 0.05f)
        addEndPointZone(zone.first, zone.second);
    raiseFlags({12, 14});
    layoutSegments(true);
}

void Wall_prefab3D::onRectZoneDimDragged(int index, const VORN::Vector3& ref, EventSponor* sender)
{
    WallDimEnds d;
    if (index < 0 || size_t(index) >= rectList.size() || !wallDimEnds(sender, d))
        return;
    UndoBase* group = nullptr;
    recordChangeUndo(group, uint64_t(1) << 42);
    Rect& r = rectList[size_t(index)];
    const VORN::Vector3& p = d.moved;
    if (std::fabs(ref.x) <= 1e-5f) {
        // The old height of the dragged edge, with z turned round. If the bottom is not within 1
        // mm of it, the top is moved without a further test.
        const float old = ref.z - p.z;
        (std::fabs(r.bottom - old) <= 0.001f ? r.bottom : r.top) -= ref.z;
    } else {
        const float old = p.x - ref.x;
        (std::fabs(r.left - old) <= 0.001f ? r.left : r.right) += ref.x;
    }
    // The absolute values allow for an edge dragged past its opposite. A zone under 0.05 in either
    // direction is erased, after which r refers to a removed or different element.
    if (std::fabs(r.right - r.left) < 0.05f || std::fabs(r.top - r.bottom) < 0.05f)
        rectList.erase(rectList.begin() + index);
    raiseFlags({13, 14});
}

}  // namespace zel
