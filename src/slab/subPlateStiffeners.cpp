// Stiffener and cable-box bars of a slab panel, and the crossings of a line with its outline.
#include <algorithm>
#include <cmath>

#include "foundation/LogBase.h"
#include "geometry/PlaneClassification.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/StiffenerAlongEdge.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "slab/subPlateTrussLayout.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Vector3;

// Adds single reinforcing bars to a panel: stiffeners around openings, beside a picked edge or
// between two free points, and cable-box bars. Most requests become a line along X or Z whose
// crossings with the outer loop are found first; a builder then decides for each end whether the
// bar stops inside the panel or runs to the crossing and takes the end treatment of that edge.
// Bars along Z go to czBars and bars along X to cxBars, while free ones go to edgeStiffenerBars.
// Callers set the regenerate or dirty flags that make later steps pick up the new bars.
std::vector<OutlineCrossing> outlineCrossings(const SingleLine& loop, const Vector3& a, const Vector3& b)
{
    std::vector<OutlineCrossing> out;
    Vector3 d = b - a;
    d.y = 0;
    // Points that coincide in plan give no direction, and therefore no crossings.
    if (d.normalise() <= 0)
        return out;
    const auto& v = loop.vertices;
    const size_t n = v.size();
    // The index wraps round, so the edge from the last vertex back to the first is tested too; a
    // loop of one vertex has no edges.
    for (size_t i = 0; i < n && n > 1; ++i) {
        const auto& p = v[i];
        const auto& q = v[(i + 1) % n];
        Vector3 hit;
        // The crossing carries the edge's second vertex, because the end treatment is later read
        // from that vertex's edge fields.
        if (lineHitSegment(a, d, p.position(), q.position(), 0.001f, hit))
            out.push_back({hit, q});
    }
    return out;
}

// Drops the inner crossings whose edge has the 0x400 flag, but keeps the first and last whatever
// their flags, since they bound the line. Fewer than three crossings come back in outline order,
// not sorted, so a caller that needs an order must sort them itself.
std::vector<OutlineCrossing> outlineCrossingsSorted(const SingleLine& loop, const Vector3& a, const Vector3& b,
                                                    bool alongZ)
{
    std::vector<OutlineCrossing> c = outlineCrossings(loop, a, b);
    if (c.size() < 3)
        return c;
    std::stable_sort(c.begin(), c.end(), [&](const OutlineCrossing& l, const OutlineCrossing& r) {
        return alongZ ? l.point.z < r.point.z : l.point.x < r.point.x;
    });
    std::vector<OutlineCrossing> kept;
    for (size_t i = 0; i < c.size(); ++i)
        if (i == 0 || i + 1 == c.size() || !(c[i].vertex.edgeFlags & 0x400))
            kept.push_back(c[i]);
    return kept;
}


