/*
 * Turns reinforcement groups into three kinds of view output: projected linework, dimension items
 * and labels. Linework goes straight into the document as blocks, while dimensions, labels and
 * avoid boxes are handed to the DimProcessor. The batch functions share one path: they build the
 * group's world matrix, put the view in front of it, take the bars that are not removed and work
 * on each bar's pieces in view coordinates. Sections are the points where a piece meets the view
 * plane z = 0. View coordinates are multiplied by 1000 only when something is written to the
 * document.
 */
#include "dxf/BarViews.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "dxf/DXF_IO.h"
#include "dxf/RebarLegend.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/DimLabel.h"
#include "layout/DimProcessor.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

namespace {

constexpr float kBarLabelWidthFactor = 0.85f;
// Turns a text size into a label height in view units: size 20 gives 20 * 0.0025 = 0.05.
constexpr float kBarLabelHeightUnit = 0.0025f;
constexpr uint32_t kBarRowKind = 4;
constexpr float kBarRowTolerance = 0.01f;

// Axis-aligned box with lo <= hi on each axis, which barViewClip ensures by sorting. The bounds
// are inclusive, so a point exactly on a face counts as inside.
struct BarViewBox {
    Vector3 lo, hi;
    bool contains(const Vector3& p) const
    {
        return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z;
    }
};

// The clip corners through the matrix, ordered per axis; none unless both are given.
std::optional<BarViewBox> barViewClip(const ViewClipBox& clip, const Matrix4& matrix)
{
    if (!clip.active())
        return std::nullopt;
    // Only these two corners are transformed, not all eight. The result therefore encloses the
    // same space only when the matrix maps axes onto axes, as with quarter turns, shifts and
    // scaling.
    const Vector3 a = matrix * *clip.min, b = matrix * *clip.max;
    return BarViewBox{Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
                      Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z))};
}

// The piece's tessellated points (+ offset) through the matrix.
std::vector<Vector3> barPieceViewPoints(const SingleLine& piece, const Vector3& offset, const Matrix4& matrix)
{
    // The arc caches are built on a copy because the piece is const and belongs to the bar. The
    // offset is added before the matrix, so it is measured in the group's frame.
    SingleLine copy = piece;
    copy.buildArcCaches();
    std::vector<Vector3> points = copy.getTessellatedPoints(-1);
    for (Vector3& p : points)
        p = matrix * (p + offset);
    return points;
}

// Null entries are dropped along with removed bars, so callers dereference the result without a
// check. The erasing works on the local vector and leaves the batch's own list as it is.
std::vector<std::shared_ptr<RebarData>> barViewLiveBars(const RebarBatch& batch)
{
    std::vector<std::shared_ptr<RebarData>> bars = batch.copyRebarList(true);
    std::erase_if(bars, [](const std::shared_ptr<RebarData>& bar) { return !bar || bar->removed; });
    return bars;
}

// The index must be the piece's position in the bar's full shape.lines, not in a clipped list,
// because lineGroupNumbers is read with the same index. A piece beyond the end of that list gets
// group 0.
std::u16string barPieceLegend(const RebarData& bar, size_t piece)
{
    const int group = piece < bar.lineGroupNumbers.size() ? bar.lineGroupNumbers[piece] : 0;
    return rebarLegendCode(bar.barClassCode, group).asWStr();
}

// Distance across the line list's axis from a coordinate to the nearer end of a line.
float labelLineEndDistance(const LabelLine& line, float value, bool byX)
{
    // Only the two ends are measured, not the span between them. For ends at x = 2 and x = 5, the
    // value 3 gives min(1, 2) = 1 although it lies within the line's range.
    return byX ? std::min(std::fabs(line.start.x - value), std::fabs(line.end.x - value))
               : std::min(std::fabs(line.start.y - value), std::fabs(line.end.y - value));
}

// The line of the list whose nearer end comes closest to the value (by x or by y); the first of
// equal ones.
const LabelLine* closestLabelLine(const LabelLines& lines, float value, bool byX)
{
    // Stays null for an empty list, which callers have to check.
    const LabelLine* best = nullptr;
    float bestDistance = FLT_MAX;
    for (const LabelLine& line : lines) {
        const float d = labelLineEndDistance(line, value, byX);
        if (d < bestDistance) {
            bestDistance = d;
            best = &line;
        }
    }
    return best;
}

