// The slab panel in the location plan of its sheet, and the panel's bar groups in a plan view.
// Both run on the worker of a sheet or plan: they read the panel (its outline copied under the
// panel's lock, bar lists copied by the groups) and write only into the calling thread's blocks.
#include "drawing/slab/SlabBarGroupViews.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>
#include <numbers>

#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "layout/GeometryBounds.h"
#include "layout/HiddenLineMesh.h"
#include "layout/RebarViewProjection.h"
#include "layout/ViewMatrices.h"
#include "rebar/RebarBatch.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Builds the object's local-to-world matrix. The locals start as the identity transform for
// worldTransform to fill.
Matrix4 locationMarkPlacement(const BaseObject& object)
{
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    Quaternion orientation = Quaternion::IDENTITY;
    object.worldTransform(position, orientation, scale);
    Matrix4 placement;
    // makeTransform takes scale before orientation, while worldTransform gives orientation before
    // scale.
    placement.makeTransform(position, scale, orientation);
    return placement;
}

// 1 inside, 0 on the boundary, -1 outside the line's chord polygon in x/y; -1 for fewer than
// three vertices.
int locationPolygonSide(const SingleLine& line, const Vector2& p)
{
    VORN::FastArray<Vector3> polygon;
    for (const auto& v : line.vertices)
        polygon.push_back(Vector3(v.x, v.y, 0));
    return polygon.size() >= 3 ? pointInPolygon2D(p, polygon, 2) : -1;
}

// Points on an edge count as kept on both sides: the outline rejects a strictly outside point, a
// hole a strictly inside one. Without an outline the holes are not looked at and everything is
// kept.
bool locationClipKeeps(const BarGroupViewContext& context, const Vector2& p)
{
    if (!context.clipOutline)
        return true;
    if (locationPolygonSide(*context.clipOutline, p) < 0)
        return false;
    if (context.clipHoles)
        for (const SingleLine& hole : *context.clipHoles)
            if (locationPolygonSide(hole, p) > 0)
                return false;
    return true;
}

// Parameters (0..1) where the segment a-b crosses the edges of the line, appended.
void locationEdgeCrossings(const SingleLine& line, const Vector2& a, const Vector2& b, std::vector<float>& out)
{
    // Solves a + t*d = p + s*e by cross products. For a = (0,0), b = (4,0) and the edge
    // (1,-1)-(1,1) the denominator is 8, t = 2/8 = 0.25 and s = 4/8 = 0.5. The modulo below joins
    // the last vertex to the first, so the line is treated as closed.
    const size_t n = line.vertices.size();
    const Vector2 d = b - a;
    for (size_t i = 0; i < n; ++i) {
        const auto& u = line.vertices[i];
        const auto& w = line.vertices[(i + 1) % n];
        const Vector2 p(u.x, u.y), e(w.x - u.x, w.y - u.y);
        const float denominator = d.x * e.y - d.y * e.x;
        // A parallel edge has no single crossing, and the division below would blow up. For a
        // segment running along an edge, the cuts come from the neighbouring edges instead.
        if (std::fabs(denominator) < 1e-12f)
            continue;
        const Vector2 ap = p - a;
        const float t = (ap.x * e.y - ap.y * e.x) / denominator;
        const float s = (ap.x * d.y - ap.y * d.x) / denominator;
        // The segment's own ends are left out because the caller already has 0 and 1 in its list.
        // The edge's ends count, so a crossing through a vertex may be reported by both edges that
        // meet there.
        if (t > 0 && t < 1 && s >= 0 && s <= 1)
            out.push_back(t);
    }
}

