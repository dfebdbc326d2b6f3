/*
 * Lengthens wall lines and fits bar ends to a plane taken from a reference shape. boundaryPlaneOf
 * gives that plane in world coordinates, and both edits end early without it. Signed distances of
 * the two ends then decide each case. A wall is replaced by a new line on the current floor layer,
 * and the old one is marked removed. A bar is kept: fitBarEndToPlane computes the treatment of one
 * end without touching anything, and trimExtendBarsToPlane stores it, has the panel place the bar
 * again and regenerates the panels last.
 */
#include "commands/BoundaryEdits.h"

#include <algorithm>
#include <cmath>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/CreateUndo2.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/PanelUndoScope.h"
#include "slab/subPlate.h"
#include "vorn/core/Ray.h"
#include "wall/Wall2D.h"

namespace zel {

namespace {

// Compared with the whole new line, not the added piece: an 8 m wall that needs 3 m more comes to
// 11 and is refused.
constexpr float kLongestWallLine = 10.0f;
// The sine of the angle below which a bar is taken to run along a boundary plane.
constexpr float kAlongBoundary = 1e-3f;

// Scales, turns, then shifts; boundaryToLocal undoes this in reverse, so the two must change
// together. Unturned, with scale 3 and position 1 on x, local 2 becomes 2 * 3 + 1 = 7.
VORN::Vector3 boundaryToWorld(const BaseObject& object, const VORN::Vector3& local)
{
    VORN::Vector3 position, scale;
    VORN::Quaternion orientation;
    object.worldTransform(position, orientation, scale);
    return position + orientation * (local * scale);
}

VORN::Vector3 boundaryToLocal(const BaseObject& object, const VORN::Vector3& world)
{
    VORN::Vector3 position, scale;
    VORN::Quaternion orientation;
    object.worldTransform(position, orientation, scale);
    const VORN::Vector3 turned = orientation.Inverse() * (world - position);
    // An axis of zero scale is left undivided to avoid infinite or NaN coordinates; on such an
    // axis the conversion cannot be reversed.
    return VORN::Vector3(scale.x != 0 ? turned.x / scale.x : turned.x, scale.y != 0 ? turned.y / scale.y : turned.y,
                         scale.z != 0 ? turned.z / scale.z : turned.z);
}

}  // namespace

std::optional<BoundaryPlane> boundaryPlaneOf(const Shape3D& reference)
{
    if (!reference.outline || reference.outline->lines.empty())
        return std::nullopt;
    const auto& vertices = reference.outline->lines.front().vertices;
    if (vertices.size() < 3)
        return std::nullopt;
    const VORN::Vector3 p0 = boundaryToWorld(reference, vertices[0].position());
    const VORN::Vector3 p1 = boundaryToWorld(reference, vertices[1].position());
    const VORN::Vector3 p2 = boundaryToWorld(reference, vertices[2].position());
    // The length of this product is twice the triangle's area, so the limit below is no distance:
    // perpendicular legs of 0.001 give 1e-6 and pass. The vertex order decides which side counts
    // as positive.
    VORN::Vector3 normal = (p1 - p0).crossProduct(p2 - p0);
    const float length = normal.length();
    if (!(length > 1e-9f))
        return std::nullopt;
    return BoundaryPlane{p0, normal / length};
}

std::optional<MarkerPose> boundaryMarkerPose(const VORN::Vector3& a, const VORN::Vector3& b,
                                             const VORN::Vector3& viewDirection)
{
    VORN::Vector3 v = viewDirection;
    VORN::Vector3 s = b - a;
    const float length = s.length();
    if (!(v.normalise() > 0) || !(length > 0))
        return std::nullopt;
    s = s / length;
    VORN::Vector3 z = s.crossProduct(v);
    // An edge along the view ray has no plane through it and the view.
    if (!(z.normalise() > 1e-6f))
        return std::nullopt;
    // This is the edge direction across the view, reversed. For v = (0, 0, -1) and s = (1, 0, 0),
    // z is (0, 1, 0) and y is (-1, 0, 0), pointing from b to a, which is why the pose sits at b.
    VORN::Vector3 y = z.crossProduct(v);
    y.normalise();
    VORN::Quaternion orientation;
    orientation.FromAxes(v, y, z);
    orientation.normalise();
    return MarkerPose{b, orientation, VORN::Vector3(1, length, 1)};
}

void extendWallLinesToPlane(const Shape3D& reference, const std::vector<std::shared_ptr<BaseObject>>& selection)
{
    FloorLayer* floor = currentFloorLayer();
    if (!floor)
        return;
    const std::optional<BoundaryPlane> plane = boundaryPlaneOf(reference);
    if (!plane) {
        consolePrint("边界线无效，请重新选择边界", kConsoleHint, kConsoleBlack);
        return;
    }
    UndoBase* chain = nullptr;
    for (const auto& object : selection) {
        if (!object || object->getTypeFlag() != Wall2D::kTypeFlag)
            continue;
        auto wall = std::dynamic_pointer_cast<Wall2D>(object);
        // A line of more than two points, or one that would grow beyond the longest wall line,
        // stops the walk; the lines before it keep their changes and their undo step.
        if (!wall || !wall->outline || wall->outline->lines.empty() || wall->outline->lines.front().vertices.size() != 2)
            break;
        const auto& vertices = wall->outline->lines.front().vertices;
        const VORN::Vector3 s = boundaryToWorld(*wall, vertices[0].position());
        const VORN::Vector3 e = boundaryToWorld(*wall, vertices[1].position());
        const float ds = plane->distance(s), de = plane->distance(e);
        if (ds == 0 || de == 0 || (ds > 0) != (de > 0))
            continue;
        // The nearer end moves along the line, away from the other end, onto the plane.
        const bool moveStart = std::fabs(ds) <= std::fabs(de);
        // Measuring from the fixed end makes t the length of the finished line, as the length
        // limit needs. At equal distances the start is the moving end.
        const VORN::Vector3 from = moveStart ? e : s;
        const VORN::Vector3 through = moveStart ? s : e;
        VORN::Vector3 direction = through - from;
        if (!(direction.normalise() > 0))
            continue;
        const float along = plane->normal.dotProduct(direction);
        if (along == 0)
            continue;
        // Each unit of travel changes the distance by along. With the fixed end at 6 and along =
        // -0.5, t is -6 / -0.5 = 12, over the limit although that end is only 6 from the plane.
        const float t = -plane->distance(from) / along;
        if (t < 0)
            continue;
        if (t > kLongestWallLine)
            break;
        const VORN::Vector3 moved = from + direction * t;
        // The plane arithmetic is in world space, but the new line is given in the floor's space,
        // so the unmoved end is converted too.
        const VORN::Vector3 newStart = boundaryToLocal(*floor, moveStart ? moved : s);
        const VORN::Vector3 newEnd = boundaryToLocal(*floor, moveStart ? e : moved);
        std::shared_ptr<Wall2D> line = floor->createWallLine(newStart, newEnd, wall->wallKind);
        if (!line)
            continue;
        line->thickness = wall->thickness;
        // Weak pointers keep the undo callbacks from owning the walls; a callback whose wall is
        // gone does nothing.
        std::weak_ptr<BaseObject> made = line, old = wall;
        auto removed = [](const std::weak_ptr<BaseObject>& weak, bool value) {
            return [weak, value] {
                if (auto o = weak.lock())
                    o->setRemoved(value, true, false);
            };
        };
        UndoBase::group(chain, CreateUndo2::make(line, removed(made, true), removed(made, false)));
        queueObjectRefresh(line.get());
        // Mirrors the record of the new line: undo restores the old wall and removes the new one,
        // redo does the reverse. The setRemoved call below brings the wall to the redo state,
        // since the chain is pushed as already applied.
        UndoBase::group(chain, CreateUndo2::make(wall, removed(old, false), removed(old, true)));
        wall->setRemoved(true, true, false);
    }
    // A null chain means that no wall changed, so no empty step is pushed. Without an undo stack
    // the chain is deleted here.
    if (chain) {
        if (UndoStack* stack = UndoStack::getSingletonPtr())
            stack->pushAppliedEdit(chain);
        else
            delete chain;
    }
}

namespace {

// The distance from the point to the nearest ray point at or ahead of the origin.
float boundaryRayDistance(const VORN::Vector3& origin, const VORN::Vector3& direction, const VORN::Vector3& p)
{
    VORN::Vector3 d = direction;
    if (!(d.normalise() > 0))
        return (p - origin).length();
    // The clamp measures a point behind the origin to the origin itself, not to the line's
    // backward half. With origin 0, direction x and p = (-3, 4, 0) the result is 5, not 4.
    const float t = std::max(0.0f, (p - origin).dotProduct(d));
    return (p - (origin + d * t)).length();
}

}  // namespace

std::optional<BarEndFit> fitBarEndToPlane(const BoundaryPlane& plane, const VORN::Vector3& rayOrigin,
                                          const VORN::Vector3& rayDirection, const VORN::Vector3& first,
                                          const VORN::Vector3& last, const VORN::Vector3& start,
                                          const VORN::Vector3& end, int32_t startType, int32_t endType)
{
    const float dF = boundaryRayDistance(rayOrigin, rayDirection, first);
    const float dL = boundaryRayDistance(rayOrigin, rayDirection, last);
    const float ds = plane.distance(start), de = plane.distance(end);
    const bool sidesDiffer = (ds < 0 && de > 0) || (ds > 0 && de < 0);
    // The shape points choose the end and the axis points carry the geometry, so first must lie at
    // the same end as start. A tie selects the end.
    const bool atStart = dF < dL;
    const VORN::Vector3& moving = atStart ? start : end;
    const VORN::Vector3& other = atStart ? end : start;
    // A crossing bar moves its end inwards, another bar outwards. With the plane at x = 0 and a
    // bar from -0.2 to 3, choosing the start gives t = 0.2 and length -0.2. For a bar from 0.3 to
    // 3 the start gives 0.3 for both, while choosing the end gives t = -3 and no fit.
    VORN::Vector3 direction = sidesDiffer ? other - moving : moving - other;
    if (!(direction.normalise() > 0))
        return std::nullopt;
    // A bar that runs along the boundary (within a thousandth, about 0.06 degrees; a boundary
    // picked on the bar itself or on one parallel to it meets it only through rounding) has no
    // end on it: its end would go kilometres away.
    const float along = plane.normal.dotProduct(direction);
    if (std::fabs(along) < kAlongBoundary)
        return std::nullopt;
    const float t = -plane.distance(moving) / along;
    if (!(t >= 0) || !std::isfinite(t))
        return std::nullopt;
    const int32_t current = atStart ? startType : endType;
    BarEndFit fit;
    fit.atStart = atStart;
    // Tested first, so an end on the plane gets 512 whatever it had. The next branch replaces 1
    // and types with bit 0x100 or 0x200, which include the 256 and 512 set here: an end cut
    // earlier becomes 1 when lengthened. A type such as 3 is kept unless the pick distances tie.
    if (std::fabs(t) <= 1e-4f)
        fit.type = 512;
    else if (current == 1 || (current & 0x100) || (current & 0x200) || dF == dL)
        fit.type = sidesDiffer ? 256 : 1;
    else
        fit.type = current & 0xFF;
    fit.length = sidesDiffer ? -t : t;
    return fit;
}

bool isBoundaryEditableBarGroup(const BaseObject* group)
{
    if (!group || group->getTypeFlag() != RebarBatch::kTypeFlag)
        return false;
    const std::shared_ptr<BaseObject> owner = group->getOwner().lock();
    if (!owner || owner->getTypeFlag() != subPlate::kTypeFlag)
        return false;
    const auto& panel = static_cast<const subPlate&>(*owner);
    return group != panel.rxcBars && group != panel.rzcBars;
}

namespace {

// The end records a bar end would get from setStartExtraProperty when it has none yet.
int32_t barExtraEndType(const RebarData& bar, int end)
{
    // Index 0 is the start, 1 the end.
    return bar.extraEndPoints[end] ? bar.extraEndPoints[end]->type : RebarData::EndPointProperty().type;
}

// Whether the group's bars are covered by the bottom-bar switches of the panel's state record.
bool isBottomBarGroup(const subPlate& panel, const RebarBatch* group)
{
    return group == panel.rxBars || group == panel.rxcBars || group == panel.rzBars || group == panel.rzcBars;
}

}  // namespace

// True does not mean that a bar changed: bars without a fit are skipped, and their panels are
// still regenerated.
bool trimExtendBarsToPlane(const Shape3D& reference, const SelectedBarParts& bars)
{
    CommandHost* host = commandHost();
    VORN::Ray ray;
    if (!host || !host->buildPickRay(ray))
        return false;
    const std::optional<BoundaryPlane> plane = boundaryPlaneOf(reference);
    if (!plane) {
        consolePrint("边界线无效，请重新选择边界", kConsoleHint, kConsoleBlack);
        return false;
    }
    // The map is ordered by pointer, so its first bar need not be the one picked first. Later bars
    // without a group are skipped one by one.
    if (bars.empty() || !bars.begin()->first || !bars.begin()->first->owner ||
        bars.begin()->first->owner->getTypeFlag() != RebarBatch::kTypeFlag)
        return false;

    // The groups and the panels that own them, each once, in the order of the bars.
    std::vector<RebarBatch*> groups;
    std::vector<std::shared_ptr<subPlate>> panels;
    for (const auto& [bar, parts] : bars) {
        auto* group = bar ? dynamic_cast<RebarBatch*>(bar->owner) : nullptr;
        if (!group || std::find(groups.begin(), groups.end(), group) != groups.end())
            continue;
        groups.push_back(group);
        auto panel = std::dynamic_pointer_cast<subPlate>(group->getOwner().lock());
        if (panel && std::find(panels.begin(), panels.end(), panel) == panels.end())
            panels.push_back(panel);
    }
    UndoBase* chain = nullptr;
    for (const auto& panel : panels) {
        PanelUndoScope scope;
        scope.xBottomBars = scope.zBottomBars = 1;
        panel->recordStateUndo(chain, scope);
        // Bars of the panel's other groups are put back on undo as well.
        for (RebarBatch* group : groups)
            if (group->getOwner().lock() == panel && !isBottomBarGroup(*panel, group))
                panel->recordBarGroupUndo(chain, group);
    }

    for (const auto& [bar, parts] : bars) {
        auto* group = bar ? dynamic_cast<RebarBatch*>(bar->owner) : nullptr;
        if (!group || bar->removed || bar->shape.lines.empty() || bar->shape.lines.front().vertices.empty() ||
            bar->shape.lines.back().vertices.empty())
            continue;
        const VORN::Vector3 first = bar->shape.lines.front().vertices.front().position();
        const VORN::Vector3 last = bar->shape.lines.back().vertices.back().position();
        const VORN::Vector3 start = bar->axisSet ? bar->axisStart : first;
        const VORN::Vector3 end = bar->axisSet ? bar->axisEnd : last;
        const VORN::Vector3 barOffset = bar->offset;
        // The offset belongs to the group's space, so it is added before the transform.
        const auto world = [&](const VORN::Vector3& p) { return boundaryToWorld(*group, p + barOffset); };
        const std::optional<BarEndFit> fit =
            fitBarEndToPlane(*plane, ray.getOrigin(), ray.getDirection(), world(first), world(last), world(start),
                             world(end), barExtraEndType(*bar, 0), barExtraEndType(*bar, 1));
        if (!fit)
            continue;
        RebarData::EndPointProperty property;
        property.type = fit->type;
        property.extension = fit->length;
        property.hookDirection = VORN::Vector3::UNIT_Y;
        if (fit->atStart)
            bar->setStartExtraProperty(property);
        else
            bar->setEndExtraProperty(property);
        if (auto panel = std::dynamic_pointer_cast<subPlate>(group->getOwner().lock()))
            panel->placeBarLine(bar, bar->offset, std::fabs(bar->offset.z) <= 1e-5f, false, nullptr);
    }

    // Runs after the last bar, so bars sharing a panel share this regeneration, and collision data
    // is updated after it.
    for (const auto& panel : panels) {
        panel->regenerateRequested = 1;
        panel->needsRefresh = 1;
        panel->markRenderDataDirty();
        panel->regenerate();
        updateCollisionDataExRecursive(panel.get());
        updateCollisionDataRecursive(panel.get());
    }
    return true;
}

}  // namespace zel
