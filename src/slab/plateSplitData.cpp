/*
 * Places a recognised slab region in a local frame whose origin is the low X and Z corner of its
 * outline, and derives what a split into panels needs from it. The constructor picks a main
 * direction from the outline edges, while orientByDirectionSegments takes it from drawn direction
 * segments. toLocal and toWorld are inverses of each other; the local outline, marks and preset
 * pieces are only valid for the toLocal they were built with, so a change of frame turns or
 * rebuilds them. The region is held by a weak link and locked for each use.
 */
#include "slab/plateSplitData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/MultiLine.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {

// A size in 5 mm steps, bounded by PanelGroup::kMaxSize so that (min x 10000 + max) x 5 stays
// within 32 bits: at most 40000 x 50005 = 2000200000.
int64_t sizeKeySteps(float size)
{
    constexpr double limit = double(PanelGroup::kMaxSize) * 200.0;
    const double steps = double(size) * 200.0;
    // NaN has to be caught first: std::clamp passes it through and llround has no defined result
    // for it.
    if (std::isnan(steps))
        return 0;
    return std::llround(std::clamp(steps, -limit, limit));
}

}  // namespace

int32_t PanelGroup::makeSizeKey(float width, float length)
{
    const int64_t a = sizeKeySteps(width), b = sizeKeySteps(length);
    return int32_t((std::min(a, b) * 10000 + std::max(a, b)) * 5);
}

// source is copied as a link, so both objects refer to the same region and neither keeps it alive.
plateSplitData& plateSplitData::operator=(const plateSplitData& o)
{
    if (this == &o)
        return *this;
    extentX = o.extentX;
    extentZ = o.extentZ;
    source = o.source;
    toLocal = o.toLocal;
    toWorld = o.toWorld;
    localOutline = o.localOutline;
    directionMarks = o.directionMarks;
    presetPieceOutlines = o.presetPieceOutlines;
    origin = o.origin;
    panelGroups = o.panelGroups;
    stepPositions = o.stepPositions;
    return *this;
}

namespace {

// The rotation whose axes are (x, up, x x up).
Quaternion frameAlong(Vector3 x)
{
    x.y = 0;
    x.normalise();
    const Vector3 z = x.crossProduct(Vector3::UNIT_Y);
    return Quaternion(x, Vector3::UNIT_Y, z);
}

}  // namespace

// The angle comes with an axis that may point up or down; flipping the sign for a downward axis
// expresses it as a turn about +Y, so 90 degrees about -Y becomes -90.
float signedAngleDegrees(const Quaternion& q)
{
    VORN::Degree angle;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    float a = angle.valueDegrees();
    if (axis.y < 0)
        a = -a;
    return a;
}

// With no region or an empty outline only source is set here. Otherwise the frame is chosen first,
// since updateLocalOutline maps the points through origin and toLocal.
plateSplitData::plateSplitData(const std::shared_ptr<SearchResult>& result) : source(result)
{
    if (!result)
        return;
    const auto& points = result->outline();
    if (points.empty())
        return;
    float minX = FLT_MAX, minZ = FLT_MAX;
    for (const Vector3& p : points) {
        minX = std::min(minX, p.x);
        minZ = std::min(minZ, p.z);
    }
    origin = Vector3(minX, 0, minZ);

    // Edge directions and the pairs of long edges that are parallel or perpendicular.
    struct Edge {
        float length, ux, uz;
        int related = 0;
    };
    std::vector<Edge> edges;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        // Edge i runs from the previous point to point i, so the closing edge is edge 0.
        const Vector3& a = points[(i + n - 1) % n];
        const Vector3& b = points[i];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        // Repeated points give a zero-length edge with direction (0, 0) instead of a division by
        // zero.
        edges.push_back({length, length > 0 ? dx / length : 0.0f, length > 0 ? dz / length : 0.0f});
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            if (edges[i].length < 0.5999f || edges[j].length < 0.5999f)
                continue;
            // The absolute dot product is the cosine of the angle between the edges, whichever way
            // they run: above 0.99127 they are within about 7.6 degrees of parallel, below 0.0087
            // within half a degree of perpendicular.
            const float d = std::fabs(edges[i].ux * edges[j].ux + edges[i].uz * edges[j].uz);
            if (d > 0.99127346f || d < 0.00872653f) {
                ++edges[i].related;
                ++edges[j].related;
            }
        }
    // These point into edges, which must not grow from here on.
    const Edge* related = nullptr;
    const Edge* aligned = nullptr;
    const Edge* oblique = nullptr;
    for (const Edge& e : edges) {
        // A later edge takes over only when it is longer and has at least as many partners, so the
        // first wins a tie. In a 6 x 3 rectangle each edge has three partners and the first 6 m
        // edge is chosen.
        if (e.related != 0 &&
            (!related || (e.related >= related->related && e.length > related->length)))
            related = &e;
        const bool axis = std::fabs(e.ux) <= 0.0001f || std::fabs(e.uz) <= 0.0001f;
        const Edge*& slot = axis ? aligned : oblique;
        if (!slot || e.length > slot->length)
            slot = &e;
    }
    const Edge* chosen = related;
    if (!chosen) {
        const float obliqueLength = oblique ? oblique->length : 0.0f;
        // Without related edges an axis-aligned edge is preferred even when shorter: beside an
        // oblique edge of 0.5 m, one of 0.25 m wins (above 0.2) and one of 0.15 m loses.
        chosen = aligned && aligned->length > 0 && aligned->length > 0.4f * obliqueLength ? aligned : oblique;
    }
    if (chosen && chosen->length > 0) {
        toWorld = frameAlong(Vector3(chosen->ux, 0, chosen->uz));
        toLocal = toWorld.Inverse();
    }
    updateLocalOutline();
    normaliseHalfTurn();
}