// Moves the value further from the middle: value 1.0 with middle 3.0 and distance 0.1 gives 0.9. A
// value equal to the middle moves in the positive direction.
float awayFrom(float value, float middle, float distance)
{
    return value + (value < middle ? -distance : distance);
}

}  // namespace

// Placement of the group's local coordinates in the world. Callers multiply it as view * world, so
// a point is placed first and projected second; the other order would give a different result.
Matrix4 barGroupWorldMatrix(const RebarBatch& batch)
{
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    Quaternion orientation = Quaternion::IDENTITY;
    batch.worldTransform(position, orientation, scale);
    Matrix4 placement;
    // makeTransform takes the scale before the orientation, the reverse of the worldTransform call
    // above.
    placement.makeTransform(position, scale, orientation);
    return placement;
}

// Projects all entries in one call, then writes one anonymous block per resulting group. The
// returned extent is left, bottom, right, top in drawing units and stays all zero when no group is
// drawn. It covers the line segments only; arcs, circles and ellipses do not widen it.
ViewExtent drawRebarView(const Matrix4& view, DXF_IO& document, const Vector3& viewOrigin,
                         const RebarViewSource& source, ViewProjectionContext& hiding, const std::string& defaultLayer,
                         const std::vector<std::string>& layers, bool includeUnlisted)
{
    // Empty arrays for a source without body geometry, so that references can be passed on either
    // way.
    static const Vector3Array kNoPoints;
    static const VORN::FastArray<PolygonData> kNoPolygons;
    std::map<int64_t, std::shared_ptr<std::vector<Vector2>>> groups;
    SectionData sections;
    projectRebarView(hiding.hiddenLineMesh, source.bodyPoints ? *source.bodyPoints : kNoPoints,
                     source.bodyPolygons ? *source.bodyPolygons : kNoPolygons, view, source.entries, groups, sections,
                     hiding.hidingPoints, hiding.hidingIndices);

    // Section items go with the group of their key, else with key -1.
    const auto keyOf = [&groups](uint64_t tag) -> int64_t {
        // A tag whose group produced no segments falls back to -1. Items are written inside the
        // loop over the groups, so one under -1 is drawn only if group -1 exists and
        // includeUnlisted is set.
        const int64_t key = int64_t(tag);
        return groups.count(key) ? key : -1;
    };

    ViewExtent extent{0, 0, 0, 0};
    // The first drawn block replaces the zero extent instead of being merged with it. Otherwise a
    // block from 500 to 900 would report 0 as its low side.
    bool first = true;
    constexpr int kByLayer = 256;
    // The key is an index into layers: with three layers, key 2 uses the last one, while key 3 or
    // -1 takes the default layer or is skipped. Skipping happens before beginBlock, so no block is
    // left open.
    for (const auto& [key, segments] : groups) {
        std::string layer;
        if (key >= 0 && size_t(key) < layers.size())
            layer = layers[size_t(key)];
        else if (includeUnlisted)
            layer = defaultLayer;
        else
            continue;

        document.beginBlock({}, DRW_Coord(viewOrigin.x, viewOrigin.y, viewOrigin.z), layer, true);
        const auto [lo, hi] = document.addSegments(segments, layer, "BYLAYER");
        const ViewExtent block{lo.x * 1000.0f, lo.y * 1000.0f, hi.x * 1000.0f, hi.y * 1000.0f};
        if (first) {
            extent = block;
        } else {
            extent[0] = std::min(extent[0], block[0]);
            extent[1] = std::min(extent[1], block[1]);
            extent[2] = std::max(extent[2], block[2]);
            extent[3] = std::max(extent[3], block[3]);
        }
        first = false;
        // Centres and radii are lengths and get the factor 1000; the angles pass through
        // unchanged.
        for (const auto& a : sections.arcs)
            if (keyOf(a.tag) == key)
                document.addArc(DRW_Coord(a.centre.x * 1000.0, a.centre.y * 1000.0, a.centre.z * 1000.0),
                                double(a.radius) * 1000.0, a.startAngle, a.endAngle, layer, "BYLAYER", kByLayer);
        for (const auto& c : sections.circles)
            if (keyOf(c.tag) == key)
                document.addCircle(DRW_Coord(c.centre.x * 1000.0, c.centre.y * 1000.0, c.centre.z * 1000.0),
                                   double(c.radius) * 1000.0, layer, "BYLAYER", kByLayer);
        for (const auto& e : sections.ellipses)
            if (keyOf(e.tag) == key) {
                // The major axis is a vector with a length, so it is scaled like the centre, while
                // the ratio is not. The parameter range is set afterwards on the returned entity,
                // which may be null.
                if (DRW_Ellipse* ellipse = document.addEllipse(
                        DRW_Coord(e.centre.x * 1000.0, e.centre.y * 1000.0, e.centre.z * 1000.0),
                        DRW_Coord(e.majorAxis.x * 1000.0, e.majorAxis.y * 1000.0, e.majorAxis.z * 1000.0), e.ratio,
                        layer, "BYLAYER")) {
                    ellipse->staparam = e.startParam;
                    ellipse->endparam = e.endParam;
                }
            }
        document.endBlock();
    }
    return extent;
}