namespace {

using EndProperty = RebarData::EndPointProperty;

// The end treatment an outline vertex carries, as a bar end property.
EndProperty propertyOf(const SingleLine::Vertex& v)
{
    EndProperty p;
    p.type = v.edgeFlags;
    p.extension = v.edgeValue;
    p.hookLength = v.edgeExtraA;
    p.hookParamA = v.edgeExtraB;
    p.hookParamB = v.edgeExtraC;
    return p;
}

Vector3 axisOf(bool alongZ) { return alongZ ? Vector3::UNIT_Z : Vector3::UNIT_X; }

void sortCrossings(std::vector<OutlineCrossing>& c, bool alongZ)
{
    std::stable_sort(c.begin(), c.end(), [&](const OutlineCrossing& l, const OutlineCrossing& r) {
        return alongZ ? l.point.z < r.point.z : l.point.x < r.point.x;
    });
}

void orderAlong(Vector3& P, Vector3& Q, bool alongZ)
{
    if ((alongZ ? Q.z < P.z : Q.x < P.x))
        std::swap(P, Q);
}

// Tests the outer loop alone, so a point within an opening still counts as inside. A panel without
// an outline gives false.
bool insideOuter(const subPlate& panel, const Vector3& p)
{
    const MultiLine& outline = panel.activeOutline();
    return !outline.lines.empty() && pointInSingleLine2D(p, outline.lines.front()) == 1;
}

// Gives the bar a single line through the points. The axis ends a and b are kept apart from the
// shape: the builders pass the outline crossings there, even when the bar itself stops short of
// them or runs beyond.
void finishBar(RebarData& bar, const std::vector<Vector3>& points, float radius, float bendFactor, const Vector3& a,
               const Vector3& b)
{
    SingleLine line;
    for (const Vector3& p : points)
        line.vertices.emplace_back(p);
    MultiLine shape;
    shape.lines.push_back(std::move(line));
    bar.setShape(shape);
    bar.setRadius(radius);
    bar.bendFactor = bendFactor;
    bar.axisStart = a;
    bar.axisEnd = b;
    bar.axisSet = true;
    bar.rebuildPending = true;
    bar.markOwnerDirty();
}

// The end shifts of the given special end type cleared in the group's bars.
void clearSpecialEndShifts(bool type8, bool type9, RebarBatch* group)
{
    if (!group)
        return;
    for (const auto& bar : group->copyRebarList(true))
        for (bool atStart : {true, false}) {
            EndProperty p = bar->endPoints[atStart ? 0 : 1];
            // The low byte is the end type and the higher bits are flags, so the flags are masked
            // off before comparing.
            const int32_t t = p.type & 0xff;
            if (p.extension != 0 && ((type8 && t == 8) || (type9 && t == 9))) {
                p.extension = 0;
                bar->setEndPointProperty(atStart, p);
            }
        }
}

}  // namespace

// Decides whether the bar runs from edge to edge (N true) or may stop a little beyond P and Q,
// then hands the crossings to buildStiffenerBar. A stiffenerDirection of 2 allows the short form
// in both directions, even against an explicit request. Otherwise a noExtension of 0 or more
// decides; a negative one leaves it to the setting, where 1 runs X bars from edge to edge, 3 runs
// Z bars so, and other values do it for bars along the panel's short side.
void subPlate::addStiffenerThroughPoint(const Vector3& P, const Vector3& Q, bool alongZ, int noExtension,
                                        float diameter)
{
    const auto s = effectivePlateSetting();
    const int32_t R = s->stiffenerDirection;
    bool N;
    if (noExtension >= 0)
        N = R == 2 ? false : noExtension != 0;
    else if (R == 1)
        N = !alongZ;
    else if (R == 3)
        N = alongZ;
    else if (R == 2)
        N = false;
    else
        N = xAxisAlongShortSide() ? !alongZ : alongZ;
    const Vector3 axis = axisOf(alongZ);
    const MultiLine& outline = activeOutline();
    if (outline.lines.empty())
        return;
    buildStiffenerBar(outlineCrossings(outline.lines.front(), P - axis * 10.0f, P + axis * 10.0f), P, Q, alongZ, N,
                      diameter);
    regenerateRequested = 1;
}

