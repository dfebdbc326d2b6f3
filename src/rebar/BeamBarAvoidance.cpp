/*
 * Moves the bars of beams and slab panels apart where they come too close to each other or to
 * column bars. Except in the column pass, which works from geometry alone, a pass asks for a clash
 * check, turns the clash entries into items for pairs of bars, and computes from each item how far
 * one bar must go in plan or height. Ends must be classified before headroom or shifts that depend
 * on them are computed. The context carries the distance, the clip, the current items and the
 * groups already moved from one step to the next. Beam and slab rounds repeat check and move until
 * a round reports nothing more or the round limit is reached. Bars with a locked owner anywhere
 * above them are left where they are.
 */
#include "rebar/BeamBarAvoidance.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

#include "foundation/LogBase.h"
#include "geometry/IntervalLists.h"
#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "rebar/AnchorPlate.h"
#include "rebar/BarOwnerServices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarConflictProcessor.h"
#include "rebar/RebarData.h"
#include "recognition/SearchResult.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr uint32_t kBeamFlag = 0x200, kColumnFlag = 0x2000, kRegionFlag = 0x80000, kPanelFlag = 0x100000;
constexpr uint32_t kLockedState = 0x10000;
// How near to an end of the bar's axis a clash must lie to count as a clash at that end.
constexpr float kEndZone = 0.2f;

std::shared_ptr<AvoidanceServices> gAvoidanceServices;

bool isBentBar(const RebarData& bar) { return bar.kindFlag == RebarKind::Bend || bar.kindFlag == RebarKind::BendStructural; }

// Null when the bar has no owner or its owner is no RebarBatch; bentBars accepts that null and
// gives an empty list.
RebarBatch* groupOf(const RebarData& bar) { return dynamic_cast<RebarBatch*>(bar.owner); }

// The member is two steps above the bar: the bar's owner is its group, the group's owner the
// member. Null when either link is missing.
std::shared_ptr<BaseObject> memberOf(const RebarData& bar)
{
    return bar.owner ? bar.owner->getOwner().lock() : nullptr;
}

// One locked object anywhere up the chain locks the bars below it, so locking a whole floor or
// member needs no flag on each group.
bool lockedInChain(const BaseObject* object)
{
    while (object) {
        if (object->stateFlags & kLockedState)
            return true;
        object = object->getOwner().lock().get();
    }
    return false;
}

bool barLocked(const RebarData& bar) { return lockedInChain(bar.owner); }

// Scale is applied first, then rotation, then position; toLocal undoes them in reverse. With scale
// 2 and position 1 on X and no rotation, local 3 becomes world 7, and (7 - 1) / 2 gives 3 again.
// direction leaves the position out, since a direction has no place.
struct Frame {
    Vector3 position = Vector3::ZERO;
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    Vector3 scale = Vector3::UNIT_SCALE;
    Vector3 toWorld(const Vector3& v) const { return position + orientation * Vector3(v.x * scale.x, v.y * scale.y, v.z * scale.z); }
    Vector3 direction(const Vector3& v) const { return orientation * Vector3(v.x * scale.x, v.y * scale.y, v.z * scale.z); }
    Vector3 toLocal(const Vector3& w) const
    {
        const Vector3 r = orientation.Inverse() * (w - position);
        // An axis with scale 0 is passed through undivided, which keeps infinities and NaN out of
        // the distances computed later.
        return {scale.x != 0 ? r.x / scale.x : r.x, scale.y != 0 ? r.y / scale.y : r.y, scale.z != 0 ? r.z / scale.z : r.z};
    }
};

// Without an object the frame stays the identity, so local and world coordinates are the same.
Frame frameOf(const BaseObject* object)
{
    Frame f;
    if (object)
        object->worldTransform(f.position, f.orientation, f.scale);
    return f;
}

// The base lines win whenever the bar has them. Edge segments and end points in the passes below
// are measured on whichever list this returns.
const SingleLineList& linesBeforeHooks(const RebarData& bar)
{
    return bar.baseLines.empty() ? bar.shape.lines : bar.baseLines;
}

// The vertices of the lines in one sequence, without the bar's offset; callers add it where they
// need the real position. Edge numbers count through this sequence: with two lines of three
// vertices, edge 4 is the first edge of the second line.
std::vector<Vector3> flatPoints(const RebarData& bar)
{
    std::vector<Vector3> out;
    for (const SingleLine& line : linesBeforeHooks(bar))
        for (const auto& v : line.vertices)
            out.push_back(v.position());
    return out;
}

// The segment of an edge (the edge ending at that vertex of all lines in turn), offset added.
bool edgeSegment(const RebarData& bar, int32_t edge, Vector3& a, Vector3& b)
{
    const std::vector<Vector3> pts = flatPoints(bar);
    if (pts.empty())
        return false;
    if (pts.size() == 1) {
        a = b = pts[0] + bar.offset;
        return true;
    }
    // The clamp sends an index below 1 to the first edge and one past the end to the last, so four
    // points accept 1 to 3 and no index reads outside the list.
    const size_t e = static_cast<size_t>(std::clamp<int32_t>(edge, 1, static_cast<int32_t>(pts.size()) - 1));
    a = pts[e - 1] + bar.offset;
    b = pts[e] + bar.offset;
    return true;
}

float planDistance(float x0, float z0, float x1, float z1) { return std::hypot(x1 - x0, z1 - z0); }

// An end plate sits on the last edge and any other plate on the first. Five vertices give edge 4
// for the end plate.
int32_t plateEdge(const RebarData& bar, const AnchorPlate& plate)
{
    size_t n = 0;
    for (const SingleLine& line : bar.shape.lines)
        n += line.vertices.size();
    return bar.endPlate.get() == &plate ? static_cast<int32_t>(n) - 1 : 1;
}

// Tests the member as a whole and not its position against the planes: with a clip in force it
// must be shown and lack state bit 0x1, without one each member passes.
bool passesClip(const BaseObject& member, const AvoidContext& context)
{
    if (!context.clipPlanes)
        return true;
    return member.isShownInHierarchy() && !(member.stateFlags & 0x1);
}

// The address serves as an order that puts items of the same bar side by side. It holds within a
// run only; another run may order the same bars differently.
uint64_t identityOf(const RebarData* bar) { return reinterpret_cast<uintptr_t>(bar); }

int32_t levelOf(const RebarData& bar)
{
    auto member = memberOf(bar);
    return member ? barOwnerServices().beamLevel(*member) : 0;
}

bool ownedByBeam(const RebarData& bar)
{
    auto member = memberOf(bar);
    return member && member->getTypeFlag() == kBeamFlag;
}

// Whether the axis of the bar runs more along X than along Z.
bool axisAlongX(const RebarData& bar)
{
    const Vector3 d = bar.axisEnd - bar.axisStart;
    return std::fabs(d.x) > std::fabs(d.z);
}

