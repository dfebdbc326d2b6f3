// Free openings, end-member and hoop break zones, and the polygon services through which the
// wall parts cut the openings out of their faces.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "foundation/LogBase.h"
#include "geometry/IntervalLists.h"
#include "geometry/MultiLine.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/cgal/PolygonSetClip.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

namespace {

using cgal::PointD;
using cgal::PolygonWithHolesD;
using cgal::RingD;

// Here top is the larger y and bottom the smaller one; the overlap tests rely on left <= right and
// bottom <= top.
struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Boxes that merely touch count as overlapping, and gaps up to tol are bridged: with a.right =
// 1.0, b.left = 1.0005 and tol = 0.001, b.left - tol is 0.9995, so the x ranges meet. It compares
// bounding boxes, so something lying in the notch of an L-shaped outline is reported as well.
bool overlapsWithin(const Box& a, const Box& b, float tol)
{
    return a.left <= b.right + tol && b.left - tol <= a.right && b.bottom - tol <= a.top && a.bottom <= b.top + tol;
}

// Needs at least one vertex, since the first one seeds all four sides. addFreeOpening calls it
// after dropping lines with fewer than three vertices.
Box boxOf(const SingleLine& line)
{
    Box b{line.vertices.front().x, line.vertices.front().y, line.vertices.front().x, line.vertices.front().y};
    for (const auto& v : line.vertices) {
        b.left = std::min(b.left, v.x);
        b.right = std::max(b.right, v.x);
        b.bottom = std::min(b.bottom, v.y);
        b.top = std::max(b.top, v.y);
    }
    return b;
}

// Corners run counter-clockwise with y upwards, and the first corner is not repeated at the end.
RingD rectRing(float left, float top, float right, float bottom)
{
    return {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
}

RingD lineRing(const SingleLine& line)
{
    RingD ring;
    for (const auto& v : line.vertices)
        ring.push_back({v.x, v.y});
    return ring;
}

// The ring's points without points that make no turn or repeat a neighbour.
std::vector<VORN::Vector2> cleanRing(const RingD& ring)
{
    std::vector<VORN::Vector2> points;
    for (const PointD& p : ring)
        points.emplace_back(float(p.x), float(p.y));
    // The cleanup works on indices into points, so the points stay where they are and the
    // surviving indices pick the result. A degenerate ring can come back with fewer than three
    // points, which callers have to expect.
    std::vector<uint64_t> loop(points.size());
    std::iota(loop.begin(), loop.end(), uint64_t(0));
    removeCollinearLoopPoints(points, loop);
    std::vector<VORN::Vector2> out;
    for (uint64_t i : loop)
        out.push_back(points[size_t(i)]);
    return out;
}

// Counterpart of toPolygons: the first closed line is the boundary and each further line a hole.
// Coordinates narrow from double to float, and z is set to 0.
std::shared_ptr<MultiLine> toOutline(const PolygonWithHolesD& piece)
{
    auto outline = std::make_shared<MultiLine>();
    for (const RingD* ring = &piece.outer; ring; ring = nullptr) {
        for (const PointD& p : *ring)
            outline->addPoint({float(p.x), float(p.y), 0.0f});
        outline->closeCurrentLine(true);
    }
    for (const RingD& hole : piece.holes) {
        for (const PointD& p : hole)
            outline->addPoint({float(p.x), float(p.y), 0.0f});
        outline->closeCurrentLine(true);
    }
    return outline;
}

// Polygons with holes of an outline set: first line the boundary, further lines holes.
std::vector<PolygonWithHolesD> toPolygons(const std::vector<std::shared_ptr<MultiLine>>& outlines)
{
    std::vector<PolygonWithHolesD> out;
    for (const auto& outline : outlines) {
        // An empty outline has no front line to serve as the boundary, so it is passed over before
        // front() is called.
        if (!outline || outline->lines.empty())
            continue;
        PolygonWithHolesD piece;
        piece.outer = lineRing(outline->lines.front());
        for (size_t i = 1; i < outline->lines.size(); ++i)
            piece.holes.push_back(lineRing(outline->lines[i]));
        out.push_back(std::move(piece));
    }
    return out;
}

// Tells the user how many outlines the clipping left out; the result without them is still used.
void hintSkipped(int skipped)
{
    if (skipped > 0)
        consolePrint("墙洞口轮廓自相交或退化，已跳过 " + std::to_string(skipped) + " 个", kConsoleHint);
}

// When the Boolean fails, the first operand comes back as it was, so a failed cut leaves a face
// whole instead of making it vanish. The returned pointers are then the caller's own outline
// objects and not new ones.
std::vector<std::shared_ptr<MultiLine>> combine(const std::vector<std::shared_ptr<MultiLine>>& a,
                                                const std::vector<std::shared_ptr<MultiLine>>& b,
                                                cgal::SetCombine op)
{
    std::vector<PolygonWithHolesD> pieces;
    int skipped = 0;
    if (cgal::combinePolygonSets(toPolygons(a), toPolygons(b), op, pieces, &skipped) != cgal::Status::Ok)
        return a;
    hintSkipped(skipped);
    std::vector<std::shared_ptr<MultiLine>> out;
    for (const auto& piece : pieces)
        out.push_back(toOutline(piece));
    return out;
}

}  // namespace

// Area of a that b does not cover. A 4 by 3 face minus a 1 by 1 square in its middle gives one
// outline with two closed lines, the boundary and the hole.
std::vector<std::shared_ptr<MultiLine>> subtractOutlines(const std::vector<std::shared_ptr<MultiLine>>& a,
                                                         const std::vector<std::shared_ptr<MultiLine>>& b)
{
    return combine(a, b, cgal::SetCombine::Difference);
}

// Area covered by exactly one of the two sets, so two equal sets cancel to an empty list. As with
// subtractOutlines, a failed Boolean returns a.
std::vector<std::shared_ptr<MultiLine>> symmetricDifferenceOutlines(const std::vector<std::shared_ptr<MultiLine>>& a,
                                                                    const std::vector<std::shared_ptr<MultiLine>>& b)
{
    return combine(a, b, cgal::SetCombine::SymmetricDifference);
}

// ---- Free openings ------------------------------------------------------------------------------

std::vector<const SingleLine*> Wall_prefab3D::innerFaceOpeningOutlines() const
{
    // The pointers lead into openingOutlines itself and are valid until that list is next changed.
    std::vector<const SingleLine*> out;
    for (const SingleLine& line : openingOutlines)
        if (line.kind & kInnerFace)
            out.push_back(&line);
    return out;
}

std::vector<const SingleLine*> Wall_prefab3D::outerFaceOpeningOutlines() const
{
    std::vector<const SingleLine*> out;
    for (const SingleLine& line : openingOutlines)
        if (line.kind & kOuterFace)
            out.push_back(&line);
    return out;
}

// Merges a rectangle into the free openings. A false result means that it misses the wall or meets
// a segment's opening, and that nothing was changed.
bool Wall_prefab3D::addFreeOpening(const Opening& rect, int32_t faceKind)
{
    const Box r{rect.start, rect.top, rect.end, rect.bottom};
    // The allowed area is the bounding box of the precast body, widened by the outer leaf when
    // there is one, so an opening may lie in the leaf's overhang.
    VORN::Vector3 low = precastOffset(), high = precastOffset() + precastSize();
    if (outerLeafPart) {
        const VORN::Vector3 a = outerLeafOffset(), b = outerLeafOffset() + outerLeafSize();
        low = {std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z)};
        high = {std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z)};
    }
    // Rejected when the rectangle has no point in common with the wall's box; one that sticks out
    // partly is accepted.
    if (low.x > r.right || r.left > high.x || low.y > r.top || r.bottom > high.y)
        return false;
    for (const auto& segment : segments)
        if (const SegmentOpening* o = segment->firstOpening())
            if (o->x0 <= r.right && r.left <= o->x1 && o->bottom <= r.top && r.bottom <= o->top)
                return false;

    std::vector<cgal::ClipStep> steps;
    // The new rectangle and the old outlines are joined in one run, so those that overlap come out
    // as a single piece. The result replaces the whole list, and old lines with fewer than three
    // vertices disappear with it.
    steps.push_back({cgal::ClipOp::Join, rectRing(r.left, r.top, r.right, r.bottom)});
    std::vector<std::pair<Box, int32_t>> old;
    for (const SingleLine& line : openingOutlines) {
        if (line.vertices.size() < 3)
            continue;
        steps.push_back({cgal::ClipOp::Join, lineRing(line)});
        old.emplace_back(boxOf(line), line.kind);
    }
    std::vector<PolygonWithHolesD> pieces;
    hintSkipped(cgal::runClipSteps(steps, pieces));

    // A face kind other than exactly the inner or the outer one is taken as an opening through the
    // whole wall.
    const int32_t newKind = faceKind == kInnerFace || faceKind == kOuterFace ? faceKind : kThroughFace;
    SingleLineList lines;
    for (const PolygonWithHolesD& piece : pieces) {
        SingleLine line;
        // Just the outer ring is carried over. Openings that together enclose an island become one
        // opening with the island included.
        for (const PointD& p : piece.outer)
            line.addPoint({float(p.x), float(p.y), 0.0f});
        line.closed = true;
        line.flattenAndRemoveCollinear(2);
        if (line.vertices.size() < 3)
            continue;
        const Box b = boxOf(line);
        // The clipping loses the kinds, so each piece gathers them again from the sources whose
        // boxes meet its own within 1 mm. An inner-face opening from x 0 to 1 joined with an
        // outer-face one from 0.5 to 1.5 collects both bits and becomes a through opening.
        int32_t k = overlapsWithin(b, r, 0.001f) ? newKind : 0;
        for (const auto& [box, kind] : old)
            if (overlapsWithin(box, b, 0.001f))
                k |= kind;
        line.kind = (k & kInnerFace) && (k & kOuterFace) ? kThroughFace : (k & kInnerFace) ? kInnerFace : kOuterFace;
        lines.push_back(std::move(line));
    }
    setBeamNotches(lines);
    return true;
}