// If the region is gone the outline ends up empty but the extents keep their last values.
void plateSplitData::updateLocalOutline()
{
    localOutline.clear();
    const auto result = source.lock();
    if (!result)
        return;
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    for (const Vector3& p : result->outline()) {
        const Vector3 q = localPoint(p);
        localOutline.push_back(q);
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minZ = std::min(minZ, q.z);
        maxZ = std::max(maxZ, q.z);
    }
    extentX = localOutline.empty() ? 0.0f : maxX - minX;
    extentZ = localOutline.empty() ? 0.0f : maxZ - minZ;
}

// A frame and its half turn have the same axis lines, so one of the two is picked, whichever way
// the chosen edge was drawn: an angle of -90 becomes 90. The extents are unaffected by a half
// turn.
void plateSplitData::normaliseHalfTurn()
{
    const float angle = signedAngleDegrees(toLocal);
    // Adding 3600 keeps the remainder non-negative for negative angles: -90 gives 270 and is
    // turned.
    if ((int(angle) + 3600) % 360 < 179)
        return;
    const Quaternion half(VORN::Radian(float(M_PI)), Vector3::UNIT_Y);
    toLocal = half * toLocal;
    toWorld = toLocal.Inverse();
    for (Vector3& p : localOutline)
        p = half * p;
    for (Vector3& p : directionMarks)
        p = half * p;
    for (auto& piece : presetPieceOutlines)
        for (Vector3& p : piece)
            p = half * p;
}

// Origin and rotation stay as they are; marks and pieces are refreshed separately by
// updateDerivedLines.
void plateSplitData::updatePointsFromReference()
{
    updateLocalOutline();
}

void plateSplitData::updateDerivedLines()
{
    updateMarksAndPieces();
}

void plateSplitData::updateMarksAndPieces()
{
    presetPieceOutlines.clear();
    directionMarks.clear();
    const auto result = source.lock();
    if (!result)
        return;
    for (const auto& link : result->pieceLinks) {
        const auto piece = link.lock();
        if (!piece || piece->hidden)
            continue;
        std::vector<Vector3> local;
        for (const Vector3& p : piece->outline())
            local.push_back(localPoint(p));
        presetPieceOutlines.push_back(std::move(local));
    }
    const auto& segments = result->directionSegments;
    // Segments are stored as pairs of end points; an odd point at the end is ignored.
    for (size_t k = 0; k + 1 < segments.size(); k += 2) {
        Vector3 d = segments[k + 1] - segments[k];
        d.y = 0;
        if (d.normalise() <= 0)
            continue;
        d = toLocal * d;
        // Only segments within about 8 degrees of local Z, in either sense, leave a mark at their
        // midpoint.
        if (std::fabs(d.z) <= 0.99f)
            continue;
        directionMarks.push_back(localPoint((segments[k] + segments[k + 1]) * 0.5f));
    }
}

// The longest segment becomes local Z, unlike the constructor, which lays its chosen edge along
// local X. Without a usable segment the present rotation is kept. The half turn comes last and
// carries the freshly built outline, marks and pieces with it.
void plateSplitData::orientByDirectionSegments()
{
    const auto result = source.lock();
    if (result && result->directionSegments.size() >= 2) {
        const auto& segments = result->directionSegments;
        size_t best = 0;
        float bestLength = -1.0f;
        for (size_t k = 0; k + 1 < segments.size(); k += 2) {
            const float length = (segments[k + 1] - segments[k]).squaredLength();
            if (length > bestLength) {
                bestLength = length;
                best = k;
            }
        }
        Vector3 d = segments[best + 1] - segments[best];
        d.y = 0;
        if (d.normalise() > 0) {
            toWorld = Quaternion(d.crossProduct(Vector3::NEGATIVE_UNIT_Y), Vector3::UNIT_Y, d);
            toLocal = toWorld.Inverse();
        }
    }
    updateLocalOutline();
    updateMarksAndPieces();
    normaliseHalfTurn();
}