// The height bend an end already has. Callers add a new raise to it, or pass it on unchanged with
// a plan shift, so that the next bendEnd call carries the height already reached.
float endBendHeight(const RebarData& bar, int32_t end) { return end == -1 ? bar.startBend.y : bar.endBend.y; }

// The group's bent bars, live, in group order.
std::vector<std::shared_ptr<RebarData>> bentBars(const RebarBatch* group)
{
    return group ? group->copyBendRebarList() : std::vector<std::shared_ptr<RebarData>>{};
}

// For a clash through a plate, the plate's dimension stands in for the bar radius. The end plate
// is asked first, the start plate when the end plate is absent or removed; with neither, the bar's
// own radius remains.
float effectiveRadius(const RebarData& bar, bool plate)
{
    if (!plate)
        return bar.radius;
    const AnchorPlate* p = bar.endPlate && !bar.endPlate->removed ? bar.endPlate.get() : bar.startPlate.get();
    return p ? AnchorPlate::dimension12For(bar.radius, p->type, p->name) : bar.radius;
}

}  // namespace

// Turns the item round so that side A is the other bar; the passes move side A. The low and high
// shifts change places because pushing A down by some amount opens the same distance as pushing B
// up by it. Every value kept per side must be exchanged here, and a second call restores the item.
void AvoidItem::swapSides()
{
    std::swap(barA, barB);
    std::swap(plateA, plateB);
    std::swap(localA, localB);
    std::swap(point, point2);
    std::swap(edgeA, edgeB);
    std::swap(refA, refB);
    std::swap(headroomA, headroomB);
    std::swap(endA, endB);
    std::swap(planLow, planHigh);
    std::swap(heightHigh, heightLow);
    swapped = !swapped;
}

// ---- Services ------------------------------------------------------------------------------------

void AvoidanceServices::checkClashes(bool selfCheck, bool pairCheck, const ClipPlanes* clip, float distance)
{
    RebarConflictProcessor* processor = RebarConflictProcessor::instance();
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return;
    // The working distance is replaced for this check only and put back after it. The clip is
    // different: it stays active in the processor until runBeamBarAvoidance switches it off at its
    // end.
    float saved = -1.0f;
    if (processor) {
        saved = processor->workingAvoidDistance;
        processor->workingAvoidDistance = distance;
        if (clip) {
            processor->clipPlanes = *clip;
            processor->clipActive = true;
        }
    }
    manager->checkBuildingClashes(false, selfCheck, pairCheck, clip);
    if (processor)
        processor->workingAvoidDistance = saved;
}

namespace {

// Beams and columns are searched directly under the floors, panels one level deeper inside the
// regions. Removed floors, regions and members are skipped. The raw pointers hold only as long as
// the building keeps its members.
std::vector<BaseObject*> membersOf(uint32_t flag, bool inRegions)
{
    std::vector<BaseObject*> out;
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return out;
    for (const auto& floor : manager->currentBuilding().floors) {
        if (!floor || floor->isRemoved())
            continue;
        for (const auto& child : floor->getChildren()) {
            if (child->isRemoved())
                continue;
            if (!inRegions && child->getTypeFlag() == flag)
                out.push_back(child.get());
            if (inRegions && child->getTypeFlag() == kRegionFlag)
                for (const auto& panel : child->getChildren())
                    if (panel->getTypeFlag() == flag && !panel->isRemoved())
                        out.push_back(panel.get());
        }
    }
    return out;
}

}  // namespace

std::vector<BaseObject*> AvoidanceServices::beams() { return membersOf(kBeamFlag, false); }
std::vector<BaseObject*> AvoidanceServices::panels() { return membersOf(kPanelFlag, true); }
std::vector<BaseObject*> AvoidanceServices::columns() { return membersOf(kColumnFlag, false); }
std::vector<BaseObject*> AvoidanceServices::beamsAtColumn(BaseObject& column)
{
    std::vector<BaseObject*> out;
    const SearchResult* group = column.getSearchResult();
    if (!group)
        return out;
    for (const auto& linked : group->linkedResults()) {
        if (linked->kind != 3)
            continue;
        // Several links can lead to the same beam. It is listed once, so the column pass bends its
        // bars once per column.
        const std::shared_ptr<BaseObject> beam = linked->findBeamModel();
        if (beam && !beam->isRemoved() && std::find(out.begin(), out.end(), beam.get()) == out.end())
            out.push_back(beam.get());
    }
    return out;
}

std::vector<Vector3> AvoidanceServices::columnOutline(BaseObject& column)
{
    return barOwnerServices().columnOutline(column);
}
void AvoidanceServices::print(const std::string& text) { consolePrint(text, kConsoleHint, kConsoleBlack); }
// A steady clock with no meaning as a date; only the difference of two calls is useful.
int64_t AvoidanceServices::nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void setAvoidanceServices(std::shared_ptr<AvoidanceServices> services) { gAvoidanceServices = std::move(services); }

// The defaults are created on first use, and again after a null was installed, so callers always
// get an object.
AvoidanceServices& avoidanceServices()
{
    if (!gAvoidanceServices)
        gAvoidanceServices = std::make_shared<AvoidanceServices>();
    return *gAvoidanceServices;
}

RebarBatch* memberBarGroup(const BaseObject& member, int index)
{
    const auto live = [](RebarBatch* group) { return group && !group->isRemoved() ? group : nullptr; };
    // A column's groups by slot (its four vertical groups: corner, b side, h side, added) and a
    // beam's (bottom bars, side bars, hoops), as the members answer.
    if (RebarBatch* slot = nullptr; barOwnerServices().slotBarGroup(member, index, slot))
        return live(slot);
    // Reached only when the services do not know the member. Live groups alone are counted: if the
    // first of three groups is removed, index 0 gives the second. A member the services do know
    // gets their answer even when its slot is empty or its group removed.
    int i = 0;
    for (const auto& child : member.getChildren())
        if (RebarBatch* group = live(dynamic_cast<RebarBatch*>(child.get())))
            if (i++ == index)
                return group;
    return nullptr;
}

// ---- Items ---------------------------------------------------------------------------------------

bool withinReach(const RebarData& bar, int32_t edge, const Vector3& local, float avoidDistance)
{
    // Measures in plan only; height plays no part. Beside the edge the bar's radius is added to
    // half the distance, past its ends it is not: with a distance of 0.03 and a radius of 0.01 a
    // point passes up to 0.025 beside the edge but only 0.015 beyond an end.
    const float r = avoidDistance * 0.5f;
    Vector3 a, b;
    if (!edgeSegment(bar, edge, a, b))
        return false;
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len2 = dx * dx + dz * dz;
    // A vertical edge or a single point has no length in plan; dividing by it below would fail, so
    // it is treated as a point.
    if (len2 < 0.00004f * 0.00004f)
        return planDistance(b.x, b.z, local.x, local.z) <= r;
    const float t = ((local.x - a.x) * dx + (local.z - a.z) * dz) / len2;
    if (t >= 0 && t <= 1) {
        // The cross product divided by the edge length is the perpendicular distance from the
        // point to the edge.
        const float dist = std::fabs((local.x - a.x) * dz - (local.z - a.z) * dx) / std::sqrt(len2);
        return dist <= r + bar.radius;
    }
    const float da = planDistance(a.x, a.z, local.x, local.z), db = planDistance(b.x, b.z, local.x, local.z);
    return std::min(da, db) <= r;
}