// Replaces the free openings and marks all that depends on them. The address check allows a caller
// to edit openingOutlines in place and then pass that same list to get the marks alone.
void Wall_prefab3D::setBeamNotches(const SingleLineList& list)
{
    if (&list != &openingOutlines)
        openingOutlines = list;
    regenFlags[8] = 1;
    if (mergedPart)
        mergedPart->markRenderDataDirty();
    regenFlags[2] = 1;
    markBeamPartsDirty();
    markPartsDirty();
    regenFlags[0] = 1;
}

// The full mask reaches parts of every kind. Bars are not marked here; markBeamPartsDirty does
// that for the beam.
void Wall_prefab3D::markPartsDirty()
{
    forEachSubWall([](subwall_base& part) { part.markRenderDataDirty(); }, 0xFFFFFFFFu);
}

// Joins the segments' rectangular openings with the free openings of one face, so overlapping ones
// become one polygon. Mask 0 leaves the free openings out; with the inner-face bit set the inner
// outlines are used, even if the outer bit is set too.
std::vector<std::vector<VORN::Vector2>> Wall_prefab3D::openingPolygons(int32_t mask) const
{
    std::vector<cgal::ClipStep> steps;
    if (!mainSetting->createBeamWhenNoWindow || mainSetting->wallPrefabType == 2)
        for (const auto& segment : segments)
            for (const auto& [key, o] : segment->openings)
                if (o.x0 < o.x1 && o.bottom < o.top)
                    steps.push_back({cgal::ClipOp::Join, rectRing(o.x0, o.top, o.x1, o.bottom)});
    if (mask != 0)
        for (const SingleLine* line : (mask & kInnerFace) ? innerFaceOpeningOutlines() : outerFaceOpeningOutlines())
            if (line->vertices.size() >= 3)
                steps.push_back({cgal::ClipOp::Join, lineRing(*line)});
    std::vector<PolygonWithHolesD> pieces;
    hintSkipped(cgal::runClipSteps(steps, pieces));
    std::vector<std::vector<VORN::Vector2>> out;
    for (const PolygonWithHolesD& piece : pieces)
        out.push_back(cleanRing(piece.outer));
    return out;
}