// The segments cut at the clip's edges, the pieces whose middle the clip keeps; section items by
// their centre.
void applyLocationClip(const BarGroupViewContext& context, ProjectionResult& set)
{
    if (!context.clipOutline)
        return;
    auto& points = *set.segments;
    std::vector<TaggedPoint> kept;
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        const Vector2 a = points[i].point, b = points[i + 1].point;
        // With 0 and 1 preset, a segment that crosses nothing is still tested, as one whole piece.
        std::vector<float> cuts{0.0f, 1.0f};
        locationEdgeCrossings(*context.clipOutline, a, b, cuts);
        if (context.clipHoles)
            for (const SingleLine& hole : *context.clipHoles)
                locationEdgeCrossings(hole, a, b, cuts);
        // Crossings arrive in edge order, outline first and then holes, so they must be sorted
        // before neighbours can form pieces.
        std::sort(cuts.begin(), cuts.end());
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            // Drops the empty pieces that repeated crossings leave: cuts 0, 0.25, 0.25, 1 give two
            // pieces, not three.
            if (cuts[k + 1] - cuts[k] <= 1e-6f)
                continue;
            const Vector2 p = a + (b - a) * cuts[k], q = a + (b - a) * cuts[k + 1];
            // No clip edge is crossed between two neighbouring cuts, so the middle decides for the
            // whole piece. Testing an end instead would be ambiguous, since it may lie on the edge
            // itself.
            if (locationClipKeeps(context, (p + q) * 0.5f)) {
                // Both ends take the tag of the segment's first point, so every piece stays a pair
                // with one tag.
                kept.push_back({points[i].tag, p});
                kept.push_back({points[i].tag, q});
            }
        }
    }
    points.swap(kept);
    if (!set.sections)
        return;
    // Section items are kept or dropped whole, so a circle centred just inside the outline may
    // still reach over it.
    const auto drop = [&](const Vector3& c) { return !locationClipKeeps(context, Vector2(c.x, c.y)); };
    std::erase_if(set.sections->arcs, [&](const auto& a) { return drop(a.centre); });
    std::erase_if(set.sections->circles, [&](const auto& c) { return drop(c.centre); });
    std::erase_if(set.sections->ellipses, [&](const auto& e) { return drop(e.centre); });
    std::erase_if(set.sections->lines, [&](const auto& l) { return drop((l.start + l.end) * 0.5f); });
}

}  // namespace

// Projects one bar group, clips the result and writes it as a block of its own at the insertion
// point. A null group leaves no empty block behind, which lets drawBarGroupViews pass its groups
// on untested.
void drawBarGroupView(const BarGroupViewContext& context, RebarBatch* group, std::string_view layer)
{
    if (!group || !context.document)
        return;
    HiddenLineMesh hiddenLineMesh;
    // Hiding needs the points and the indices together; with one missing the group is projected
    // without hiding.
    const bool hiding = context.hidingPoints && context.hidingIndices;
    ProjectionResult set = projectMeshView(hiddenLineMesh, *group, context.view, hiding ? context.hidingPoints : nullptr,
                                           hiding ? context.hidingIndices : nullptr, MeshViewOptions{});
    // Must come before the merge, which writes the set into the document.
    applyLocationClip(context, set);
    const Vector3& at = context.insertion;
    context.document->beginBlock({}, DRW_Coord(at.x, at.y, at.z), layer, true);
    mergeOverlappingBitMasks(set, *context.document, layer, "BYLAYER");
    context.document->endBlock();
}

// Fills one context and reuses it for each group, so the groups share view, insertion, clip and
// hiding mesh and differ in layer alone.
void subPlate::drawBarGroupViews(DXF_IO& document, const Matrix4& view, const Vector3& insertion, bool withTrusses,
                                 bool withBars, const SingleLine* clipOutline,
                                 const SingleLineList* clipHoles, const Vector3Array* hidingPoints,
                                 const IndexArray* hidingIndices) const
{
    BarGroupViewContext context;
    if (hidingPoints && hidingIndices) {
        context.hidingPoints = hidingPoints;
        context.hidingIndices = hidingIndices;
    }
    context.document = &document;
    context.view = view;
    context.insertion = insertion;
    // The outline and the holes come together or not at all.
    if (clipOutline && clipHoles) {
        context.clipOutline = clipOutline;
        context.clipHoles = clipHoles;
    }
    if (withTrusses)
        drawBarGroupView(context, trusses, "PC-桁架筋");
    if (withBars) {
        for (RebarBatch* group : {statisticsGroup(1, 0), statisticsGroup(1, 1)})
            drawBarGroupView(context, group, "PC-X底筋");
        for (RebarBatch* group : {statisticsGroup(2, 0), statisticsGroup(2, 1)})
            drawBarGroupView(context, group, "PC-Y底筋");
        for (RebarBatch* group : {cxBars, czBars, trussAuxBars, regionBars, edgeStiffenerBars})
            drawBarGroupView(context, group, "PC-加强筋");
    }
    if (effectivePlateSetting()->createHandRings)
        drawBarGroupView(context, liftingBars, "PC-吊环");
    // Drawn whatever the switches and the setting say, unlike the groups above.
    drawBarGroupView(context, liftPointBars, "PC-吊环");
}