// Needs at least two crossings, of which the outermost two are used. P, Q and the crossings are
// taken by value because they are put in ascending order here, which the start and end logic below
// relies on.
void subPlate::buildStiffenerBar(std::vector<OutlineCrossing> crossings, Vector3 P, Vector3 Q, bool alongZ,
                                 bool noExtension, float diameter)
{
    if (crossings.size() < 2)
        return;
    sortCrossings(crossings, alongZ);
    orderAlong(P, Q, alongZ);
    RebarBatch*& field = alongZ ? czBars : cxBars;
    ensureBarGroup(field);
    if (!field)
        return;
    const auto s = effectivePlateSetting();
    auto bar = field->addRebar(RebarKind::Plain);
    // A diameter of 0 or less means that the one from the settings applies.
    const float d = diameter > 0 ? diameter : s->stiffenerDiameter;
    const Vector3 axis = axisOf(alongZ);
    // End properties set on the bar itself take precedence over those of the outline vertex.
    EndProperty startP = bar->extraEndPoints[0] ? *bar->extraEndPoints[0] : propertyOf(crossings.front().vertex);
    EndProperty endP = bar->extraEndPoints[1] ? *bar->extraEndPoints[1] : propertyOf(crossings.back().vertex);
    Vector3 start = crossings.front().point, end = crossings.back().point;
    bool startAtEdge = true, endAtEdge = true;
    if (!noExtension) {
        // The short form reaches 35 diameters past P and Q. With d 0.012 that is 0.42, so P at 1
        // and Q at 2 give ends at 0.58 and 2.42. An end that would leave the outer loop stays at
        // its crossing and is treated as an edge end.
        const Vector3 p = P - axis * (35 * d), q = Q + axis * (35 * d);
        if (insideOuter(*this, p)) {
            start = p;
            startP.type = 1;
            startAtEdge = false;
        }
        if (insideOuter(*this, q)) {
            end = q;
            endP.type = 1;
            endAtEdge = false;
        }
    }
    const auto ask = [&](EndProperty& prop, const Vector3& at, const Vector3& outwards) {
        // An end that is flagged 0x100 or 0x200, or already has an extension, keeps its property;
        // the edge is queried for the others.
        if ((prop.type & 0x300) || prop.extension != 0)
            return;
        const BarEndTreatment t = queryEdgeEndTreatment(at, outwards);
        prop.type = t.type;
        prop.extension = t.shift;
        prop.hookLength = t.length;
        prop.hookParamA = t.valueA;
        prop.hookParamB = t.valueB;
        if (t.type == 9)
            steps.barEndRelayoutPending = 1;
    };
    if (startAtEdge)
        ask(startP, start, -axis);
    if (endAtEdge)
        ask(endP, end, axis);
    // With the 0x100 flag the end point itself moves outwards by the extension. An edge end with
    // neither 0x100 nor 0x200 keeps its crossing point and gets a further point beyond it, so the
    // line has a vertex at the edge.
    if (startP.type & 0x100)
        start -= axis * startP.extension;
    if (endP.type & 0x100)
        end += axis * endP.extension;
    std::vector<Vector3> points;
    if (startAtEdge && !(startP.type & 0x300))
        points.push_back(start - axis * startP.extension);
    points.push_back(start);
    points.push_back(end);
    if (endAtEdge && !(endP.type & 0x300))
        points.push_back(end + axis * endP.extension);
    // A zero extension would put two equal points next to each other; they are merged so that the
    // line has no piece of zero length.
    points.erase(std::unique(points.begin(), points.end(),
                             [](const Vector3& a, const Vector3& b) { return a.positionEquals(b, 1e-6f); }),
                 points.end());
    bar->setEndPointProperty(true, startP);
    bar->setEndPointProperty(false, endP);
    finishBar(*bar, points, d / 2, s->bendRadiusFactor, crossings.front().point, crossings.back().point);
    // The shifts are cleared after the new bar has its end properties, so the new bar is covered
    // as well. The pending flag is left set for the later relayout.
    if (steps.barEndRelayoutPending) {
        const bool type9 = s->defaultEndType == 9 && s->hoopBarHeight == 0;
        const bool type8 = s->defaultEndType == 8 && s->flightBarHeight == 0;
        if (type8 || type9)
            for (RebarBatch* group : {rxBars, rzBars, cxBars, czBars, regionBars})
                clearSpecialEndShifts(type8, type9, group);
    }
}