// Joins the rectangles and cuts the face's openings out of them. Rectangles and openings must
// share the same coordinates, because the offset is added to the finished outlines at the end.
std::vector<std::shared_ptr<MultiLine>> Wall_prefab3D::outlinesWithoutOpenings(const std::vector<Rect>& rects,
                                                                               int32_t mask,
                                                                               const VORN::Vector2& offset) const
{
    std::vector<std::vector<VORN::Vector2>> holes = openingPolygons(mask);
    for (auto& polygon : holes) {
        // Openings ending on a rectangle's edge cross it by 1 mm, so that no Boolean works on
        // coincident edges.
        for (const Rect& R : rects)
            for (VORN::Vector2& v : polygon) {
                // With R.top = 3.0, an opening corner at y = 2.9995 moves to 3.001, so the cut
                // runs clear through the edge and leaves no sliver. The x coordinate is treated
                // the same way and independently.
                if (std::fabs(v.y - R.top) <= 0.001f)
                    v.y = R.top + 0.001f;
                else if (std::fabs(v.y - R.bottom) <= 0.001f)
                    v.y = R.bottom - 0.001f;
                if (std::fabs(v.x - R.right) <= 0.001f)
                    v.x = R.right + 0.001f;
                else if (std::fabs(v.x - R.left) <= 0.001f)
                    v.x = R.left - 0.001f;
            }
        RingD ring;
        for (const auto& v : polygon)
            ring.push_back({v.x, v.y});
        // Moving corners can bring points together or into one line, so the ring is cleaned again.
        // If fewer than three points remain, the polygon is not subtracted below.
        polygon = cleanRing(ring);
    }
    // All joins come before the first subtraction; a rectangle joined after a cut would fill the
    // hole again.
    std::vector<cgal::ClipStep> steps;
    for (const Rect& R : rects)
        steps.push_back({cgal::ClipOp::Join, rectRing(R.left, R.top, R.right, R.bottom)});
    for (const auto& polygon : holes) {
        if (polygon.size() < 3)
            continue;
        RingD ring;
        for (const auto& v : polygon)
            ring.push_back({v.x, v.y});
        steps.push_back({cgal::ClipOp::Subtract, std::move(ring)});
    }
    std::vector<PolygonWithHolesD> pieces;
    hintSkipped(cgal::runClipSteps(steps, pieces));
    std::vector<std::shared_ptr<MultiLine>> out;
    for (const PolygonWithHolesD& piece : pieces) {
        auto outline = toOutline(piece);
        // Boundary and holes move by the same offset, so the holes keep their place in the face.
        if (offset.x != 0.0f || offset.y != 0.0f)
            for (SingleLine& line : outline->lines)
                for (auto& v : line.vertices) {
                    v.x += offset.x;
                    v.y += offset.y;
                }
        out.push_back(std::move(outline));
    }
    return out;
}