// Points where the piece meets the plane z = 0 of the matrix's target space, at most one per edge.
// A vertex exactly on the plane is reported by both edges that share it: z values 1, 0, -1 give
// the middle vertex twice.
std::vector<Vector3> pieceSectionPoints(const SingleLine& piece, const Vector3& offset, const Matrix4& matrix)
{
    std::vector<Vector3> out;
    const auto& v = piece.vertices;
    const size_t n = v.size();
    if (n < 2)
        return out;
    std::vector<Vector3> points;
    points.reserve(n);
    for (const auto& vertex : v)
        points.push_back(matrix * (Vector3(vertex.x, vertex.y, vertex.z) + offset));
    // A closed piece has one more edge, from the last vertex back to the first: three vertices
    // give three edges when closed and two when open.
    const size_t edges = piece.closed ? n : n - 1;
    for (size_t k = 0; k < edges; ++k) {
        const size_t i = k, j = (k + 1) % n;  // the edge ending at vertex j carries j's arc value
        const Vector3& a = points[i];
        const Vector3& b = points[j];
        // Skips an edge only when both ends lie strictly on the same side. An end at exactly zero
        // still counts as touching the plane.
        if ((a.z > 0 && b.z > 0) || (a.z < 0 && b.z < 0))
            continue;
        if (v[j].arcValue != 0) {
            // An arc edge is represented by the end nearer to the plane, the start if both are
            // equally near. The point keeps its own z, which need not be zero.
            out.push_back(std::fabs(a.z) <= std::fabs(b.z) ? a : b);
        } else if (a.z == b.z) {
            // After the test above, equal z values can only both be zero, so the edge lies in the
            // plane and its start stands for it. This branch also keeps the division below from
            // having a zero divisor.
            out.push_back(a);
        } else {
            // Share of the way from a to b at which z reaches zero: a.z = 0.3 and b.z = -0.1 give
            // 0.3 / 0.4 = 0.75. Setting z to 0 afterwards removes the rounding rest.
            const float t = a.z / (a.z - b.z);
            Vector3 p = a + (b - a) * t;
            p.z = 0;
            out.push_back(p);
        }
    }
    return out;
}

