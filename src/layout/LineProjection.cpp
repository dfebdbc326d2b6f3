/*
 * Turns 3D member geometry into flat drawing lines by mapping points with the view matrix,
 * discarding what the view must not show, and dropping z. The paths that yield segment lists
 * gather loose point pairs and finish in the same collinear merge, so pieces split by triangles,
 * polygon sides or hidden-edge cuts can rejoin. Index-pair input is first rebuilt as polylines and
 * then takes the polyline path. Bar shapes go another way: they stay polylines, are copied before
 * mapping, and skip the merge. No state is kept between calls.
 */
#include "layout/LineProjection.h"

#include <algorithm>
#include <mutex>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "geometry/TriangleCuts.h"
#include "layout/HiddenLineMesh.h"
#include "layout/MeshEdgeHiding.h"
#include "model/BaseObject.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "recognition/SegmentProcessor.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

SharedSegment2DList mergeSegments2D(const std::vector<Vector2>& pairs)
{
    SegmentProcessor processor;
    // Points are consumed two at a time, so an unpaired last point is ignored: five points give
    // two segments.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        processor.addSegment(pairs[i].x, pairs[i].y, pairs[i + 1].x, pairs[i + 1].y, 0);
    processor.mergeCollinearSegments(0.0014, 0.0004);
    auto out = std::make_shared<Segment2DList>();
    out->reserve(processor.mergedLines.size() * 2);
    for (const SegmentProcessor::Segment* s : processor.mergedLines) {
        out->push_back(Vector2(float(s->x0), float(s->y0)));
        out->push_back(Vector2(float(s->x1), float(s->y1)));
    }
    return out;
}

namespace {

// Adds the x/y ends of a view-space segment, cut back to z <= 0 with clip.
void addClipped(std::vector<Vector2>& pairs, Vector3 a, Vector3 b, bool clip)
{
    if (clip) {
        // A point exactly on the plane counts as behind it, so segments lying in the plane survive
        // clipping.
        const bool aFront = a.z > 0, bFront = b.z > 0;
        if (aFront && bFront)
            return;
        if (aFront != bFront) {
            // Exactly one end has z > 0 here, so the divisor cannot be zero. With a.z = 1 and b.z
            // = -3, s is 0.25 and the crossing lies at z = 0. If the rear end is itself at z = 0,
            // both ends coincide and the zero-length pair is left for the merge to refuse.
            const float s = a.z / (a.z - b.z);
            const Vector3 crossing = a + (b - a) * s;
            (aFront ? a : b) = crossing;
        }
    }
    pairs.push_back(a.xy());
    pairs.push_back(b.xy());
}

}  // namespace

SharedSegment2DList projectMultiLine(const HiddenLineMesh&, const MultiLine& lines, const VORN::Matrix4& viewMatrix,
                                     bool clip)
{
    std::vector<Vector2> pairs;
    for (const SingleLine& line : lines.lines) {
        const size_t n = line.vertices.size();
        // Also protects the closing edge below, which would index mapped[n - 1] on an empty line.
        if (n < 2)
            continue;
        std::vector<Vector3> mapped(n);
        for (size_t i = 0; i < n; ++i)
            mapped[i] = viewMatrix * line.vertices[i].position();
        for (size_t i = 0; i + 1 < n; ++i)
            addClipped(pairs, mapped[i], mapped[i + 1], clip);
        if (line.closed)
            addClipped(pairs, mapped[n - 1], mapped[0], clip);
    }
    return mergeSegments2D(pairs);
}