// Reads the clash entries the last check left on the bars, so a check must come first. Bit 0x1 of
// the mode takes beam bars with their plates, bits 0x6 take panel bars without plates. With
// orderByIdentity a pair found from both of its bars becomes one item; without it the examined bar
// stays on side A.
void collectAvoidItems(AvoidContext& context, bool orderByIdentity, bool withSecondGroup, float d)
{
    context.items.clear();
    AvoidanceServices& services = avoidanceServices();
    std::vector<AvoidItem> found;

    // x is the object whose entries are read, either the bar itself or one of its plates; the bar
    // is what an item can move.
    auto examine = [&](RebarData& bar, ConflicData_Base& x, const AnchorPlate* plate) {
        for (const ClashEntry& entry : x.clashEntries) {
            auto other = entry.other.lock();
            if (!other)
                continue;
            const int32_t edge = plate ? plateEdge(bar, *plate) : entry.lineIndex;
            RebarData* otherBar = nullptr;
            bool otherPlate = false;
            int32_t otherEdge = -1;
            if (other->kindFlag == ConflicData_Base::kPlateKind) {
                auto* p = static_cast<AnchorPlate*>(other.get());
                auto pb = p->ownerLink.lock();
                if (!pb)
                    continue;
                otherBar = pb.get();
                otherPlate = true;
                otherEdge = plateEdge(*otherBar, *p);
            } else if (auto* ob = dynamic_cast<RebarData*>(other.get())) {
                otherBar = ob;
                // The entry names only the edge of the bar being examined. The other bar's edge
                // comes from its own entry pointing back at x.
                for (const ClashEntry& back : ob->clashEntries)
                    if (back.other.lock().get() == &x) {
                        otherEdge = back.lineIndex;
                        break;
                    }
            } else {
                continue;  // truss bars are not moved
            }
            AvoidItem item;
            item.barA = &bar;
            item.barB = otherBar;
            item.plateA = plate != nullptr;
            item.plateB = otherPlate;
            item.point = item.point2 = entry.point;
            // Each bar's vertices and offset are in the frame of its own group, so the one world
            // point is needed in both frames.
            item.localA = frameOf(bar.owner).toLocal(entry.point);
            item.localB = frameOf(otherBar->owner).toLocal(entry.point);
            item.edgeA = static_cast<uint16_t>(edge);
            item.edgeB = static_cast<uint16_t>(otherEdge);
            if (!withinReach(bar, edge, item.localA, d) || !withinReach(*otherBar, otherEdge, item.localB, d))
                continue;
            if (orderByIdentity && identityOf(item.barB) < identityOf(item.barA)) {
                item.swapSides();
                // The order by address is the item's starting order, so the exchange just made
                // does not count as swapped; only later exchanges do.
                item.swapped = false;
            }
            found.push_back(item);
        }
    };

    // Panel bars are examined without their plates; beam bars pass true and have the start and end
    // plate entries read as well.
    auto examineBar = [&](const std::shared_ptr<RebarData>& bar, bool withPlates) {
        if (!bar || bar->removed)
            return;
        examine(*bar, *bar, nullptr);
        if (!withPlates)
            return;
        for (AnchorPlate* p : {bar->startPlate.get(), bar->endPlate.get()})
            if (p && !p->removed)
                examine(*bar, *p, p);
    };

    if (context.mode & 0x1)
        for (BaseObject* beam : services.beams()) {
            if (!passesClip(*beam, context))
                continue;
            for (int g = 0; g < (withSecondGroup ? 2 : 1); ++g)
                for (const auto& bar : bentBars(memberBarGroup(*beam, g)))
                    examineBar(bar, true);
        }
    if (context.mode & 0x6)
        for (BaseObject* panel : services.panels()) {
            if (!passesClip(*panel, context))
                continue;
            for (int g = 0; g < 2; ++g)
                if (RebarBatch* group = memberBarGroup(*panel, g))
                    for (const auto& bar : group->copyRebarList(true))
                        examineBar(bar, false);
        }

    // Brings items of the same pair next to each other, which the merge below relies on: it
    // compares with the last kept item only.
    std::stable_sort(found.begin(), found.end(), [](const AvoidItem& a, const AvoidItem& b) {
        return std::pair(identityOf(a.barA), identityOf(a.barB)) < std::pair(identityOf(b.barA), identityOf(b.barB));
    });
    for (const AvoidItem& item : found) {
        if (!context.items.empty() && context.items.back().barA == item.barA && context.items.back().barB == item.barB) {
            // The first item of a pair keeps its point and edges; later ones only add that a plate
            // is involved. A pair that clashes bar to bar and again through a plate gives one item
            // with the plate flag set.
            context.items.back().plateA = context.items.back().plateA || item.plateA;
            context.items.back().plateB = context.items.back().plateB || item.plateB;
            continue;
        }
        context.items.push_back(item);
    }
}

// Gives -1 at the start, 1 at the end and 0 between, reading the axis from its lower to its higher
// coordinate. On an axis from 0 to 5, 0.15 gives -1, 4.9 gives 1 and 2 gives 0. The start is
// tested first, so it wins on a bar so short that both zones overlap. -2 marks an item not yet
// classified, and a second call leaves the ends alone.
void classifyEnds(AvoidItem& item)
{
    if (item.endA != -2)
        return;
    auto classify = [](const RebarData* bar, const Vector3& local) {
        if (!bar)
            return 0;
        const bool alongX = axisAlongX(*bar);
        const float s = alongX ? bar->axisStart.x : bar->axisStart.z;
        const float e = alongX ? bar->axisEnd.x : bar->axisEnd.z;
        const float c = alongX ? local.x : local.z;
        if (c < s + kEndZone)
            return -1;
        if (c > e - kEndZone)
            return 1;
        return 0;
    };
    item.endA = classify(item.barA, item.localA);
    item.endB = classify(item.barB, item.localB);
}

