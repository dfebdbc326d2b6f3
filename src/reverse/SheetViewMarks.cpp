// Simple features of the drawing views: the texts that are bar or embedded-part marks, the slab
// thickness from a wide section, and the lifting points drawn as V symbols on the truss girders
// of the formwork plan.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"
#include "recognition/SegmentProcessor.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "vorn/core/Vector2.h"

namespace zel {

namespace {

// A line without vertices also counts as straight.
bool straightOnly(const SingleLine& line)
{
    return std::all_of(line.vertices.begin(), line.vertices.end(), [](const SingleLine::Vertex& v) { return v.arcValue == 0; });
}

// The thickness a wide section shows: the depth of its rectangle, else the spacing of its longest
// pair of parallel lines; 0 when neither is found.
float sectionThickness(const SheetView& view)
{
    const SheetRect& r = view.rect;
    if (view.outline && !view.outline->lines.empty()) {
        const SingleLine::VertexList& v = view.outline->lines.front().vertices;
        int horizontal = 0, vertical = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            // The index wraps around, so the first edge runs from the last vertex to the first and
            // the ring is closed.
            const SingleLine::Vertex& a = v[(i + v.size() - 1) % v.size()];
            const SingleLine::Vertex& b = v[i];
            const float dx = b.x - a.x, dz = b.z - a.z;
            const float len = std::sqrt(dx * dx + dz * dz);
            if (!(len > 0))
                continue;
            // The edge must run along the rectangle's full width, less 0.1, and lie on its top or
            // bottom. For the upright sides of a thin section the length test hardly matters: at
            // depth 0.06 the limit is -0.04, so the position on the left or right side decides.
            if (std::fabs(dx / len) > 0.999f && len > (r[2] - r[0]) - 0.1f) {
                if (std::fabs(b.z - r[3]) <= 0.0004f || std::fabs(b.z - r[1]) <= 0.0004f)
                    ++horizontal;
            } else if (std::fabs(dz / len) > 0.999f && len > (r[1] - r[3]) - 0.1f) {
                if (std::fabs(b.x - r[0]) <= 0.0004f || std::fabs(b.x - r[2]) <= 0.0004f)
                    ++vertical;
            }
        }
        // Two full edges each way mean that the contour fills the view's rectangle, so the
        // rectangle's depth is the thickness.
        if (horizontal == 2 && vertical == 2)
            return r[1] - r[3];
    }
    SegmentProcessor processor;
    for (const SingleLine* line : view.outlineLines)
        if (line)
            processor.addSingleLine(*line);
    // Merging comes first because the longest pair is wanted: a face drawn in pieces would
    // otherwise give several short pairs.
    processor.mergeCollinearSegments(0.008726535, 0.001);
    processor.findParallelPairs(0.3f, 0.05f, 0.1f, 0.001f, 0.05f);
    const PairCenterLine_DoublePrecission* longest = nullptr;
    for (const PairCenterLine_DoublePrecission& p : processor.pairs)
        if (!longest || p.length > longest->length)
            longest = &p;
    // A pair no longer than 0.3 counts as not found. The 0 returned then falls below the lower
    // bound in findThickness.
    return longest && longest->length > 0.3 ? float(longest->width) : 0.0f;
}

// One arm of a V symbol: start is its free end, end the point where it meets the girder axis. It
// is used once it belongs to a lifting point.
struct Tick {
    bool used = false;
    VORN::Vector2 start, end;
};

VORN::Vector2 unit(const VORN::Vector2& v)
{
    // A vector of length zero stays zero instead of being divided by its length.
    const float l = v.length();
    return l > 0 ? v / l : VORN::Vector2(0, 0);
}

}  // namespace

// Compares the view texts with the marks and names read from the tables, so the result must be
// filled first. It also has to run before classifyViews, which uses the bar marks to tell the two
// plans apart.
void DwgDraw_SingleSubPlate::collectMarks()
{
    if (!result)
        return;
    std::set<std::string> barMarks, embedNames;
    for (const auto& r : result->rebars)
        if (r)
            barMarks.insert(r->mark);
    for (const auto& e : result->embeds1)
        if (e)
            embedNames.insert(e->name);
    for (SheetView& view : views)
        for (auto* list : {&view.texts, &view.noteTexts})
            for (const auto& text : *list) {
                if (!text)
                    continue;
                // The text must equal the mark exactly. The new mark points to the item without
                // owning it, so the view's list has to keep the item alive.
                if (barMarks.count(text->text))
                    view.rebarMarks.push_back(SheetMark{text.get(), {}, {}, 0});
                if (embedNames.count(text->text))
                    view.embedMarks.push_back(SheetMark{text.get(), {}, {}, 0});
            }
}

// Relies on classifyViews having given kind 2 to the wide sections. If several sections show a
// plausible thickness, the last one in the view order wins.
void DwgDraw_SingleSubPlate::findThickness()
{
    if (!result || !result->plate)
        return;
    for (const SheetView& view : views) {
        if (view.kind != 2)
            continue;
        const float t = sectionThickness(view);
        // An enlarged section or a stray pair shows no slab thickness: the table's value stays.
        if (t >= 0.02f && t <= 0.2f)
            result->plate->thickness = t;
    }
}