// Expects x0 <= x1 and z0 <= z1, since the corners are pushed outwards by f, half a bar diameter
// plus the cover. The first stiffener thus lies clear of the opening's side by the cover
// thickness.
void subPlate::addOpeningStiffeners(float x0, float x1, float z0, float z1)
{
    const auto s = effectivePlateSetting();
    const float f = s->stiffenerDiameter / 2 + s->coverThickness;
    const Vector3 C1(x1 + f, 0, z0 - f), C2(x0 - f, 0, z0 - f), C3(x0 - f, 0, z1 + f), C4(x1 + f, 0, z1 + f);
    // Because the corners were moved apart by 2 * f, adding the same amount here makes the limit
    // apply to the opening itself: a side needs about 0.3, or about 0.08 for slab type 1. The
    // constants lie just under those values so that an opening of exactly that size passes despite
    // rounding.
    const float g = 2 * f + (s->slabType == 1 ? 0.079999f : 0.299999f);
    if (std::fabs(C1.x - C2.x) >= g)
        addStiffenerPairs(C1, C2, C3, C4, false);
    if (std::fabs(C3.z - C2.z) >= g)
        addStiffenerPairs(C1, C2, C3, C4, true);
}

// Here alongZ names the side of the opening that is measured, and the bars added run across it:
// false counts the rzBars between the X limits and adds stiffeners along Z. Bars count when their
// full thickness lies within the limits, and no counted bar means no stiffeners.
void subPlate::addStiffenerPairs(Vector3 C1, Vector3 C2, Vector3 C3, Vector3 C4, bool alongZ)
{
    size_t count = 0;
    if (!alongZ) {
        if (rzBars)
            for (const auto& bar : rzBars->copyRebarList(false))
                if (bar->offset.x - bar->radius >= std::min(C1.x, C2.x) &&
                    bar->offset.x + bar->radius <= std::max(C1.x, C2.x))
                    ++count;
    } else if (rxBars) {
        for (const auto& bar : rxBars->copyRebarList(false))
            if (bar->offset.z - bar->radius >= std::min(C2.z, C3.z) &&
                bar->offset.z + bar->radius <= std::max(C2.z, C3.z))
                ++count;
    }
    if (count == 0)
        return;
    // Half the interrupted bars, rounded up, go on each side of the opening, with at least two per
    // side. Five interrupted bars give three per side, and one gives two.
    size_t n = (count + 1) / 2;
    if (n == 1)
        n = 2;
    const float sp = effectivePlateSetting()->stiffenerSpacing;
    for (size_t i = 0; i < n; ++i) {
        if (!alongZ) {
            addStiffenerThroughPoint(C2, C3, true);
            addStiffenerThroughPoint(C1, C4, true);
            // Each round moves both lines one spacing further from the opening.
            C2.x -= sp, C3.x -= sp, C1.x += sp, C4.x += sp;
        } else {
            addStiffenerThroughPoint(C1, C2, false);
            addStiffenerThroughPoint(C3, C4, false);
            C1.z -= sp, C2.z -= sp, C3.z += sp, C4.z += sp;
        }
    }
    regenerateRequested = 1;
}

void subPlate::addOpeningBars(float minX, float maxX, float minZ, float maxZ)
{
    addOpeningStiffeners(minX, maxX, minZ, maxZ);
    clashPending = 1;
}

namespace {

// Treats a cable-box bar end at an edge crossing; true when the untreated crossing point must
// follow (or precede) the treated one in the bar line.
bool applyAnchoredEnd(const subPlate& panel, RebarData& bar, Vector3& point, int32_t type, float shift, float length,
                      float sign, const Vector3& axis)
{
    // With 0x100 the point just moves outwards by the shift, and the crossing point is not needed
    // in the line.
    if (type & 0x100) {
        point += axis * (shift * sign);
        return false;
    }
    // With 0x200 the point stays on the crossing. The caller then adds the crossing a second time,
    // and its removal of equal neighbours merges the two.
    if (type & 0x200)
        return true;
    // The sign is -1 at the start and 1 at the end, so a positive shift leads out of the panel at
    // both ends.
    float x = shift * sign;
    int32_t t = type;
    // A shift of practically zero means that the end has no treatment of its own, so length, type
    // and shift are taken from the edge query instead.
    if (std::fabs(x) <= 1.1920929e-7f) {
        const BarEndTreatment q = panel.queryEdgeEndTreatment(point, axis * sign);
        length = q.length;
        t = q.type;
        x = sign * q.shift;
    }
    point += axis * x;
    if (sign < 0)
        bar.setStartTreatment(256, length, Vector3(0, 1, 0));
    else
        bar.setEndTreatment(256, length, Vector3(0, 1, 0));
    // The type tested is the one from the query if there was one, so a queried 0x100 end also
    // leaves out the crossing point.
    return !(t & 0x100);
}

}  // namespace