// Computes how far side A must go to clear side B: planLow and heightLow toward lower coordinates,
// planHigh and heightHigh toward higher ones. a is the distance the clash was looked for at, b the
// part of it that is not wanted as clearance. A missing bar or an edge without points leaves the
// item unchanged.
void computeShifts(AvoidItem& item, float a, float b, bool checkHeadroom)
{
    if (!item.barA || !item.barB)
        return;
    const RebarData& A = *item.barA;
    const RebarData& B = *item.barB;
    Vector3 s0, s1;
    if (!edgeSegment(A, item.edgeA, s0, s1))
        return;
    const float ea = effectiveRadius(A, item.plateA), eb = effectiveRadius(B, item.plateB);
    const float t = a / 2;
    // The centre distance wanted. Two bars of radius 0.01 with a = 0.03 and b = 0 need 0.05; if B
    // clashes through a plate of 0.02, the larger sum counts and 0.06 is needed.
    const float S = std::max(eb + A.radius, ea + B.radius) + a - b;
    // Offsets from A's edge to the clash point, in plan and in height. Only bent bars set v; for
    // the others it stays 0 and both height shifts equal S.
    float w = 0, v = 0;
    const Vector3& c = item.localA;
    if (isBentBar(A)) {
        w = c.z - s0.z;
        v = c.y - s0.y;
    } else if (A.kindFlag == RebarKind::Plain) {
        const float dx = s1.x - s0.x, dz = s1.z - s0.z;
        if (std::fabs(dx) < 1e-6f && std::fabs(dz) >= 1e-6f)
            w = c.x - s0.x;  // segment along Z
        else if (std::fabs(dz) < 1e-6f && std::fabs(dx) >= 1e-6f)
            w = c.z - s0.z;  // segment along X
        else {
            // On a slanted segment the offset is the signed perpendicular distance while the point
            // lies beside it, and the unsigned distance to the nearer end beyond that.
            const float len2 = dx * dx + dz * dz;
            const float tt = len2 > 0 ? ((c.x - s0.x) * dx + (c.z - s0.z) * dz) / len2 : 0;
            if (len2 > 0 && tt >= 0 && tt <= 1)
                w = ((c.x - s0.x) * dz - (c.z - s0.z) * dx) / std::sqrt(len2);
            else
                w = std::min(planDistance(s0.x, s0.z, c.x, c.z), planDistance(s1.x, s1.z, c.x, c.z));
        }
    } else if (A.kindFlag == RebarKind::Hoop) {
        w = c.x - s0.x;
    }
    // The clash point divides the distance between the axes in the ratio of the two padded radii,
    // so f scales A's part up to the whole. Equal radii give f = 2: with w = 0.02 the axes are
    // 0.04 apart, and for S = 0.05 A moves 0.01 down or 0.09 up, past the other bar.
    const float f = (eb + t) / (ea + t) + 1;
    item.planLow = S - w * f;
    item.planHigh = S + w * f;
    item.heightLow = S - v * f;
    item.heightHigh = S + v * f;

    // A bar passing over B must also pass over the last bent bar of B's group when that lies
    // higher. Its height difference is added to the raise if it is between 0.01 and 0.201: with
    // 0.05 a raise of 0.09 becomes 0.14.
    if (checkHeadroom && ownedByBeam(B)) {
        const auto bars = bentBars(groupOf(B));
        if (!bars.empty()) {
            const RebarData& top = *bars.back();
            const float D = top.offset.y - B.offset.y;
            bool reach = true;
            // At an end of B the last bar matters only if it reaches as far as the clash; if it
            // stops short, nothing lies above B there.
            if (item.endB != 0 && item.endB != -2) {
                const bool alongX = axisAlongX(top);
                const float lb = alongX ? item.localB.x : item.localB.z;
                const float endPos = item.endB == -1 ? (alongX ? top.axisStart.x : top.axisStart.z)
                                                     : (alongX ? top.axisEnd.x : top.axisEnd.z);
                reach = item.endB == -1 ? lb >= endPos : lb <= endPos;
            }
            if (D > 0.01f && reach && D > 0 && D < 0.201f)
                item.heightHigh += D;
        }
    }
}

// Finds for both sides the height from the bar to the last bent bar of its group, and a world
// reference point. Needs classifyEnds first, because an unclassified end is treated like the
// middle. Bars outside beams get no room and their own offset as reference.
void headroom(AvoidItem& item)
{
    auto side = [](RebarData* bar, const Vector3& local, int32_t end, float& room, Vector3& ref) {
        room = 0;
        if (!bar)
            return;
        const Frame frame = frameOf(bar->owner);
        ref = frame.toWorld(bar->offset);
        if (!ownedByBeam(*bar))
            return;
        const auto bars = bentBars(groupOf(*bar));
        if (bars.empty())
            return;
        const RebarData& top = *bars.back();
        const float D = top.offset.y - bar->offset.y;
        if (D <= 0.01f)
            return;
        // At an end, room is given only where the last bar stops short of the clash point, and the
        // reference moves to that bar's end. Where it covers the point, the room stays 0.
        if (end == -1 || end == 1) {
            const std::vector<Vector3> pts = flatPoints(top);
            if (pts.empty())
                return;
            const float first = pts.front().x + top.offset.x, last = pts.back().x + top.offset.x;
            if (end == -1 ? !(local.x < first) : !(local.x > last))
                return;
            ref = frame.toWorld(end == -1 ? pts.front() + top.offset : pts.back() + top.offset);
        }
        room = D;
    };
    side(item.barA, item.localA, item.endA, item.headroomA, item.refA);
    side(item.barB, item.localB, item.endB, item.headroomB, item.refB);
}

bool barBeyondBelow(const RebarData& bar, float x)
{
    for (const auto& other : bentBars(groupOf(bar)))
        if (other.get() != &bar && other->offset.z < bar.offset.z - x)
            return true;
    return false;
}

bool barBeyondAbove(const RebarData& bar, float x)
{
    for (const auto& other : bentBars(groupOf(bar)))
        if (other.get() != &bar && other->offset.z > bar.offset.z + x)
            return true;
    return false;
}

// ---- Applying ------------------------------------------------------------------------------------

bool applyShifts(const std::vector<AvoidItem>& items, bool grouped, float d)
{
    // Ungrouped, each item bends the end of its own bar. Grouped, an item raises the layers of its
    // whole group so they keep their order and spacing. Items in the middle of a bar are passed
    // over in both, and the result tells whether a bendEnd call reported a change.
    bool changed = false;
    if (!grouped) {
        for (const AvoidItem& item : items) {
            if (!item.barA || (item.endA != -1 && item.endA != 1))
                continue;
            // The new raise comes on top of the bend the end already has: 0.02 there and 0.05
            // needed give 0.07.
            const float target = endBendHeight(*item.barA, item.endA) + item.heightHigh;
            if (!barLocked(*item.barA))
                changed |= item.barA->bendEnd(Vector3(0, target, 0), item.endA == -1, false);
        }
        return changed;
    }
    // Height level (0.1 mm) -> group -> (largest raise, end).
    std::map<int64_t, std::map<RebarBatch*, std::pair<float, int32_t>>> levels;
    for (const AvoidItem& item : items) {
        if (!item.barA || (item.endA != -1 && item.endA != 1))
            continue;
        // Heights become whole tenths of a millimetre, so that float noise does not split one
        // level: 0.45 and 0.4500001 are both 4500.
        const int64_t level = std::llround(static_cast<double>(item.barA->offset.y) * 10000.0);
        const float raise = endBendHeight(*item.barA, item.endA) + item.heightHigh;
        // For each level and group only the largest raise is kept, together with its end. A group
        // that clashes at both ends is therefore raised at one of them per call.
        auto [it, fresh] = levels[level].try_emplace(groupOf(*item.barA), raise, item.endA);
        if (!fresh && raise > it->second.first)
            it->second = {raise, item.endA};
    }
    for (const auto& [level, groups] : levels) {
        const float levelHeight = static_cast<float>(level) / 10000.0f;
        for (const auto& [group, keep] : groups) {
            const auto bars = bentBars(group);
            std::map<int64_t, float> layers;  // height in mm -> largest radius
            for (const auto& bar : bars) {
                const int64_t mm = std::llround(static_cast<double>(bar->offset.y) * 1000.0);
                layers[mm] = std::max(layers[mm], bar->radius);
            }
            std::map<int64_t, float> centres;
            float previousTop = 0;
            bool first = true;
            for (const auto& [mm, r] : layers) {
                // The lowest layer goes to the level height plus the raise, and each further one
                // sits on the layer below with the clearance d. Level 0.05, raise 0.1, radii 0.01
                // and d = 0.03 give 0.15 and then 0.15 + 0.01 + 0.03 + 0.01 = 0.20. The map's
                // ascending keys supply the order from bottom to top.
                const float centre = first ? levelHeight + keep.first : previousTop + d + r;
                centres[mm] = centre;
                previousTop = centre + r;
                first = false;
            }
            for (const auto& bar : bars) {
                const int64_t mm = std::llround(static_cast<double>(bar->offset.y) * 1000.0);
                const float centre = centres[mm];
                // A bar whose offset already reaches its new centre stays, so this step only
                // raises.
                if (bar->offset.y < centre && !barLocked(*bar))
                    changed |= bar->bendEnd(Vector3(0, centre - bar->offset.y, 0), keep.second == -1, false);
            }
        }
    }
    return changed;
}