// ---- Zones -------------------------------------------------------------------------------------

namespace {

// The range has to lie within one single span and stay more than 0.0001 away from both its ends.
// For a span from 1 to 2, the range 1.2 to 1.8 passes, while 1.0 to 1.8 does not.
bool strictlyInside(const std::vector<Wall_prefab3D::Span>& list, float s, float e)
{
    for (const auto& [from, to] : list)
        if (s > from + 0.0001f && e < to - 0.0001f)
            return true;
    return false;
}

// Spans that overlap the new range fuse with it: 1 to 2 and 3 to 4 with 1.5 to 3.5 become 1 to 4.
std::vector<Wall_prefab3D::Span> unionWith(const std::vector<Wall_prefab3D::Span>& list, float s, float e)
{
    IntervalList a;
    for (const auto& [from, to] : list)
        a.push_back({from, to});
    const IntervalList joined = unionIntervalLists(a, {{std::min(s, e), std::max(s, e)}}, 0.0f);
    std::vector<Wall_prefab3D::Span> out;
    for (const Interval& i : joined)
        out.emplace_back(i.min, i.max);
    return out;
}

}  // namespace

// A zone already covered returns false before anything is marked, which spares a needless new
// layout.
bool Wall_prefab3D::addEndPointZone(float start, float end)
{
    if (strictlyInside(spanListA, start, end))
        return false;
    spanListA = unionWith(spanListA, start, end);
    // End zones affect how the segments are laid out, so the layout runs at once, after the list
    // has its new value. Hoop break zones just mark bars.
    layoutSegments(true);
    regenFlags[12] = regenFlags[14] = 1;
    return true;
}