void subPlate::addCableBoxBar(const Vector3& P, const Vector3& Q, bool alongZ)
{
    const auto s = effectivePlateSetting();
    const float D = s->stiffenerDiameter;
    const float anchorage = s->cableEnhanceBarLengthType != 0 ? s->clearanceA : D * s->clearanceR;
    // The extension is measured from P and Q, so half the bar diameter and the box clearance are
    // taken off the anchorage. An anchorage of 0.42 with D 0.012 and a clearance of 0.02 leaves
    // 0.394.
    const float e = anchorage - (D / 2 + s->cableBoxBarClearance);
    const Vector3 axis = axisOf(alongZ);
    const MultiLine& outline = activeOutline();
    if (outline.lines.empty())
        return;
    buildCableBoxBar(e, outlineCrossings(outline.lines.front(), P - axis * 10.0f, P + axis * 10.0f), P, Q, alongZ,
                     false);
    regenerateRequested = 1;
}

// Follows buildStiffenerBar in ordering and group choice, but the caller gives the extension and
// edge ends go through applyAnchoredEnd, which also sets the treatment on the bar. At least two
// crossings are needed.
void subPlate::buildCableBoxBar(float extension, std::vector<OutlineCrossing> crossings, Vector3 P, Vector3 Q,
                                bool alongZ, bool noExtension)
{
    if (crossings.size() < 2)
        return;
    sortCrossings(crossings, alongZ);
    orderAlong(P, Q, alongZ);
    RebarBatch*& field = alongZ ? czBars : cxBars;
    ensureBarGroup(field);
    if (!field)
        return;
    const auto s = effectivePlateSetting();
    const float D = s->stiffenerDiameter;
    const Vector3 axis = axisOf(alongZ);
    auto bar = field->addRebar(RebarKind::Plain);
    std::vector<Vector3> head, tail;
    bool startDone = false, endDone = false;
    if (!noExtension) {
        // An end that lands inside the outer loop is a plain point without treatment; the other
        // end may still run to the edge.
        const Vector3 p = P - axis * extension, q = Q + axis * extension;
        if (insideOuter(*this, p)) {
            head = {p};
            startDone = true;
        }
        if (insideOuter(*this, q)) {
            tail = {q};
            endDone = true;
        }
    }
    if (!startDone) {
        const EndProperty prop =
            bar->extraEndPoints[0] ? *bar->extraEndPoints[0] : propertyOf(crossings.front().vertex);
        Vector3 treated = crossings.front().point;
        const bool both = applyAnchoredEnd(*this, *bar, treated, prop.type, prop.extension, prop.hookLength, -1, axis);
        // The treated point is the outermost one, so it comes first in the head and last in the
        // tail. This keeps the joined points in order from start to end.
        head = {treated};
        if (both)
            head.push_back(crossings.front().point);
    }
    if (!endDone) {
        const EndProperty prop = bar->extraEndPoints[1] ? *bar->extraEndPoints[1] : propertyOf(crossings.back().vertex);
        Vector3 treated = crossings.back().point;
        const bool both = applyAnchoredEnd(*this, *bar, treated, prop.type, prop.extension, prop.hookLength, 1, axis);
        if (both)
            tail.push_back(crossings.back().point);
        tail.push_back(treated);
    }
    std::vector<Vector3> points = head;
    points.insert(points.end(), tail.begin(), tail.end());
    points.erase(std::unique(points.begin(), points.end(),
                             [](const Vector3& a, const Vector3& b) { return a.positionEquals(b, 1e-6f); }),
                 points.end());
    finishBar(*bar, points, D / 2, s->bendRadiusFactor, crossings.front().point, crossings.back().point);
}