namespace {

// Replays the height shifts of the items the first pass recorded, for one group and one end,
// ungrouped so that each bar gets its own raise.
void applyGroupShifts(AvoidContext& context, RebarBatch* group, int32_t end)
{
    std::vector<AvoidItem> chosen;
    for (const AvoidItem& item : context.appliedItems)
        if (item.barA && groupOf(*item.barA) == group && item.endA == end)
            chosen.push_back(item);
    applyShifts(chosen, false, context.avoidDistance);
}

// The direction of a bar's axis in world plan, normalised in X-Z.
Vector3 planDirection(const RebarData& bar)
{
    Vector3 d = frameOf(bar.owner).direction(bar.axisEnd - bar.axisStart);
    d.y = 0;
    const float l = d.length();
    // A bar that stands upright has no plan direction; the zero vector is returned as it is
    // instead of being divided by 0.
    return l > 0 ? d / l : d;
}

}  // namespace

void beamJointFirstPass(AvoidContext& context, bool apply)
{
    AvoidanceServices& services = avoidanceServices();
    const float d = context.avoidDistance;
    // The check looks at pairs between beams only; clashes within a group are checked further
    // down, after the plan bends. Both bar groups of each beam are collected.
    services.checkClashes(false, true, context.clipPlanes, d);
    collectAvoidItems(context, true, true, d);

    std::vector<AvoidItem> kept;
    for (const AvoidItem& item : context.items) {
        const Vector3 a = planDirection(*item.barA), b = planDirection(*item.barB);
        // For unit directions this is the sine of the angle between the bars in plan, and 0.173648
        // is the sine of 10 degrees. Bars that cross at a larger angle are left to the other
        // passes.
        if (std::fabs(a.x * b.z - a.z * b.x) < 0.173648f)
            kept.push_back(item);
    }
    for (AvoidItem item : kept) {
        classifyEnds(item);
        computeShifts(item, d, 0, false);
        const int32_t la = levelOf(*item.barA), lb = levelOf(*item.barB);
        int c = 0;
        bool exchanged = false;
        auto exchange = [&] {
            item.swapSides();
            exchanged = true;
        };
        // From here on side A is the bar that moves, so each rule exchanges the sides when the
        // other bar should go. The higher beam level moves first of all.
        if (la < lb) {
            exchange();
        } else if (la == lb) {
            // At equal levels B moves instead when A would need a raise more than 5 mm larger than
            // B's. This is dropped when A's group has already been moved.
            if (item.heightHigh > item.heightLow + 0.005f && !context.movedGroups.count(groupOf(*item.barA))) {
                exchange();
            } else {
                // Next the group with fewer bent bars moves. With equal counts the shorter plan
                // shift is sought: planHigh above planLow means down is shorter for A. A goes down
                // if its group has a bar beyond that shift; otherwise B goes up by the same amount
                // if its group has one; otherwise A takes the longer way up. The second branch
                // mirrors this.
                const size_t na = bentBars(groupOf(*item.barA)).size(), nb = bentBars(groupOf(*item.barB)).size();
                if (na == nb) {
                    if (item.planHigh - 0.001f > item.planLow) {
                        if (barBeyondBelow(*item.barA, item.planLow))
                            c = -1;
                        else if (barBeyondAbove(*item.barB, item.planLow)) {
                            exchange();
                            c = 1;
                        } else
                            c = 1;
                    } else if (item.planLow > item.planHigh + 0.001f) {
                        if (barBeyondAbove(*item.barA, item.planHigh))
                            c = 1;
                        else if (barBeyondBelow(*item.barB, item.planHigh)) {
                            exchange();
                            c = -1;
                        } else
                            c = -1;
                    }
                } else if (nb < na) {
                    exchange();
                }
                // If no rule has exchanged the sides yet, a group on side B that was moved earlier
                // moves again, rather than a further group starting to move.
                if (!exchanged && context.movedGroups.count(groupOf(*item.barB)))
                    exchange();
            }
        }
        // The signed plan shift, positive toward higher coordinates. When the rules above set no
        // direction, it is the shorter way if the bar's group has a bar beyond it, else the longer
        // one. Ways that differ by at most 1 mm count as equal and go down.
        float u;
        if (c == 1)
            u = item.planHigh;
        else if (c == -1)
            u = -item.planLow;
        else if (item.planHigh - 0.001f > item.planLow)
            u = barBeyondBelow(*item.barA, item.planLow) ? -item.planLow : item.planHigh;
        else if (item.planLow > item.planHigh + 0.001f)
            u = barBeyondAbove(*item.barA, item.planHigh) ? item.planHigh : -item.planLow;
        else
            u = -item.planLow;
        if (apply && !barLocked(*item.barA))
            item.barA->bendEndForBeam(u, 0, item.endA == -1, true);
        // Recorded even if the bar is locked or apply is off: the height step below reads these
        // items, and the moved groups steer the choice for the pairs that follow.
        context.appliedItems.push_back(item);
        context.movedGroups.insert(groupOf(*item.barA));
    }

    if (apply) {
        // Plan bends can push bars of one group against each other. The check within groups is
        // switched on for this one check and off again, and a group that now shows clashes also
        // gets its recorded height shifts at both ends.
        if (auto* processor = RebarConflictProcessor::instance())
            processor->checkWithinGroup = true;
        services.checkClashes(true, false, context.clipPlanes, d);
        if (auto* processor = RebarConflictProcessor::instance())
            processor->checkWithinGroup = false;
        for (BaseObject* beam : services.beams())
            for (int g = 0; g < 2; ++g) {
                RebarBatch* group = memberBarGroup(*beam, g);
                bool clashing = false;
                for (const auto& bar : bentBars(group))
                    clashing |= !bar->clashEntries.empty();
                if (!clashing)
                    continue;
                applyGroupShifts(context, group, -1);
                applyGroupShifts(context, group, 1);
            }
    } else {
        // Without plan bends there is nothing new to check, so the recorded height shifts go
        // straight to all groups chosen above.
        for (RebarBatch* group : context.movedGroups) {
            applyGroupShifts(context, group, -1);
            applyGroupShifts(context, group, 1);
        }
    }
}