// Works as addEndPointZone does, but on spanListB: the segments stay as they are, and the bars of
// body parts and end members are marked for renewal.
bool Wall_prefab3D::addHoopBreakZone(float start, float end)
{
    if (strictlyInside(spanListB, start, end))
        return false;
    spanListB = unionWith(spanListB, start, end);
    for (int32_t kind : {subwall_base::kFlat, subwall_base::kEndpoint})
        for (subwall_base* part : subWallsOfKind(kind))
            part->markBarsDirty();
    raiseFlags({11, 14});
    return true;
}

// Unlike setBeamNotches, this marks the beam's bars alone and raises no regeneration flag.
void Wall_prefab3D::setOpeningOutlines(const SingleLineList& list)
{
    if (&list != &openingOutlines)
        openingOutlines = list;
    markBeamPartsDirty();
}

// Takes the list as given, without the merging and the new segment layout that addEndPointZone
// performs.
void Wall_prefab3D::setSpanListA(const std::vector<Span>& list)
{
    spanListA = list;
    regenFlags[12] = regenFlags[14] = regenFlags[2] = 1;
}

void Wall_prefab3D::setSpanListB(const std::vector<Span>& list)
{
    spanListB = list;
    regenFlags[14] = regenFlags[11] = 1;
}

void Wall_prefab3D::setRectList(const std::vector<Rect>& list)
{
    rectList = list;
    regenFlags[13] = regenFlags[14] = 1;
}

void Wall_prefab3D::markBeamPartsDirty()
{
    for (subwall_base* part : subWallsOfKind(subwall_base::kBeam))
        part->markBarsDirty();
}

// The first and last segments are outside the valid range: with five segments, indices 1 to 3 are
// accepted. Writing the bound as index + 1 < size also keeps an empty list from wrapping below
// zero. A bad index or a segment without an opening gives a rectangle of zeros.
Wall_prefab3D::Rect Wall_prefab3D::openingRect(int index) const
{
    if (index > 0 && size_t(index) + 1 < segments.size())
        if (const SegmentOpening* o = segments[size_t(index)]->firstOpening())
            return Rect(o->x0, o->top, o->x1, o->bottom);
    return Rect(0, 0, 0, 0);
}

// Clamps the new rectangle, stores it and renews what depends on it. Without a valid index or an
// opening it does nothing.
void Wall_prefab3D::setOpeningRect(int index, const Rect& rect)
{
    if (!(index > 0 && size_t(index) + 1 < segments.size()))
        return;
    WallSegment& segment = *segments[size_t(index)];
    SegmentOpening* o = segment.firstOpening();
    if (!o)
        return;
    const Opening c = clampOpening({rect.left, rect.top, rect.right, rect.bottom, 0}, index);
    // The old size has to be read before the fields are overwritten, as the comparisons below tell
    // a plain move from a resize. Moving a 0.9 wide opening sideways leaves the segment length and
    // the beam path alone.
    const double oldWidth = double(o->x1) - double(o->x0), oldHeight = double(o->top) - double(o->bottom);
    o->x0 = c.start;
    o->top = c.top;
    o->x1 = c.end;
    o->bottom = c.bottom;
    const bool widthChanged = std::fabs(double(c.end) - double(c.start) - oldWidth) > 0.0001;
    if (widthChanged)
        segment.length = c.end - c.start;
    // A new height is passed on to the wall's other doors or, for a window whose segment passes
    // isAboveFirstPoint, to the other windows.
    if (std::fabs(double(c.top) - double(c.bottom) - oldHeight) > 0.0001) {
        if (segment.isDoor())
            uniformDoorHeights(index);
        else if (isAboveFirstPoint(segment))
            uniformWindowHeights(index);
    }
    // Runs after the length and heights are settled, since the segments are placed from them; the
    // beam path follows the finished layout.
    layoutSegments(true);
    if (widthChanged)
        updateBeamPath();
    if (outerLeafPart) {
        outerLeafPart->markBarsDirty();
        outerLeafPart->markRenderDataDirty();
    }
    if (insulationPart)
        insulationPart->markRenderDataDirty();
    if (mergedPart) {
        mergedPart->markRenderDataDirty();
        regenFlags[2] = regenFlags[3] = regenFlags[4] = 1;
    }
    for (int32_t kind : {subwall_base::kFlat, subwall_base::kEndpoint})
        for (subwall_base* part : subWallsOfKind(kind))
            part->markBarsDirty();
    regenFlags[0] = 1;
}

}  // namespace zel