// Takes world points and undoes the panel's position and rotation. The bar runs exactly from P to
// Q, with no clipping to the outline and no end treatment, and the same points serve as its axis.
void subPlate::addFreeStiffener(const Vector3& worldP, const Vector3& worldQ, float diameter)
{
    Vector3 position, scale;
    VORN::Quaternion orientation;
    worldTransform(position, orientation, scale);
    const VORN::Quaternion back = orientation.Inverse();
    Vector3 P = back * (worldP - position), Q = back * (worldQ - position);
    P.y = 0, Q.y = 0;
    ensureBarGroup(edgeStiffenerBars);
    if (!edgeStiffenerBars)
        return;
    auto bar = edgeStiffenerBars->addRebar(RebarKind::Plain);
    finishBar(*bar, {P, Q}, diameter / 2, effectivePlateSetting()->bendRadiusFactor, P, Q);
    edgeStiffenerBars->markRenderDataDirty();
    steps.barHeightsDirty = 1;
}

// Renews the stored axis ends of the bars after an outline change and leaves their shapes alone. A
// bar whose line now has fewer than two crossings keeps its former axis.
void subPlate::refitOpeningBarLines(bool alongZ)
{
    RebarBatch* group = alongZ ? czBars : cxBars;
    const MultiLine& outline = activeOutline();
    if (!group || outline.lines.empty())
        return;
    for (const auto& bar : group->copyRebarList(true)) {
        if (bar->shape.lines.empty() || bar->shape.lines.front().vertices.empty() ||
            bar->shape.lines.back().vertices.empty())
            continue;
        Vector3 a = bar->shape.lines.front().vertices.front().position();
        Vector3 b = bar->shape.lines.back().vertices.back().position();
        a.y = 0, b.y = 0;
        auto c = outlineCrossingsSorted(outline.lines.front(), a, b, alongZ);
        if (c.size() < 2)
            continue;
        // The sort is needed because two crossings come back unsorted, and the axis must start at
        // the lower coordinate.
        sortCrossings(c, alongZ);
        bar->axisStart = c.front().point;
        bar->axisEnd = c.back().point;
        bar->axisSet = true;
    }
}

// ---- stiffener beside a picked edge ----------------------------------------------------------------
namespace {

// The axis is 0 for x and 2 for z, so 2 - axis gives the other plan axis.
float& edgeAlong(Vector3& v, int axis) { return axis == 0 ? v.x : v.z; }
float edgeAlong(const Vector3& v, int axis) { return axis == 0 ? v.x : v.z; }

// Accepts the limits in either order, because the inward direction may be negative; the limits
// themselves do not count as between.
bool edgeStrictlyBetween(float value, float a, float b)
{
    return (value > a && value < b) || (value > b && value < a);
}

void refuseEdgeStiffener() { consolePrint("所选边不适合添加加强筋，请重新选择......", kConsoleHint, kConsoleBlack); }

}  // namespace

// Takes the middle of the picked edge and probes one spacing to either side of it. The positive
// side is tried first and wins if both lie inside; if neither does, no inward side exists and the
// result is false.
bool StiffenerSideFinder::findInwardSide(const MultiLine& outline)
{
    middle = p1;
    const int other = 2 - axis;
    edgeAlong(middle, other) = (edgeAlong(p1, other) + edgeAlong(p2, other)) / 2;
    for (const float sign : {1.0f, -1.0f}) {
        Vector3 probe = middle;
        edgeAlong(probe, axis) += sign * spacing;
        if (pointInMultiLine2D(probe, outline) == 1) {
            inward = Vector3::ZERO;
            edgeAlong(inward, axis) = sign;
            return true;
        }
    }
    return false;
}