// Raises at most one beam per cluster of neighbouring clashes and returns true if a bar end
// changed. The caller then starts another round with a new check, because a raise can clear or
// create clashes elsewhere.
bool beamRound(AvoidContext& context)
{
    AvoidanceServices& services = avoidanceServices();
    const float d = context.avoidDistance;
    // The round looks for bars closer than d + 60 mm; the raised distance is this run's own and
    // goes to the check directly, never through the user's (clamped) setting.
    const float raised = d + 0.06f;
    services.checkClashes(false, true, context.clipPlanes, raised);
    collectAvoidItems(context, true, false, d);

    std::vector<bool> taken(context.items.size(), false);
    bool anyChange = false;
    for (size_t i = 0; i < context.items.size(); ++i) {
        if (taken[i])
            continue;
        std::vector<AvoidItem> cluster{context.items[i]};
        taken[i] = true;
        // A cluster takes the items within 0.7 of its first item (0.49 is the square). It does not
        // grow from member to member, but two members on opposite sides of the first may be up to
        // 1.4 apart.
        for (size_t k = i + 1; k < context.items.size(); ++k)
            if (!taken[k] && context.items[k].point.squaredDistance(context.items[i].point) <= 0.49f) {
                taken[k] = true;
                cluster.push_back(context.items[k]);
            }
        for (AvoidItem& item : cluster) {
            classifyEnds(item);
            headroom(item);
            // The clash point was found with the raised distance, so that distance goes in as a;
            // the 0.06 is taken off again, which leaves d as the clearance: for d = 0.03, radii of
            // 0.01 still need 0.05.
            computeShifts(item, raised, 0.06f, false);
        }
        // Beams already tried without a change. Their items drop out of the next turn, and since
        // each turn settles one more beam or stops, the loop ends.
        std::set<BaseObject*> settled;
        for (;;) {
            std::map<BaseObject*, std::vector<AvoidItem>> perBeam;
            std::vector<BaseObject*> order;
            auto addTo = [&](BaseObject* beam, const AvoidItem& item) {
                auto [it, fresh] = perBeam.try_emplace(beam);
                if (fresh)
                    order.push_back(beam);
                it->second.push_back(item);
            };
            for (const AvoidItem& item : cluster) {
                BaseObject* ba = memberOf(*item.barA).get();
                BaseObject* bb = memberOf(*item.barB).get();
                if (!ba || !bb || settled.count(ba) || settled.count(bb))
                    continue;
                // Each item is entered under both beams, the second time turned round, so that in
                // a beam's list side A is always its own bar.
                addTo(ba, item);
                AvoidItem other = item;
                other.swapSides();
                addTo(bb, other);
            }
            struct Record {
                BaseObject* beam;
                float room;
                int32_t level;
                int32_t end;
                std::vector<AvoidItem> items;
            };
            std::vector<Record> records;
            for (BaseObject* beam : order) {
                std::vector<AvoidItem>& list = perBeam[beam];
                std::stable_sort(list.begin(), list.end(), [](const AvoidItem& a, const AvoidItem& b) {
                    return identityOf(a.barA) < identityOf(b.barA);
                });
                float room = 0;
                for (const AvoidItem& item : list)
                    room = std::max(room, item.headroomA);
                records.push_back({beam, room, barOwnerServices().beamLevel(*beam), list.front().endA, list});
            }
            if (records.empty())
                break;
            // The best candidate ends up last. A beam whose first listed item clashes at an end
            // beats one in the middle, then the higher level wins, then the larger headroom: with
            // both at an end, level 2 beats level 1 whatever their room.
            std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
                const bool ea = a.end != 0, eb = b.end != 0;
                if (ea != eb)
                    return !ea;
                if (a.level != b.level)
                    return a.level < b.level;
                return a.room < b.room;
            });
            Record& pick = records.back();
            std::vector<AvoidItem> ends;
            for (AvoidItem item : pick.items)
                if (item.endA != 0) {
                    // Computed anew because the height of the other group's last bar should count
                    // only where the other bar also clashes at an end. Items in the middle cannot
                    // be raised by bending an end and are left out; if none remain, the beam is
                    // settled.
                    computeShifts(item, raised, 0.06f, item.endB != 0);
                    ends.push_back(item);
                }
            if (applyShifts(ends, true, d)) {
                anyChange = true;
                break;
            }
            settled.insert(pick.beam);
        }
    }
    return anyChange;
}

// ---- Column pass ---------------------------------------------------------------------------------