// Dimensions the view extent of one bar, or of each of its pieces with perPiece. The clip corners
// are world coordinates; the inverse placement brings them into the group's frame, where the
// pieces are tested.
void addRebarDims(const Matrix4& view, DimProcessor& processor, const RebarBatch& batch, const RebarData& bar,
                  bool left, bool top, bool right, bool bottom, const ViewClipBox& clip, int32_t mode, bool perPiece,
                  bool bothEnds, uint32_t kind)
{
    if (!(left || top || right || bottom) || bar.removed)
        return;
    const Matrix4 world = barGroupWorldMatrix(batch);
    const Matrix4 matrix = view * world;
    const std::optional<BarViewBox> box = barViewClip(clip, world.inverse());

    SingleLineList pieces;
    if (box) {
        // The stored lines do not include the bar's offset, so the box is moved back instead:
        // offset 0.2 turns the range 1 to 2 into 0.8 to 1.8.
        for (const SingleLine& line : bar.shape.lines)
            line.collectIfInBox(pieces, box->lo - bar.offset, box->hi - bar.offset);
    } else {
        pieces = bar.shape.lines;
    }
    // Inverted limits mean that nothing has been collected yet. flush relies on this to stay
    // silent and restores it after each item.
    Vector2 lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
    const auto flush = [&] {
        if (lo.x <= hi.x)
            processor.addExtentDims(lo, hi, left, top, right, bottom, mode, kind, bothEnds);
        lo = Vector2(FLT_MAX, FLT_MAX);
        hi = Vector2(-FLT_MAX, -FLT_MAX);
    };
    for (const SingleLine& piece : pieces) {
        for (const Vector3& p : barPieceViewPoints(piece, bar.offset, matrix)) {
            lo = Vector2(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = Vector2(std::max(hi.x, p.x), std::max(hi.y, p.y));
        }
        // A bar of three pieces gives three items with perPiece and one common item without it.
        // The last flush then finds empty limits in the first case and adds nothing twice.
        if (perPiece)
            flush();
    }
    flush();
}

void addRebarBatchDims(const Matrix4& view, DimProcessor& processor, const RebarBatch& batch, bool left, bool top,
                       bool right, bool bottom, const ViewClipBox& clip, int32_t mode, bool perPiece, bool bothEnds,
                       uint32_t kind)
{
    if (!(left || top || right || bottom))
        return;
    // Each bar is dimensioned on its own; extents are not merged across the group.
    for (const auto& bar : barViewLiveBars(batch))
        addRebarDims(view, processor, batch, *bar, left, top, right, bottom, clip, mode, perPiece, bothEnds, kind);
}

// Adds one item of zero extent per section point, so each cut bar is marked at its own position.
void addRebarSectionDims(const Matrix4& view, DimProcessor& processor, const RebarBatch& batch, bool left, bool top,
                         bool right, bool bottom, const ViewClipBox& clip, int32_t mode, bool bothEnds)
{
    if (!(left || top || right || bottom))
        return;
    const Matrix4 matrix = view * barGroupWorldMatrix(batch);
    // Here the clip corners go through the full matrix and are compared in view space, unlike in
    // addRebarDims. Most section points have z = 0, so the box must also span z = 0 to let them
    // pass.
    const std::optional<BarViewBox> box = barViewClip(clip, matrix);
    for (const auto& bar : barViewLiveBars(batch))
        for (const SingleLine& piece : bar->shape.lines)
            for (const Vector3& p : pieceSectionPoints(piece, bar->offset, matrix)) {
                if (box && !box->contains(p))
                    continue;
                const Vector2 q(p.x, p.y);
                processor.addExtentDims(q, q, left, top, right, bottom, mode, kBarRowKind, bothEnds);
            }
}

// Plates are dimensioned at their position point, clipped in view space as in addRebarSectionDims.
void addAnchorPlateDims(const Matrix4& view, DimProcessor& processor, const RebarBatch& batch, bool left, bool top,
                        bool right, bool bottom, const ViewClipBox& clip)
{
    const Matrix4 matrix = view * barGroupWorldMatrix(batch);
    const std::optional<BarViewBox> box = barViewClip(clip, matrix);
    for (const auto& plate : batch.collectAnchorPlates()) {
        const Vector3 p = matrix * plate->position;
        if (box && !box->contains(p))
            continue;
        const Vector2 q(p.x, p.y);
        // The side numbers follow the order of the flags: 0 left, 1 top, 2 right, 3 bottom.
        if (left)
            processor.addExtentSpanDim(0, q, kBarRowKind, kBarRowTolerance);
        if (top)
            processor.addExtentSpanDim(1, q, kBarRowKind, kBarRowTolerance);
        if (right)
            processor.addExtentSpanDim(2, q, kBarRowKind, kBarRowTolerance);
        if (bottom)
            processor.addExtentSpanDim(3, q, kBarRowKind, kBarRowTolerance);
    }
}

// Places one label for a piece already projected to the view. Returns false, with nothing added,
// when there are no points or label lines, or when the piece appears shorter than 0.01, as a bar
// seen end-on does.
bool addRebarPieceLabel(DimProcessor& processor, const std::vector<Vector3>& viewPoints, const std::u16string& text,
                        float barRadius, const LabelLines& horizontal, const LabelLines& vertical, bool useSecondLine,
                        float textSize, int32_t labelOption, bool withAvoidBoxes)
{
    if (viewPoints.empty() || (horizontal.empty() && vertical.empty()))
        return false;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const Vector3& p : viewPoints) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const Vector2 c((minX + maxX) / 2, (minY + maxY) / 2);
    // Both components are zero or negative, so the tests below use only their size.
    const Vector2 d(minX - maxX, minY - maxY);
    if (d.length() < 0.01f)
        return false;
    // Steep pieces prefer the vertical lines, but an empty list sends everything to the other one.
    // A piece of equal width and height counts as horizontal if both lists have lines.
    const bool isVertical = (std::fabs(d.y) > std::fabs(d.x) && !vertical.empty()) || horizontal.empty();
    // A slope below 2 percent is treated as level: 3 long and 0.05 high gives 0.017, so the height
    // becomes zero and the piece gets a single flat avoid box. The centre c was taken before and
    // keeps the real middle.
    if (!isVertical && std::fabs(d.y / d.x) < 0.02f)
        maxY = minY;
    if (isVertical && d.y != 0 && std::fabs(d.x / d.y) < 0.02f)
        maxX = minX;

    // Horizontal pieces go to the horizontal line nearest their lower edge, straight above or
    // below their centre; vertical ones to the vertical line nearest their left edge.
    const LabelLine* line = isVertical ? closestLabelLine(vertical, minX, true) : closestLabelLine(horizontal, minY, false);
    if (!line)
        return false;
    // One coordinate stays on the label line, the other is moved to the piece's centre.
    Vector2 anchor = line->middle();
    if (isVertical)
        anchor.y = c.y;
    else
        anchor.x = c.x;

    // A second place on the nearest line of the other direction, with that line's ends as its
    // range. It stays null when not requested or when the other list is empty.
    DimLabelAlternative second;
    const DimLabelAlternative* alternative = nullptr;
    if (useSecondLine) {
        const LabelLine* other =
            isVertical ? closestLabelLine(horizontal, minY, false) : closestLabelLine(vertical, minX, true);
        if (other) {
            second.position = other->middle();
            if (isVertical)
                second.position.x = c.x;
            else
                second.position.y = c.y;
            second.rangeLow = other->start;
            second.rangeHigh = other->end;
            alternative = &second;
        }
    }

    // The points are already tessellated, so the piece is rebuilt from straight segments with arc
    // value 0.
    SingleLine piece;
    for (const Vector3& p : viewPoints)
        piece.addPoint(p, 0);
    processor.addLineLabel(makeLineLabel(piece, anchor, line->start, line->end, text, textSize * kBarLabelHeightUnit,
                                         kBarLabelWidthFactor, labelOption, Vector2(0, 0), alternative));

    if (withAvoidBoxes) {
        const float wd = maxX - minX, ht = maxY - minY, r = barRadius;
        // A flat piece gets one box around the label anchor: length 2 and radius 0.008 give 2.008
        // by 0.008. A piece over 0.1 both ways gets four thin boxes along its bounding rectangle,
        // leaving the inside free. Sizes in between, such as 0.05 by 2, get none.
        if (wd < 0.001f || ht < 0.001f) {
            processor.addAvoidBox(anchor, wd + r, ht + r, 1);
        } else if (wd > 0.1f && ht > 0.1f) {
            processor.addAvoidBox(Vector2(c.x, minY), wd, r, 1);
            processor.addAvoidBox(Vector2(c.x, maxY), wd, r, 1);
            processor.addAvoidBox(Vector2(minX, c.y), r, ht, 1);
            processor.addAvoidBox(Vector2(maxX, c.y), r, ht, 1);
        }
    }
    return true;
}