// Draws the panel's outline, a circle, a hatch bounded by the two and the direction symbol. The
// circle and the symbol share one point, picked from the outline's box after projection and
// scaling.
void subPlate::drawLocationMark(DXF_IO& document, float planScale) const
{
    SingleLine outline;
    {
        // The lock is held just for the copy; projecting and drawing then work on the private
        // outline. The cast is there because locking changes the mutex of a const panel.
        auto* self = const_cast<subPlate*>(this);
        std::lock_guard<VORN::LightweightMutex> guard(self->lock);
        const MultiLine& shape = activeOutline();
        if (!shape.lines.empty())
            outline = shape.lines.front();
    }
    if (outline.vertices.empty())
        return;

    // The view is centred on the floor layer rather than the panel, so panels of one floor keep
    // their places relative to each other. Without a floor layer the world origin serves.
    Vector3 floorPosition = Vector3::ZERO;
    if (BaseObject* floor = const_cast<subPlate*>(this)->findFloorLayer())
        floorPosition = floor->getPosition();
    const Matrix4 planView =
        makeViewMatrix(viewRotationForKind(1), floorPosition + Vector3(0, 0.5f, 0), Vector2(0, 0), 0.0f, true);
    // Read from right to left: panel to world first, then world to plan.
    const Matrix4 matrix = planView * locationMarkPlacement(*this);

    const float G = planScale;
    // An inverted box that the first vertex replaces; the return above guarantees there is one. It
    // covers vertices alone, so an arc bulging past them does not widen it.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (auto& v : outline.vertices) {
        const Vector3 p = projectPointToView(Vector3(v.x, v.y, v.z), matrix) * G;
        v.x = p.x;
        v.y = p.y;
        v.z = 0;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // In this mode the arc value has to shrink with the coordinates; in other modes it stays as it
    // is.
    if (outline.arcMode == 0)
        for (auto& v : outline.vertices)
            v.arcValue *= G;
    DRW_Entity* boundary = document.addSingleLine(outline, Vector3::ZERO, "PC-板", 0, 1.0f, false);

    // Without export options, or with a value outside 1 to 4, the marker goes to the middle of the
    // box.
    const int corner = document.exportOptions ? document.exportOptions->liftPosition : 0;
    // Applied after scaling, so the inset does not vary with the plan scale: with maxX = 2.0
    // corner 3 gives x = 1.88, placed at 1880.
    constexpr float kInset = 0.12f;
    Vector3 m((minX + maxX) / 2, (minY + maxY) / 2, 0);
    switch (corner) {
    case 1: m = Vector3(minX + kInset, maxY - kInset, 0); break;
    case 2: m = Vector3(minX + kInset, minY + kInset, 0); break;
    case 3: m = Vector3(maxX - kInset, maxY - kInset, 0); break;
    case 4: m = Vector3(maxX - kInset, minY + kInset, 0); break;
    default: break;
    }
    const Vector3 at = m * 1000.0f;
    DRW_Circle* marker = document.addCircle(at, 240.0f * G, "PC-板", "BYLAYER", 256);

    // Each boundary is added if its entity was made, so the hatch may end up with one or none.
    if (DRW_Hatch* hatch = document.addHatch(Vector3::ZERO, "PC-方位指示", "SOLID")) {
        if (boundary)
            DXF_IO::addHatchBoundary(hatch, boundary);
        if (marker)
            DXF_IO::addHatchBoundary(hatch, marker);
    }
    // Whole degrees of the installation direction, turned into the symbol's rotation in radians.
    const int degrees = ((orientationMarkAngle + 270) % 360 + 360) % 360;
    // The remainder of a negative int is negative in C++, hence the second +360 and % above: an
    // angle of -700 gives -430, then -70, then 290. An angle of 100 gives 370, then 10.
    document.addInsert(at, "PC-安装方向", "plate_direction", 2.0f * G,
                       float(degrees) * std::numbers::pi_v<float> / 180.0f, Vector3(0, 0, 1));
}

}  // namespace zel