// Finds the X positions where the region's depth jumps. Example with joint 0.3: depth 3 for X 0 to
// 4 and depth 6 for X 4 to 10 give two strips and a step at 4 - 0.15 = 3.85.
void plateSplitData::computeStepPositions(float joint)
{
    stepPositions.clear();
    struct Box {
        float x0, z0, x1, z1;
    };
    std::vector<Box> boxes;
    const size_t n = localOutline.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3& a = localOutline[i];
        const Vector3& b = localOutline[(i + 1) % n];
        // Only edges running nearly along X bound a strip in depth.
        if (std::fabs(a.z - b.z) <= 0.1f)
            boxes.push_back({std::min(a.x, b.x), std::min(a.z, b.z), std::max(a.x, b.x), std::max(a.z, b.z)});
    }
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box& p, const Box& q) { return p.x0 < q.x0; });
    // Overlaps of two edges along X: x range shared, zHigh / zLow the deeper and shallower edge.
    struct Overlap {
        float x0, zHigh, x1, zLow;
    };
    std::vector<Overlap> overlaps;
    for (size_t q = 0; q < boxes.size(); ++q)
        for (size_t r = q + 1; r < boxes.size(); ++r)
            if (boxes[r].x0 < boxes[q].x1 - 0.001f)
                overlaps.push_back({std::max(boxes[q].x0, boxes[r].x0), std::max(boxes[q].z0, boxes[r].z0),
                                    std::min(boxes[q].x1, boxes[r].x1), std::min(boxes[q].z1, boxes[r].z1)});
    // The merge below compares with the last kept strip only, so it relies on this order.
    std::stable_sort(overlaps.begin(), overlaps.end(),
                     [](const Overlap& p, const Overlap& q) { return p.x0 < q.x0; });
    std::vector<Overlap> kept;
    for (const Overlap& o : overlaps) {
        if (!kept.empty()) {
            Overlap& s = kept.back();
            const bool before = o.x0 < s.x1 - 0.001f;
            // Strips that merely touch are joined when both depth limits agree, so a point in the
            // middle of a straight edge makes no step.
            const bool sameAtEnd = std::fabs(o.x0 - s.x1) <= 0.001f && std::fabs(o.zHigh - s.zHigh) <= 0.001f &&
                                   std::fabs(o.zLow - s.zLow) <= 0.001f;
            if (before || sameAtEnd) {
                s.x0 = std::min(s.x0, o.x0);
                s.x1 = std::max(s.x1, o.x1);
                s.zHigh = std::max(s.zHigh, o.zHigh);
                s.zLow = std::min(s.zLow, o.zLow);
                continue;
            }
        }
        kept.push_back(o);
    }
    for (size_t i = 1; i < kept.size(); ++i) {
        const Overlap& p = kept[i - 1];
        const Overlap& c = kept[i];
        // Both strips need room for about 0.6 m beside the joint, and at least one depth limit
        // must jump by about 0.6 m.
        if (p.x1 - p.x0 < joint + 0.599f || c.x1 - c.x0 < joint + 0.599f)
            continue;
        if (std::fabs(p.zHigh - c.zHigh) < 0.599f && std::fabs(p.zLow - c.zLow) < 0.599f)
            continue;
        const float depthP = p.zHigh - p.zLow, depthC = c.zHigh - c.zLow;
        // The joint is centred half its width inside the shallower strip, so the deeper strip
        // keeps its full width.
        stepPositions.push_back(depthC > depthP ? c.x0 - joint / 2 : c.x0 + joint / 2);
    }
}

// Turns back when a further +90 would reach a half turn: from 0 it goes to 90, from 90 back to 0.
// The applied turn is returned so that callers can turn local data of their own. stepPositions is
// not touched; its X values belong to the frame before the turn.
Quaternion plateSplitData::rotateQuarterTurn()
{
    const float a = signedAngleDegrees(toLocal) + 3690.0f;
    const Vector3 axis = int(a) % 360 > 178 ? Vector3::NEGATIVE_UNIT_Y : Vector3::UNIT_Y;
    const Quaternion quarter(VORN::Radian(float(M_PI / 2)), axis);
    toLocal = quarter * toLocal;
    toWorld = toLocal.Inverse();
    for (Vector3& p : localOutline)
        p = quarter * p;
    for (Vector3& p : directionMarks)
        p = quarter * p;
    for (auto& piece : presetPieceOutlines)
        for (Vector3& p : piece)
            p = quarter * p;
    std::swap(extentX, extentZ);
    return quarter;
}

Vector3 plateSplitData::localPoint(const Vector3& p) const
{
    // The origin is subtracted before rotating, so later turns of local points about zero agree
    // with turning toLocal.
    Vector3 q = toLocal * (Vector3(p.x, 0, p.z) - origin);
    q.y = 0;
    return q;
}

// Negative counts add nothing: 3, -1 and 2 give 5.
int32_t plateSplitData::plannedPanelCount() const
{
    int32_t sum = 0;
    for (const PanelGroup& g : panelGroups)
        sum += std::max(0, g.count);
    return sum;
}

}  // namespace zel