// Labels the pieces of all live bars one by one. The clip only selects pieces: a selected one is
// labelled over its full length, and one that crosses the box without a vertex inside is left out.
void addRebarBatchLabels(const Matrix4& view, DimProcessor& processor, const RebarBatch& batch,
                         const LabelLines& horizontal, const LabelLines& vertical, bool useSecondLine, float textSize,
                         int32_t labelOption, const ViewClipBox& clip, bool withAvoidBoxes)
{
    const Matrix4 world = barGroupWorldMatrix(batch);
    const Matrix4 matrix = view * world;
    const std::optional<BarViewBox> box = barViewClip(clip, world.inverse());
    for (const auto& bar : barViewLiveBars(batch)) {
        const auto& pieces = bar->shape.lines;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (box) {
                // A piece counts when one of its vertices lies in the box moved back by the offset.
                const BarViewBox local{box->lo - bar->offset, box->hi - bar->offset};
                const bool inside = std::any_of(pieces[i].vertices.begin(), pieces[i].vertices.end(),
                                                [&](const auto& v) { return local.contains(Vector3(v.x, v.y, v.z)); });
                if (!inside)
                    continue;
            }
            addRebarPieceLabel(processor, barPieceViewPoints(pieces[i], bar->offset, matrix), barPieceLegend(*bar, i),
                               bar->radius, horizontal, vertical, useSecondLine, textSize, labelOption,
                               withAvoidBoxes);
        }
    }
}