// Looks for pairs of short strokes that meet on a girder's axis and whose free ends are joined by
// a third line. It needs the view kinds and truss boxes set by classifyViews; without a formwork
// plan it adds nothing.
void DwgDraw_SingleSubPlate::findLiftingPoints()
{
    SheetView* formwork = nullptr;
    for (SheetView& v : views)
        if (v.kind == 0) {
            formwork = &v;
            break;
        }
    if (!formwork)
        return;
    SegmentProcessor processor;
    for (const auto* list : {&formwork->extraLines, &formwork->otherLines, &formwork->outlineLines})
        for (const SingleLine* line : *list)
            if (line && straightOnly(*line))
                processor.addSingleLine(*line);
    processor.mergeCollinear(0.008726535f, 0.0002f);
    std::vector<SegmentProcessor::PlanSegment> pool = processor.planSegments();
    // Shared by all truss boxes, so a stroke used at one girder is not read again at the next.
    std::vector<bool> taken(pool.size(), false);
    const float tolerance = 0.02f;
    for (size_t i = 0; i < formwork->trussBoxes.size(); ++i) {
        const SheetRect& box = formwork->trussBoxes[i];
        VORN::Vector2 a, b;
        // The axis is the midline along the longer side: a box from x 0 to 3 and z 0.2 to 0.3
        // gives the axis (0, 0.25) to (3, 0.25).
        if (box[2] - box[0] > box[1] - box[3]) {
            const float z = (box[1] + box[3]) / 2;
            a = {box[0], z}, b = {box[2], z};
        } else {
            const float x = (box[0] + box[2]) / 2;
            a = {x, box[3]}, b = {x, box[1]};
        }
        std::vector<Tick> ticks;
        for (size_t k = 0; k < pool.size(); ++k) {
            if (taken[k])
                continue;
            const SegmentProcessor::PlanSegment& s = pool[k];
            const float len = s.length();
            if (len < 0.05f || len > 0.2f)
                continue;
            const int ca = classifyPointToSegment2D(s.a, a, b, &tolerance);
            const int cb = classifyPointToSegment2D(s.b, a, b, &tolerance);
            if (ca == -3 || cb == -3)
                continue;
            // The ends lie on opposite sides of the axis, so the stroke is cut at the crossing
            // into two arms. A stroke from (1, 0.2) to (1.1, 0.3) across z = 0.25 gives two arms
            // that both end at (1.05, 0.25).
            if ((ca == 1 && cb == -1) || (ca == -1 && cb == 1)) {
                const SegmentIntersection2D hit = segmentIntersection2D(s.a, s.b, a, b);
                if (hit.kind == 1) {
                    ticks.push_back({false, s.a, hit.point});
                    ticks.push_back({false, s.b, hit.point});
                    taken[k] = true;
                }
            } else if (ca == 0 && cb != 0) {
                // Here one end already touches the axis, so the stroke is a single arm and the
                // touching end becomes its tip.
                ticks.push_back({false, s.b, s.a});
                taken[k] = true;
            } else if (cb == 0 && ca != 0) {
                ticks.push_back({false, s.a, s.b});
                taken[k] = true;
            }
        }
        if (ticks.size() < 2)
            continue;
        const VORN::Vector2 axis = unit(b - a);
        // The cross product of two unit vectors is the sine of the signed angle between them. The
        // arms of a V mirror each other along the axis and give equal values: for the axis (1, 0),
        // arms from (-0.05, 0.05) and (0.05, 0.05) to the origin both give about -0.71. Arms on
        // opposite sides differ in sign and are rejected.
        const auto across = [&axis](const Tick& t) {
            const VORN::Vector2 d = unit(t.end - t.start);
            return axis.x * d.y - axis.y * d.x;
        };
        for (size_t s = 0; s < ticks.size(); ++s) {
            if (ticks[s].used)
                continue;
            for (size_t p = s + 1; p < ticks.size(); ++p) {
                // The limit is on the squared distance: the two tips must lie within 0.001 of each
                // other.
                if (ticks[p].used || (ticks[p].end - ticks[s].end).squaredLength() >= 1e-6f)
                    continue;
                if (std::fabs(across(ticks[s]) - across(ticks[p])) > 0.02f)
                    continue;
                for (size_t k = 0; k < pool.size(); ++k) {
                    if (taken[k] || pool[k].length() < 0.05f)
                        continue;
                    // The closing line has to pass both free ends within the tolerance; it may be
                    // longer than the gap between them.
                    if (classifyPointToSegment2D(ticks[s].start, pool[k].a, pool[k].b, &tolerance) != 0 ||
                        classifyPointToSegment2D(ticks[p].start, pool[k].a, pool[k].b, &tolerance) != 0)
                        continue;
                    formwork->liftingPoints.push_back({ticks[s].end.x, ticks[s].end.y, int32_t(i)});
                    const float spanned = (ticks[s].start - ticks[p].start).squaredLength();
                    const float own = (pool[k].b - pool[k].a).squaredLength();
                    // Both values are squared lengths. A closing stroke as wide as the V is used
                    // up, while a long line that closes several symbols stays available: 3 long
                    // against a V 0.1 wide gives 9 against 0.01.
                    if (std::fabs(own - spanned) <= 0.02f)
                        taken[k] = true;
                    ticks[s].used = ticks[p].used = true;
                    break;
                }
            }
        }
    }
}

}  // namespace zel