namespace {

// One bar at the beam end next to the column, in the group's frame. down and up are the shifts
// that clear the column bars on either side; both are 0 when nothing is in the way.
struct ColumnBar {
    RebarData* bar;
    float z;
    float r;
    float y;
    float down = 0, up = 0;
};

// Counts how many intervals disappear when the bars of one row, shifted by the given amounts, are
// merged; three bars merging into two intervals score 1. The worst row counts, and 0 means no
// overlap. A row is a run of bars within 5 mm of its first bar's height, so bars of one row must
// follow each other in the list.
int overlapScore(const std::vector<ColumnBar>& bars, const std::vector<float>& amounts)
{
    int best = 0;
    size_t i = 0;
    while (i < bars.size()) {
        size_t j = i;
        IntervalList row;
        while (j < bars.size() && std::fabs(bars[j].y - bars[i].y) <= 0.005f) {
            row.push_back({amounts[j] + bars[j].z - bars[j].r, amounts[j] + bars[j].z + bars[j].r});
            ++j;
        }
        std::sort(row.begin(), row.end(), [](const Interval& a, const Interval& b) { return a.min < b.min; });
        const int removed = static_cast<int>(row.size()) - static_cast<int>(mergeIntervals(row, 0).size());
        best = std::max(best, removed);
        i = j;
    }
    return best;
}

// Shifts the ends of a group's bars sideways past the column's bars. The column bars become
// blocked intervals on Z, three rules each propose a shift for every bar, the proposal with the
// least overlap is kept, and what still overlaps looks for a free gap before anything is bent.
void beamColumnShift(RebarBatch* group, bool atStart, const std::vector<Vector3>& squares,
                     const std::vector<float>& halves, const Frame& beamToGroup)
{
    auto bars = bentBars(group);
    if (bars.empty())
        return;
    std::vector<Vector3> first = flatPoints(*bars.front());
    if (first.empty())
        return;
    const float x0 = first.front().x, x1 = first.back().x;
    IntervalList column;
    for (size_t i = 0; i < squares.size(); ++i) {
        const Vector3 p = beamToGroup.toLocal(squares[i]);
        const float h = halves[i];
        // Column bars lying wholly outside the beam bar's end cannot block it and are dropped; the
        // first bent bar's line stands for the whole group here.
        if (atStart ? p.x + h > x0 : p.x - h < x1)
            column.push_back({p.z - h, p.z + h});
    }
    std::sort(column.begin(), column.end(), [](const Interval& a, const Interval& b) { return a.min < b.min; });
    column = mergeIntervals(column, 0);

    std::vector<ColumnBar> list;
    for (const auto& bar : bars) {
        const std::vector<Vector3> pts = flatPoints(*bar);
        if (pts.empty())
            continue;
        ColumnBar cb{bar.get(), (atStart ? pts.front() : pts.back()).z + bar->offset.z, bar->radius, bar->offset.y};
        // The last blocked interval that starts below the bar's upper edge decides. For a bar at
        // 0.10 with radius 0.01 and an interval from 0.08 to 0.14, down is 0.11 - 0.08 = 0.03 and
        // up is 0.14 - 0.09 = 0.05.
        const Interval* decide = nullptr;
        for (const Interval& iv : column)
            if (iv.min < cb.z + cb.r)
                decide = &iv;
        if (decide && cb.z - cb.r <= decide->max) {
            cb.down = cb.z + cb.r - decide->min;
            cb.up = decide->max - (cb.z - cb.r);
        }
        list.push_back(cb);
    }
    int bestScore = -1;
    std::vector<float> best;
    // Rule 1 goes up only if the group has a bar beyond that shift, rule -1 goes down only on the
    // same condition, and rule 0 looks at both sides and takes the shorter when both are open.
    // Rule 0 comes first and a later rule must score strictly better, so it wins ties.
    for (int v : {0, -1, 1}) {
        std::vector<float> amounts;
        for (const ColumnBar& b : list) {
            float m = 0;
            if (b.down != 0 || b.up != 0) {
                if (v == 1)
                    m = !barBeyondAbove(*b.bar, b.up) ? -b.down : b.up;
                else if (v == -1)
                    m = !barBeyondBelow(*b.bar, b.down) ? b.up : -b.down;
                else if (barBeyondAbove(*b.bar, b.up))
                    m = barBeyondBelow(*b.bar, b.down) && b.down <= b.up ? -b.down : b.up;
                else
                    m = -b.down;
            }
            amounts.push_back(m);
        }
        const int score = overlapScore(list, amounts);
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = amounts;
        }
    }
    if (bestScore > 0) {
        // Runs only for a positive score, which an empty list cannot have, so front() is valid.
        // The span of the bars' offsets limits the search, so no bar is sent to a gap outside the
        // group.
        float lo = list.front().bar->offset.z, hi = lo;
        for (const ColumnBar& b : list) {
            lo = std::min(lo, b.bar->offset.z);
            hi = std::max(hi, b.bar->offset.z);
        }
        for (size_t k = 0; k < list.size(); ++k) {
            const ColumnBar& b = list[k];
            const float K = b.z + best[k];
            IntervalList row;
            for (size_t j = 0; j < list.size(); ++j)
                if (j != k && std::fabs(list[j].y - b.y) <= 0.005f)
                    row.push_back({list[j].z + best[j] - list[j].r, list[j].z + best[j] + list[j].r});
            std::sort(row.begin(), row.end(), [](const Interval& a, const Interval& c) { return a.min < c.min; });
            row = mergeIntervals(row, 0);
            const Interval* last = nullptr;
            for (const Interval& iv : row)
                if (iv.min < K + b.r)
                    last = &iv;
            if (!last || !(last->max < K - b.r))
                continue;
            // Free room is the group's span without the other bars of the row, at their shifted
            // places, and without the column bars.
            const IntervalList gaps = subtractIntervals({{lo, hi}}, unionIntervalLists(row, column, 0));
            if (gaps.empty())
                continue;
            std::vector<Interval> cands;
            for (const Interval& g : gaps)
                if (g.min > K - b.r && cands.size() < 2)
                    cands.push_back(g);
            if (cands.size() < 2)
                cands = {gaps.back()};
            // Accepts a gap wider than the bar if its nearer edge is within 2.5 radii of the bar's
            // unshifted place, and sets the bar against that edge. For a bar at 0.10 with radius
            // 0.01 and a gap from 0.12 to 0.20 the amount is 0.12 + 0.01 - 0.10 = 0.03. It is
            // measured from the unshifted place and so replaces the earlier amount.
            auto serve = [&](const Interval& g, float& amount) {
                if (!(g.max - g.min > 2 * b.r))
                    return false;
                const float d0 = std::fabs(g.min - b.z), d1 = std::fabs(g.max - b.z);
                if (d1 > d0 && d0 < 2.5f * b.r) {
                    amount = g.min + b.r - b.z;
                    return true;
                }
                if (d0 > d1 && d1 < 2.5f * b.r) {
                    amount = g.max - b.r - b.z;
                    return true;
                }
                return false;
            };
            float a0 = 0, a1 = 0;
            const bool s0 = serve(cands[0], a0);
            const bool s1 = cands.size() > 1 && serve(cands[1], a1);
            // If both gaps serve, the smaller shift wins. The new amount is already used when the
            // following bars look at their neighbours.
            if (s0 && s1)
                best[k] = std::fabs(a0) < std::fabs(a1) ? a0 : a1;
            else if (s0)
                best[k] = a0;
            else if (s1)
                best[k] = a1;
        }
    }
    for (size_t k = 0; k < list.size(); ++k) {
        RebarData& bar = *list[k].bar;
        // The end's present height bend is passed along with the plan shift, so the raises of the
        // earlier passes are kept. Bars with no shift are not bent at all.
        if (best[k] != 0 && !barLocked(bar))
            bar.bendEnd(Vector3(0, endBendHeight(bar, atStart ? -1 : 1), best[k]), atStart, false);
    }
}

}  // namespace