void addRebarBatchLabelsWithBoxes(const Matrix4& view, DimProcessor& processor, const RebarBatch& batch,
                                  const LabelLines& horizontal, const LabelLines& vertical, bool useSecondLine,
                                  float textSize, int32_t labelOption, const ViewClipBox& clip)
{
    addRebarBatchLabels(view, processor, batch, horizontal, vertical, useSecondLine, textSize, labelOption, clip, true);
}

// Picks the direction first, then the line. isVertical is set even when null is returned, and a
// tie goes to the horizontal lines.
const LabelLine* nearestLabelLine(const Vector2& point, const LabelLines& horizontal, const LabelLines& vertical,
                                  bool& isVertical)
{
    // Also the search limit: an empty list keeps 1000 and loses to any closer line, and a nearest
    // distance clearly above 1000 matches nothing, giving null.
    float dh = 1000, dv = 1000;
    for (const LabelLine& line : horizontal)
        dh = std::min(dh, labelLineEndDistance(line, point.y, false));
    for (const LabelLine& line : vertical)
        dv = std::min(dv, labelLineEndDistance(line, point.x, true));
    isVertical = dh > dv;
    const LabelLines& lines = isVertical ? vertical : horizontal;
    const float best = isVertical ? dv : dh;
    // The first line within 0.0001 of the best distance wins, so list order decides between nearly
    // equal ones: with 0.50005 before 0.5, the earlier line is returned.
    for (const LabelLine& line : lines)
        if (std::fabs(labelLineEndDistance(line, isVertical ? point.x : point.y, isVertical) - best) <= 1e-4f)
            return &line;
    return nullptr;
}