void StiffenerPositionCollector::collect(const RebarBatch* group, int kind, bool lineAlongZ)
{
    if (!group || group->isRemoved())
        return;
    for (const auto& bar : group->copyRebarList(true)) {
        Vector3 position = bar->offset;
        // Ordinary bars (kind 0) are located by their offset. Stiffeners (kind 1) carry their
        // position in the shape points, so the first vertex is added to the offset and bars
        // running the other way are skipped.
        if (kind == 1) {
            if (bar->shape.lines.empty() || bar->shape.lines.front().vertices.size() < 2)
                continue;
            const auto& vertices = bar->shape.lines.front().vertices;
            const Vector3 a = vertices[0].position(), b = vertices[1].position();
            const float dx = std::fabs(b.x - a.x), dz = std::fabs(b.z - a.z);
            if (lineAlongZ ? dx > dz : dz > dx)
                continue;
            position = a + bar->offset;
        }
        const float w = edgeAlong(position, axis);
        // Positions are keys, so a stiffener found at exactly the place of an ordinary bar
        // replaces it, as the stiffeners are collected second.
        if (edgeStrictlyBetween(w, from, to))
            occupied[w] = kind;
    }
}

// Finds the first free line on the panel side of a picked edge and puts a stiffener there. The
// edge is brought into the panel frame and checked, the bars up to four spacings inwards are
// collected, and a candidate is moved inwards until nothing blocks it. Each refusal returns before
// the undo record is made, so a rejected pick changes no bars.
void subPlate::addStiffenerAlongEdge(const Vector3& worldP1, const Vector3& worldP2, uint32_t pickedType,
                                     int extension, float diameter)
{
    Vector3 position, scale;
    VORN::Quaternion orientation;
    worldTransform(position, orientation, scale);
    const VORN::Quaternion back = orientation.Inverse();
    Vector3 p1 = back * (worldP1 - position), p2 = back * (worldP2 - position);
    if (scale.x != 0 && scale.y != 0 && scale.z != 0)
        p1 = p1 / scale, p2 = p2 / scale;
    p1.y = p2.y = 0;

    const MultiLine& outline = activeOutline();
    bool holeSide = false;
    for (size_t i = 1; i < outline.lines.size() && !holeSide; ++i) {
        const SingleLine& loop = outline.lines[i];
        const bool arcs = loop.isCircle || std::any_of(loop.vertices.begin(), loop.vertices.end(),
                                                       [](const SingleLine::Vertex& v) { return v.arcValue != 0; });
        if ((loop.kind != 1 && loop.kind != 2) || !arcs || loop.vertices.empty())
            continue;
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (const auto& v : loop.vertices)
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x), minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
        const float side = maxX - minX;
        const Vector3 centre((minX + maxX) / 2, 0, (minZ + maxZ) / 2);
        const Vector3 mid = (p1 + p2) / 2;
        // For a hole with arcs, the picked line may be a side of the square around it: as long as
        // the hole is wide, with its middle half that width from the centre. A circle of diameter
        // 0.4 around (1, 1) accepts the line from (0.8, 1.2) to (1.2, 1.2), whose middle is 0.2
        // away.
        holeSide = std::fabs(p1.distance(p2) - side) <= 0.001f && std::fabs(centre.distance(mid) - side / 2) <= 0.001f;
    }
    if (pickedType != kTypeFlag && !holeSide) {
        consolePrint("只允许选中板边线或洞线，请重新选择......", kConsoleHint, kConsoleBlack);
        return;
    }
    const bool sameX = std::fabs(p1.x - p2.x) <= 0.001f, sameZ = std::fabs(p1.z - p2.z) <= 0.001f;
    // The edge must run along X or Z within 0.001; a slanted one is refused.
    if (!sameX && !sameZ) {
        refuseEdgeStiffener();
        return;
    }
    // The coordinate the ends agree in is the one the stiffener is offset along.
    const int axis = sameZ && !sameX ? 2 : 0;
    const bool lineAlongZ = axis == 0;
    const auto s = effectivePlateSetting();
    const float spacing = s->stiffenerSpacing, D = s->stiffenerDiameter;
    const std::array<float, 2> bars = lineAlongZ ? zBarDiameters() : xBarDiameters();
    // The larger of the two diameters gives a clearance that holds for either.
    const float d = std::max(bars[0], bars[1]);

    StiffenerSideFinder side{p1, p2, axis, spacing};
    if (!side.findInwardSide(outline)) {
        refuseEdgeStiffener();
        return;
    }
    const Vector3 M = side.middle, n = side.inward;
    const Vector3 E = M + n * (4 * spacing);
    StiffenerPositionCollector collector{axis, edgeAlong(M, axis), edgeAlong(E, axis)};
    collector.collect(lineAlongZ ? rzBars : rxBars, 0, lineAlongZ);
    collector.collect(lineAlongZ ? czBars : cxBars, 1, lineAlongZ);

    // This is the centre distance at which the stiffener and an ordinary bar touch: 0.011 for
    // diameters 0.012 and 0.010.
    const float clearance = D / 2 + d / 2;
    // A bar blocks within its clearance; a spacing below the clearance would land the candidate
    // beside the same bar again, so it moves at least past the clearance.
    const float barStep = std::max(spacing, clearance + 0.002f);
    Vector3 C = M + n * spacing;
    float last = edgeAlong(M, axis);
    bool moved = true;
    while (moved) {
        moved = false;
        if (!edgeStrictlyBetween(edgeAlong(C, axis), edgeAlong(M, axis), edgeAlong(E, axis)))
            break;
        for (const auto& [w, kind] : collector.occupied) {
            const float c = edgeAlong(C, axis);
            // An ordinary bar blocks when it would overlap or touch the candidate. A stiffener
            // blocks when it lies on the candidate or between it and the last blocking position,
            // so the new bar goes beyond existing stiffeners and not between them and the edge.
            const bool blocks = kind == 0 ? std::fabs(w - c) < clearance || std::fabs(std::fabs(w - c) - clearance) <= 0.001f
                                          : edgeStrictlyBetween(w, last, c) || std::fabs(w - c) <= 0.001f;
            if (!blocks)
                continue;
            // The candidate restarts from the blocking bar, and the scan begins again because the
            // new place may be blocked by a bar already passed. With the edge at 0, a spacing of
            // 0.05 and a stiffener at 0.03, the candidate goes from 0.05 to 0.08.
            last = w;
            C = M;
            edgeAlong(C, axis) = w;
            C = C + n * (kind == 0 ? barStep : spacing);
            moved = true;
            break;
        }
    }
    // The loop also ends when the candidate has left the search range, which means that there was
    // no free place.
    if (!edgeStrictlyBetween(edgeAlong(C, axis), edgeAlong(M, axis), edgeAlong(E, axis))) {
        refuseEdgeStiffener();
        return;
    }

    ensureBarGroup(lineAlongZ ? czBars : cxBars);
    UndoBase* group = nullptr;
    PanelUndoScope scope;
    scope.openingBars = 1;
    scope.finishPass = 1;
    // The state is recorded before the bar is added, so that undoing returns to the panel without
    // it.
    recordStateUndo(group, scope);

    Vector3 q1 = p1 + (C - M), q2 = p2 + (C - M);
    // The ends are drawn in by half a diameter plus the cover. With D 0.012 and a cover of 0.015,
    // k is 0.021, and an edge from 0 to 1.2 gives points at 0.021 and 1.179.
    const float k = D / 2 + s->coverThickness;
    const int run = lineAlongZ ? 2 : 0;
    if (edgeAlong(q1, run) > edgeAlong(q2, run))
        edgeAlong(q1, run) -= k, edgeAlong(q2, run) += k;
    else
        edgeAlong(q1, run) += k, edgeAlong(q2, run) -= k;
    q1.y = q2.y = 0;
    // The extension argument arrives as noExtension: a negative value leaves the choice to the
    // stiffener direction setting, and 0 allows the bar to stop beyond the points.
    addStiffenerThroughPoint(q1, q2, lineAlongZ, extension, diameter);
    steps.dimensionsDirty = 1;
    steps.userEdited = 1;
    steps.barHeightsDirty = 1;
    steps.barEndRelayoutPending = 1;
    needsRefresh = 1;
    regenerateRequested = 1;
}

}  // namespace zel