SharedSegment2DList projectMultiLineInBox(const HiddenLineMesh& hiddenLineMesh, const Vector3Array& points,
                                          const IndexArray& segmentIndices, const VORN::Matrix4& viewMatrix, bool clip,
                                          const std::optional<Vector3>& boxCorner1,
                                          const std::optional<Vector3>& boxCorner2)
{
    if (boxCorner1.has_value() != boxCorner2.has_value())
        return std::make_shared<Segment2DList>();
    // Filled only when corners are given; the loop tests boxCorner1 before calling inside, so
    // unset bounds are not read.
    Vector3 lo, hi;
    if (boxCorner1) {
        // The corners may come in any order. (2, 0, 0) and (0, 1, 3) give x from -0.01 to 2.01
        // after growing; a box flat in one direction still gets 0.02 of thickness, without which
        // the strict comparison would reject everything.
        lo = *boxCorner1;
        lo.makeFloor(*boxCorner2);
        hi = *boxCorner1;
        hi.makeCeil(*boxCorner2);
        lo -= Vector3(0.01f, 0.01f, 0.01f);
        hi += Vector3(0.01f, 0.01f, 0.01f);
    }
    const auto inside = [&](const Vector3& p) {
        return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z;
    };
    MultiLine temporary;
    const size_t n = points.size();
    for (size_t k = 0; k + 1 < segmentIndices.size(); k += 2) {
        const int32_t i = segmentIndices[k], j = segmentIndices[k + 1];
        // A bad index drops its own pair only; the remaining pairs are still projected.
        if (i < 0 || j < 0 || size_t(i) >= n || size_t(j) >= n)
            continue;
        const Vector3& a = points[size_t(i)];
        const Vector3& b = points[size_t(j)];
        // Segments are kept or dropped whole, not trimmed at the box, so one that passes through
        // with an end outside disappears.
        if (boxCorner1 && !(inside(a) && inside(b)))
            continue;
        SingleLine line;
        line.addPoint(a);
        line.addPoint(b);
        temporary.lines.push_back(std::move(line));
    }
    return projectMultiLine(hiddenLineMesh, temporary, viewMatrix, clip);
}

namespace {

VORN::Matrix4 placementOf(const BaseObject* owner)
{
    VORN::Matrix4 placement = VORN::Matrix4::IDENTITY;
    if (!owner)
        return placement;
    // These start as an identity placement, which remains for any value worldTransform leaves
    // unwritten.
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    owner->worldTransform(position, orientation, scale);
    // The argument order differs from worldTransform: scale comes before orientation here.
    placement.makeTransform(position, scale, orientation);
    return placement;
}

std::shared_ptr<MultiLine> mappedShape(const MultiLine& shape, const Vector3& offset, const VORN::Matrix4& matrix)
{
    auto out = std::make_shared<MultiLine>(shape);
    for (SingleLine& line : out->lines)
        for (auto& vertex : line.vertices) {
            // The offset is added before the matrix, so it is turned and scaled along with the
            // bar.
            Vector3 p = matrix * (vertex.position() + offset);
            // Depth is lost here, so the result can no longer be clipped against the view plane.
            p.z = 0;
            vertex.setPosition(p);
        }
    return out;
}

}  // namespace

std::shared_ptr<MultiLine> transformMultiLine(RebarData& bar, const VORN::Matrix4& viewMatrix)
{
    return mappedShape(bar.shape, bar.offset, viewMatrix * placementOf(bar.owner));
}

std::shared_ptr<MultiLine> transformTrussBarLine(walkingReinforcement& trussBar, const VORN::Matrix4& viewMatrix,
                                                 int index)
{
    // Must precede the bar lookup below, which would otherwise read outdated components. The lock
    // is then held until the shape has been copied.
    trussBar.updateGeometry();
    std::lock_guard lock(trussBar.mutex);
    // The range test comes first so that a negative index never reaches the array.
    if (index < 0 || index > 4 || !trussBar.bars[0] || !trussBar.bars[size_t(index)])
        return std::make_shared<MultiLine>();
    RebarData& bar = *trussBar.bars[size_t(index)];
    // The placement comes from the truss bar's owner, not from the component bar's own owner
    // field.
    return mappedShape(bar.shape, bar.offset, viewMatrix * placementOf(trussBar.owner));
}

