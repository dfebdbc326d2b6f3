// The drawing views of a sheet: the slab outline with its openings from the outline lines, the
// kinds of the views (formwork plan, reinforcement plan, sections) and the truss boxes of the
// two plans.
#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "recognition/SegmentProcessor.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/SheetGathering.h"

namespace zel {

namespace {

// Left, top, right, bottom of the points (x, z as PointD x, y).
SheetRect boundsOfRing(const cgal::RingD& ring)
{
    // Starts inside out so that the first point sets all four sides. An empty ring keeps these
    // extremes and so matches no real view rectangle.
    SheetRect r{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                -std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    for (const cgal::PointD& p : ring) {
        r[0] = std::min(r[0], float(p.x));
        r[2] = std::max(r[2], float(p.x));
        r[3] = std::min(r[3], float(p.y));
        r[1] = std::max(r[1], float(p.y));
    }
    return r;
}

bool outlineRectMatches(const SheetRect& a, const SheetRect& b, float t)
{
    // Written as a negated comparison so that a NaN coordinate counts as a mismatch.
    for (size_t k = 0; k < 4; ++k)
        if (!(std::fabs(a[k] - b[k]) <= t))
            return false;
    return true;
}

// The slab's face: found from the probes beside the merged lines, else as the one drawing inside
// a box around the view. Empty when neither works or the kernel gave up.
std::vector<cgal::RingD> outlineFaceOf(const std::vector<SegmentProcessor::PlanSegment>& lines, const SheetRect& rect)
{
    cgal::SegmentArrangement arrangement;
    for (const SegmentProcessor::PlanSegment& s : lines)
        arrangement.insertSegment({double(s.a.x), double(s.a.y)}, {double(s.b.x), double(s.b.y)});
    // A probe outside the slab finds the unbounded face, whose first loop is the slab's contour
    // too, but without the openings: it is taken only when no probe lands inside the slab.
    std::vector<cgal::RingD> outside;
    for (const SegmentProcessor::PlanSegment& s : lines) {
        const float len = s.length();
        if (!(len > 0))
            continue;
        // The probes lie 0.001 to either side of the segment's middle, along its normal (dz, -dx).
        // For a segment from (0, 0) to (4, 0) they are (2, -0.001) and (2, 0.001).
        const double dx = double((s.b.x - s.a.x) / len), dz = double((s.b.y - s.a.y) / len);
        const double mx = (double(s.a.x) + double(s.b.x)) / 2, mz = (double(s.a.y) + double(s.b.y)) / 2;
        for (const double side : {1.0, -1.0}) {
            const cgal::PointD probe{mx + side * 0.001 * dz, mz - side * 0.001 * dx};
            const std::vector<cgal::RingD>& loops = arrangement.faceBoundaryAt(probe);
            if (arrangement.failed())
                return {};
            // The face's first loop must fill the view's rectangle within 0.05. This passes over
            // small faces, such as the inside of an opening, when the probed line is not part of
            // the contour.
            if (loops.empty() || !outlineRectMatches(boundsOfRing(loops.front()), rect, 0.05f))
                continue;
            if (!arrangement.lastFaceUnbounded())
                return loops;
            if (outside.empty())
                outside = loops;
        }
    }
    if (!outside.empty())
        return outside;
    // The added box stands 0.1 clear of the view, and the probe lies just inside its lower left
    // corner, in the strip between box and drawing. For a view starting at (0, 0) the probe is
    // (-0.099, -0.099).
    arrangement.insertBox({double(rect[0]) - 0.1, double(rect[3]) - 0.1}, {double(rect[2]) + 0.1, double(rect[1]) + 0.1});
    const std::vector<cgal::RingD>& loops =
        arrangement.faceBoundaryAt({double(rect[0]) - 0.1 + 0.001, double(rect[3]) - 0.1 + 0.001});
    // The strip's face has the box as its first loop and the drawing as its second. More loops
    // mean several separate drawings, and then no contour can be chosen. This way gives the
    // contour without its openings.
    if (arrangement.failed() || loops.size() != 2 || !outlineRectMatches(boundsOfRing(loops[1]), rect, 0.001f))
        return {};
    return {loops[1]};
}

// Expects the parts of a unit vector, so the tolerance acts as the sine of the allowed angle.
bool isAxisParallel(float dx, float dz, float tolerance)
{
    return std::fabs(dx) <= tolerance || std::fabs(dz) <= tolerance;
}

}  // namespace

void findViewOutline(const OutlineTolerances& tolerances, SheetView& view)
{
    // Cleared first, so that each early return below leaves the view without an outline and not
    // with an old one.
    view.outline.reset();
    SegmentProcessor processor;
    for (const SingleLine* line : view.outlineLines)
        if (line)
            processor.addSingleLine(*line);
    // Grouped by direction and sorted along, the merge stays near n log n for views of many lines.
    processor.mergeCollinearSegments(tolerances.angle, tolerances.mergeDistance);
    std::vector<SegmentProcessor::PlanSegment> lines;
    for (const SegmentProcessor::Segment* s : processor.mergedLines) {
        // Both ends are lengthened so that lines which stop just short of each other at a corner
        // still cross and close the face.
        const float e = tolerances.extension;
        const VORN::Vector2 d(float(s->dirX), float(s->dirY));
        lines.push_back({VORN::Vector2(float(s->x0), float(s->y0)) - d * e, VORN::Vector2(float(s->x1), float(s->y1)) + d * e});
    }
    if (lines.empty() || lines.size() > 1000)
        return;
    std::vector<cgal::RingD> polygons = outlineFaceOf(lines, view.rect);
    if (polygons.empty())
        return;
    auto outline = std::make_shared<MultiLine>();
    // The first ring is the slab contour and the others are openings. Later code relies on this
    // order when it reads the first line of an outline.
    for (size_t i = 0; i < polygons.size(); ++i) {
        cgal::RingD& ring = polygons[i];
        // The lengthened ends hang into the face as spikes; the face's boundary goes without them.
        cgal::SegmentArrangement::removeAntennas(ring);
        SingleLine line;
        for (const cgal::PointD& p : ring)
            line.addPoint(VORN::Vector3(float(p.x), 0, float(p.y)), 0);
        line.closed = true;
        line.flattenAndRemoveCollinear(0);
        line.convertToCircle();
        if (std::any_of(line.vertices.begin(), line.vertices.end(), [](const SingleLine::Vertex& v) { return v.arcValue != 0; }))
            line.markArcsStale();
        // Decides which openings stay. Circles and four-cornered rings pass, and rings of three or
        // fewer corners go. Rings with more corners must be about as wide as deep: one of six
        // corners measuring 0.3 by 0.1 has the ratio 3 and is dropped, an octagon of 0.1 by 0.1
        // stays.
        if (i > 0 && !line.isCircle) {
            const size_t n = line.vertices.size();
            bool drop = n <= 3;
            if (n > 4) {
                VORN::Vector3 hi, lo;
                line.getBounds(hi, lo);
                const float depth = hi.z - lo.z;
                const float ratio = depth > 0 ? (hi.x - lo.x) / depth : std::numeric_limits<float>::infinity();
                drop = !(ratio >= 0.9f && ratio <= 1.1f);
            }
            if (drop)
                continue;
        }
        // Without a contour no outline is stored, since an opening would otherwise move into the
        // first place.
        if (i == 0 && line.vertices.empty())
            return;
        outline->addLine(line);
    }
    view.outline = std::move(outline);
}

bool hasNoLongAxisEdge(const SheetView& view)
{
    // A view without an outline counts as having no long edge, so classifyViews may remove it.
    if (!view.outline || view.outline->lines.empty())
        return true;
    const SingleLine::VertexList& v = view.outline->lines.front().vertices;
    for (size_t i = 0; i < v.size(); ++i) {
        const SingleLine::Vertex& a = v[(i + v.size() - 1) % v.size()];
        const SingleLine::Vertex& b = v[i];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float len = std::sqrt(dx * dx + dz * dz);
        // The length is tested first, which also keeps an edge of length zero from being divided
        // by.
        if (len > 0.3f && (std::fabs(dx / len) <= 0.01f || std::fabs(dz / len) <= 0.01f))
            return false;
    }
    return true;
}

// Groups the truss lines by nearness and adds one box for each group. Boxes are appended to those
// already present, so a second call on the same view would list them twice.
void findTrussBoxes(SheetView& view)
{
    std::vector<LineRect> items = lineRectsOf(view.trussLines);
    sortLineRects(items);
    const std::vector<RectCluster> groups = clusterLineRects(items, 0.05f, false);
    constexpr float kAngle = 0.008726535f;
    for (const RectCluster& group : groups) {
        SegmentProcessor processor;
        for (const SingleLine* line : group.lines)
            if (std::all_of(line->vertices.begin(), line->vertices.end(),
                            [](const SingleLine::Vertex& v) { return v.arcValue == 0; }))
                processor.addSingleLine(*line);
        processor.mergeCollinear(kAngle, 0.0002f);
        bool any = false;
        SheetRect box{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                      -std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        for (const SegmentProcessor::PlanSegment& s : processor.planSegments()) {
            const float len = s.length();
            // Slanted strokes are left out, so the box comes from the lines parallel to the axes
            // and diagonals do not widen it.
            if (!(len > 0.005f) || !isAxisParallel((s.b.x - s.a.x) / len, (s.b.y - s.a.y) / len, kAngle))
                continue;
            any = true;
            for (const VORN::Vector2& p : {s.a, s.b}) {
                box[0] = std::min(box[0], p.x);
                box[2] = std::max(box[2], p.x);
                box[3] = std::min(box[3], p.y);
                box[1] = std::max(box[1], p.y);
            }
        }
        if (any)
            view.trussBoxes.push_back(box);
    }
}

// Needs the outlines from findViewOutline and the marks from collectMarks. The two views nearest
// to a square become the plans and the rest become sections.
void DwgDraw_SingleSubPlate::classifyViews()
{
    if (views.size() < 2)
        return;
    // With more than four views, those without a long straight edge are taken for details and
    // removed. This can leave fewer than two, hence the second size check.
    if (views.size() > 4)
        views.erase(std::remove_if(views.begin(), views.end(), [](const SheetView& v) { return hasNoLongAxisEdge(v); }),
                    views.end());
    if (views.size() < 2)
        return;
    const auto aspect = [](const SheetView& v) {
        const float w = v.rect[2] - v.rect[0], h = v.rect[1] - v.rect[3];
        // The size is the long side over the short one and the sign tells the direction: 4 by 1
        // gives 4, and 1 by 4 gives -4.
        return w > h ? w / h : -h / w;
    };
    std::stable_sort(views.begin(), views.end(),
                     [&](const SheetView& a, const SheetView& b) { return std::fabs(aspect(a)) < std::fabs(aspect(b)); });
    // A positive aspect, wider than deep, makes kind 2, the one findThickness reads; the others
    // become kind 3.
    for (size_t i = 2; i < views.size(); ++i)
        views[i].kind = aspect(views[i]) > 0 ? 2 : 3;
    // From here on the pointers are swapped and not the views, so the list must not be reordered
    // until the kinds are set.
    SheetView* s = &views[0];
    SheetView* r = &views[1];
    findTrussBoxes(*s);
    findTrussBoxes(*r);
    const auto ratio = [](const SheetRect& b) {
        const float depth = b[1] - b[3];
        return depth != 0 ? (b[2] - b[0]) / depth : std::numeric_limits<float>::infinity();
    };
    // Compares the girders pair by pair, and the view with the more elongated box becomes s, the
    // formwork plan. With ratios 12 for s and 15 for r the two swap; for upright girders the
    // smaller ratio wins. Each pair is compared after earlier swaps, so a later pair can reverse
    // the choice.
    for (size_t i = 0; i < s->trussBoxes.size() && i < r->trussBoxes.size(); ++i) {
        const float b = ratio(s->trussBoxes[i]), c = ratio(r->trussBoxes[i]);
        if (b > 4 && c > 4 && b < c)
            std::swap(s, r);
        else if ((b < 0.25f || c < 0.25f) && b > c)
            std::swap(s, r);
    }
    // Bar marks outweigh the box shapes: if they appear in one of the two plans alone, that one is
    // the reinforcement plan.
    if (r->rebarMarks.empty() && !s->rebarMarks.empty())
        std::swap(s, r);
    s->kind = 0;
    r->kind = 1;
}

}  // namespace zel