// Needs no clash check: it compares the column's bars with the beams' bars directly. It runs after
// the passes between beams, whose height bends it hands on.
void beamColumnPass(AvoidContext& context)
{
    AvoidanceServices& services = avoidanceServices();
    for (BaseObject* column : services.columns()) {
        if (!passesClip(*column, context))
            continue;
        const std::vector<Vector3> outline = services.columnOutline(*column);
        // The outline is given in the frame of the column's first group, so a column without that
        // group cannot be placed in the world.
        if (outline.empty() || !memberBarGroup(*column, 0))
            continue;
        float minX = outline[0].x, maxX = minX, minZ = outline[0].z, maxZ = minZ;
        for (const Vector3& p : outline) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        }
        const Frame columnFrame = frameOf(memberBarGroup(*column, 0));
        const Vector3 centreWorld = columnFrame.toWorld(Vector3((minX + maxX) / 2, 0, (minZ + maxZ) / 2));
        // The column's vertical bars as squares (world positions and half sizes).
        std::vector<Vector3> squares;
        std::vector<float> halves;
        for (int g = 0; g < 3; ++g)
            if (RebarBatch* group = memberBarGroup(*column, g))
                for (const auto& bar : group->copyRebarList(true)) {
                    if (bar->shape.lines.empty() || bar->shape.lines.back().vertices.empty())
                        continue;
                    squares.push_back(frameOf(group).toWorld(bar->shape.lines.back().vertices.back().position() + bar->offset));
                    // The clearance is put into the half size, so the beam bar adds only its own
                    // radius later: a distance of 0.03 and a radius of 0.01 give 0.04.
                    halves.push_back(context.avoidDistance + bar->radius);
                }
        for (BaseObject* beam : services.beamsAtColumn(*column)) {
            if (!beam || beam->getTypeFlag() != kBeamFlag || !beam->collisionEnabled)
                continue;
            for (int g = 0; g < 2; ++g) {
                RebarBatch* group = memberBarGroup(*beam, g);
                if (!group || bentBars(group).empty())
                    continue;
                const Frame groupFrame = frameOf(group);
                // The side of the group's origin on which the column's centre lies decides which
                // end of the bars is shifted.
                const bool atStart = groupFrame.toLocal(centreWorld).x < 0;
                beamColumnShift(group, atStart, squares, halves, groupFrame);
            }
        }
    }
}

// ---- Slab round ----------------------------------------------------------------------------------

bool slabRound(AvoidContext& context)
{
    // Unlike in the beam passes, the items are not ordered by address. The panel bar stays on side
    // A, and bit 0x4 of the mode can turn all items round so that the bar on the other side moves
    // instead.
    avoidanceServices().checkClashes(false, true, context.clipPlanes, context.avoidDistance);
    collectAvoidItems(context, false, false, context.avoidDistance);
    if (context.mode & 0x4)
        for (AvoidItem& item : context.items)
            item.swapSides();
    std::vector<AvoidItem> merged;
    for (AvoidItem item : context.items) {
        classifyEnds(item);
        computeShifts(item, context.avoidDistance, 0, false);
        merged.push_back(item);
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const AvoidItem& a, const AvoidItem& b) { return identityOf(a.barA) < identityOf(b.barA); });
    std::vector<AvoidItem> perBar;
    for (const AvoidItem& item : merged) {
        if (!perBar.empty() && perBar.back().barA == item.barA) {
            // Each bar gets one shift, so the largest need in each direction is kept: items asking
            // for 0.01 and 0.03 downward leave 0.03. Shifting once per item would add the amounts
            // up.
            perBar.back().planLow = std::max(perBar.back().planLow, item.planLow);
            perBar.back().planHigh = std::max(perBar.back().planHigh, item.planHigh);
            continue;
        }
        perBar.push_back(item);
    }
    for (const AvoidItem& item : perBar) {
        RebarData& bar = *item.barA;
        if (barLocked(bar))
            continue;
        if (context.mode & 0x4) {
            Vector3 o = bar.offset;
            // With bit 0x4 the whole bar is moved along X, by the smaller of the two shifts.
            o.x = item.planLow > item.planHigh ? o.x + item.planHigh : o.x - item.planLow;
            bar.setOffset(o);
        } else {
            // Otherwise one end is bent across the bar's axis, the shorter way: 0.01 down against
            // 0.09 up gives -0.01. The normal is Z for a bar along X, and X for one along Z.
            const float g = item.planLow > item.planHigh ? item.planHigh : -item.planLow;
            const Vector3 n = axisAlongX(bar) ? Vector3(0, 0, 1) : Vector3(1, 0, 0);
            bar.bendEnd(n * g, item.endA == -1, true);
        }
    }
    // True as long as the check found items, even if their bars were all locked, so the caller has
    // to limit the number of rounds.
    return !context.items.empty();
}

// ---- The run -------------------------------------------------------------------------------------

void runBeamBarAvoidance(AvoidContext& context, int32_t options, const ClipPlanes* clipPlanes, float avoidDistance)
{
    // The processor's type pairs and kind mask are shared with other checks; they are saved here
    // and put back at the end, after the last pass.
    RebarConflictProcessor* processor = RebarConflictProcessor::instance();
    AvoidanceServices& services = avoidanceServices();
    std::vector<std::pair<int32_t, int32_t>> savedPairs;
    uint32_t savedMask = 0xFFFFFFFF;
    if (processor) {
        savedPairs = processor->typePairs;
        savedMask = processor->kindMask;
        processor->useFullShape = false;
    }
    context.clipPlanes = clipPlanes;
    // A negative distance stands for the user's setting; 0 is a valid distance of its own.
    context.avoidDistance = avoidDistance >= 0 ? avoidDistance : getRebarAvoidDistance();
    auto narrow = [&](std::pair<int32_t, int32_t> pair, uint32_t mask) {
        if (processor) {
            processor->typePairs = {pair};
            processor->kindMask = mask;
        }
    };

    if (options & 0x1) {
        context.mode = 1;
        // Limits the checks to beam against beam: 512 is the beam flag 0x200. Further down, 8192
        // is the column flag 0x2000 and 0x100000 the panel flag.
        narrow({512, 512}, 0x208);
        services.print("正在计算梁钢筋避让......");
        const int64_t start = services.nowSeconds();
        // With bit 0x10 also set, the first pass makes no plan bends and only raises; the rounds
        // that follow then do the rest.
        if (options & 0x8)
            beamJointFirstPass(context, !(options & 0x10));
        if (options & 0x10)
            for (int round = 0; round < 8; ++round)
                if (!beamRound(context))
                    break;
        narrow({512, 8192}, 0x208);
        if (options & 0x20)
            beamColumnPass(context);
        services.print("已经完成梁钢筋避让， 耗时  " + std::to_string(services.nowSeconds() - start) + "  秒 ");
    }
    if (options & 0x6) {
        narrow({512, 0x100000}, 0x40001);
        // Without bit 0x1 the collector takes its items from the panels only; bit 0x4 passes
        // through to choose which bar slabRound moves.
        context.mode = options & ~0x1;
        for (int round = 0; round < 6; ++round)
            if (!slabRound(context))
                break;
    }
    if (processor) {
        processor->typePairs = savedPairs;
        processor->kindMask = savedMask;
        // Ends the clip that checkClashes left active, so later checks see the whole building
        // again.
        processor->clipActive = false;
        processor->useFullShape = true;
    }
}

void beamRebarAvoidance(int32_t modes, const ClipPlanes* box, float avoidDistance)
{
    // A new context for each call, so groups moved in an earlier call do not influence the choices
    // of this one.
    AvoidContext context;
    runBeamBarAvoidance(context, modes, box, avoidDistance);
}

}  // namespace zel