SharedSegment2DList projectMeshOutline(const Vector3Array& points, const VORN::FastArray<PolygonData>& polygons,
                                       const VORN::Matrix4& viewMatrix, bool skipFarSide)
{
    // Only the first polygon's triangles are examined; callers must handle null separately from an
    // empty list.
    if (polygons.empty() || polygons[0].triangles.empty())
        return nullptr;
    ViewPoints viewPoints;
    ViewPolygons viewPolygons;
    std::vector<MeshEdge> edges;
    // The hidden-edge pass appends cut points to viewPoints, so edge indices can exceed the size
    // of points and must be looked up in viewPoints.
    buildVisibleMeshEdges(points, polygons, viewMatrix, viewPoints, viewPolygons, edges);
    std::vector<Vector2> pairs;
    pairs.reserve(edges.size() * 2);
    for (const MeshEdge& e : edges) {
        const Vector3& a = viewPoints[size_t(e.first)];
        const Vector3& b = viewPoints[size_t(e.second)];
        // Nothing is trimmed here: an edge from z = -1 to z = 0.2 stays at full length, and one
        // touching z = 0 stays too.
        if (skipFarSide && a.z < 0 && b.z < 0)
            continue;
        pairs.push_back(a.xy());
        pairs.push_back(b.xy());
    }
    return mergeSegments2D(pairs);
}

SharedSegment2DList cutMeshWithPlane(const Vector3Array& points, const IndexArray& triangleIndices,
                                     const VORN::Matrix4& viewMatrix, const std::optional<Vector3>& rectA1,
                                     const std::optional<Vector3>& rectA2, const std::optional<Vector3>& rectB1,
                                     const std::optional<Vector3>& rectB2)
{
    std::vector<Vector3> mapped(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        mapped[i] = viewMatrix * points[i];
    const VORN::Plane plane(Vector3(0, 0, 1), 0.0f);
    std::vector<Vector3> cut;
    cut.reserve(100);
    const size_t n = mapped.size();
    for (size_t k = 0; k + 2 < triangleIndices.size(); k += 3) {
        const int32_t i[3] = {triangleIndices[k], triangleIndices[k + 1], triangleIndices[k + 2]};
        if (i[0] < 0 || i[1] < 0 || i[2] < 0 || size_t(i[0]) >= n || size_t(i[1]) >= n || size_t(i[2]) >= n)
            continue;
        // Cut points are read back below in pairs, so each cut must add both of its ends together.
        cutTriangleWithPlane(plane, mapped[size_t(i[0])], mapped[size_t(i[1])], mapped[size_t(i[2])], cut);
    }
    struct Rect {
        float x0, y0, x1, y1;
        bool holds(const Vector3& p) const { return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1; }
    };
    // Mapping can swap which corner is smaller, hence min and max: mapped x values 3 and 1 give
    // 0.99 to 3.01. Only these two corners are mapped, so under a rotated view the rectangle spans
    // them alone.
    const auto rectOf = [&](const Vector3& c1, const Vector3& c2) {
        const Vector3 a = viewMatrix * c1, b = viewMatrix * c2;
        return Rect{std::min(a.x, b.x) - 0.01f, std::min(a.y, b.y) - 0.01f, std::max(a.x, b.x) + 0.01f,
                    std::max(a.y, b.y) + 0.01f};
    };
    // A pair with one corner missing counts as absent; if neither pair is complete, the cut is not
    // limited at all.
    const bool haveA = rectA1 && rectA2, haveB = rectB1 && rectB2;
    std::optional<Rect> A, B;
    if (haveA)
        A = rectOf(*rectA1, *rectA2);
    if (haveB)
        B = rectOf(*rectB1, *rectB2);
    // From here A and B are either both set or both empty, which lets the loop test A alone before
    // using B.
    if (A && !B)
        B = A;
    if (B && !A)
        A = B;
    std::vector<Vector2> pairs;
    pairs.reserve(cut.size());
    for (size_t k = 0; k + 1 < cut.size(); k += 2) {
        const Vector3& a = cut[k];
        const Vector3& b = cut[k + 1];
        // Both ends must share one rectangle; a segment running from A into B is dropped.
        if (A && !((A->holds(a) && A->holds(b)) || (B->holds(a) && B->holds(b))))
            continue;
        pairs.push_back(a.xy());
        pairs.push_back(b.xy());
    }
    return mergeSegments2D(pairs);
}

}  // namespace zel