// Adds one leader label for each point where a piece meets the view plane, so a piece cut twice is
// labelled twice with the same legend.
void addRebarSectionLabels(const Matrix4& view, DimProcessor& processor, const RebarBatch& batch,
                           const LabelLines& horizontal, const LabelLines& vertical, float textSize)
{
    const Matrix4 matrix = view * barGroupWorldMatrix(batch);
    const float height = textSize * kBarLabelHeightUnit;
    for (const auto& bar : barViewLiveBars(batch)) {
        const auto& pieces = bar->shape.lines;
        for (size_t i = 0; i < pieces.size(); ++i)
            for (const Vector3& p : pieceSectionPoints(pieces[i], bar->offset, matrix)) {
                bool isVertical = false;
                const LabelLine* line = nearestLabelLine(Vector2(p.x, p.y), horizontal, vertical, isVertical);
                if (!line)
                    continue;
                const Vector2 middle = line->middle();
                // The label stays on the line but is shifted 1.5 text heights past the point, away
                // from the line's middle. With height 0.05, a point at x = 1 and a middle at x = 2
                // put it at 1 - 0.075 = 0.925.
                Vector2 at = middle;
                if (isVertical)
                    at.y = awayFrom(p.y, middle.y, 1.5f * height);
                else
                    at.x = awayFrom(p.x, middle.x, 1.5f * height);
                processor.leaderLabels.push_back(std::make_unique<DimLabel>(
                    makeLeaderLabel(p, at, line->start, line->end, barPieceLegend(*bar, i), height,
                                    kBarLabelWidthFactor, 0, Vector2(0, 0))));
            }
    }
}

void addAnchorPlateDiameterLabel(BarLabelContext& context, const RebarData& bar, bool atStart)
{
    if (!context.processor)
        return;
    const AnchorPlate* plate = bar.getEndAnchorPlate(atStart);
    if (!plate)
        return;
    // The context's view is applied alone, whereas addAnchorPlateDims puts the group's world
    // matrix in between. The caller's matrix has to take plate positions all the way to the view.
    const Vector3 p = context.view * plate->position;
    bool isVertical = false;
    const LabelLine* line = nearestLabelLine(Vector2(p.x, p.y), context.horizontal, context.vertical, isVertical);
    if (!line)
        return;
    const Vector2 middle = line->middle();
    Vector2 at = middle;
    // The leader runs at 45 degrees: as far along the line as the plate lies from it.
    if (isVertical)
        at.y = awayFrom(p.y, middle.y, std::fabs(p.x - middle.x));
    else
        at.x = awayFrom(p.x, middle.x, std::fabs(p.y - middle.y));
    // Radius to diameter and metres to millimetres in one factor: 0.025 gives "D50". Rounding
    // keeps a float just under the whole number from losing a millimetre.
    const long diameter = std::lround(double(plate->getOuterRadius()) * 2000.0);
    const std::string text = "D" + std::to_string(diameter);
    // The text is plain ASCII, so widening it character by character is enough. textHeight is used
    // as a finished height, without kBarLabelHeightUnit.
    context.processor->leaderLabels.push_back(std::make_unique<DimLabel>(
        makeLeaderLabel(p, at, line->start, line->end, std::u16string(text.begin(), text.end()), context.textHeight,
                        kBarLabelWidthFactor, context.labelOption, Vector2(0, 0))));
}

// Puts a mark with the same number beyond each end of the span. The first point is always moved
// down or left and the second up or right, so p1 must project to the lower or left end for the
// marks to move outwards.
void addSpanSectionMarks(const Matrix4& view, DimProcessor& processor, DXF_IO& document, const Vector3& viewOffset,
                         const Vector3& p1, const Vector3& p2, int number, float size, float scale)
{
    Vector3 a = view * p1, b = view * p2;
    a.z = b.z = 0;
    // Only spans whose x differs by at most 0.0005 count as vertical; sloping ones are handled as
    // horizontal. With size 0.1, a vertical span from y = 0 to 3 gets its marks at -0.12 and 3.12.
    const bool vertical = std::fabs(a.x - b.x) <= 0.0005f;
    if (vertical) {
        a.y -= 1.2f * size;
        b.y += 1.2f * size;
    } else {
        a.x -= 1.2f * size;
        b.x += 1.2f * size;
    }
    for (const Vector3& p : {a, b}) {
        processor.addAvoidBox(Vector2(p.x, p.y), 1.5f * size, 1.5f * size, 1);
        // The offset is in view units and scaled together with the point, unlike viewOrigin in
        // drawRebarView, which is passed on unscaled. The avoid box above stays in view
        // coordinates without the offset.
        const Vector3 at = (p + viewOffset) * 1000.0f;
        if (vertical)
            document.addSectionMarkLeft(at, "PC-符号", number, scale);
        else
            document.addSectionMarkDown(at, "PC-符号", number, scale);
    }
}

}  // namespace zel
