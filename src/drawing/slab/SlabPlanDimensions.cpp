// The dimensions of a slab panel's plan views. The panel and its bars are only read: bars are
// measured on their base lines (the lines before hooks) read from the bar, never by swapping the
// bar's own lines.
#include "drawing/slab/SlabPlanDimensions.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/PolarDimensions.h"
#include "geometry/MultiLine.h"
#include "geometry/OutlineCleanup.h"
#include "layout/DimProcessor.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/UTFString.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// A plan box is {left, top, right, bottom} with y upwards, so index 1 takes the maximum of y and
// index 3 the minimum.
void growPlanBox(PlanBox& box, float x, float y)
{
    box[0] = std::min(box[0], x);
    box[1] = std::max(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::min(box[3], y);
}

// The top left and bottom right corners are enough to take in the whole box. An empty one must be
// skipped: each point grows both sides, so its inverted left value would also be taken as a right
// one.
void growPlanBox(PlanBox& box, const PlanBox& other)
{
    if (other[0] > other[2])
        return;
    growPlanBox(box, other[0], other[1]);
    growPlanBox(box, other[2], other[3]);
}

// A single point gives a box of zero width, which does not count as empty.
bool planBoxEmpty(const PlanBox& box) { return box[0] > box[2]; }

// The bar's lines before hooks (else its lines), offset added, through the matrix, z 0.
std::shared_ptr<MultiLine> planBarShape(RebarData& bar, const Matrix4& matrix)
{
    // Lines and offset are copied under the bar's lock and transformed after it is released, so
    // the shared bar is neither changed nor held during the work.
    SingleLineList lines;
    Vector3 offset;
    {
        std::lock_guard lock(bar.mutex);
        // While the bar shows its base lines they are in shape and the hooked lines in baseLines.
        lines = bar.baseSwapped || bar.baseLines.empty() ? bar.shape.lines : bar.baseLines;
        offset = bar.offset;
    }
    auto out = std::make_shared<MultiLine>();
    for (SingleLine& line : lines) {
        for (auto& v : line.vertices) {
            // The offset is in the group's coordinates, so it has to be added before the matrix is
            // applied.
            Vector3 p = matrix * (Vector3(v.x, v.y, v.z) + offset);
            v.x = p.x;
            v.y = p.y;
            v.z = 0;
        }
        // Lines without vertices are passed on too, so callers must check for them before taking a
        // first or last point.
        out->lines.push_back(std::move(line));
    }
    return out;
}

// Stays empty when the shape has no vertex; callers test this with planBoxEmpty.
PlanBox planShapeBox(const MultiLine& shape)
{
    PlanBox box = kEmptyPlanBox;
    for (const SingleLine& line : shape.lines)
        for (const auto& v : line.vertices)
            growPlanBox(box, v.x, v.y);
    return box;
}

// Bars marked as removed are dropped whatever includeAll says, and a null group gives an empty
// list. The returned pointers keep the bars alive after the group's list has changed.
std::vector<std::shared_ptr<RebarData>> planLiveBars(const RebarBatch* group, bool includeAll)
{
    std::vector<std::shared_ptr<RebarData>> out;
    if (group)
        for (auto& bar : group->copyRebarList(includeAll))
            if (bar && !bar->removed)
                out.push_back(std::move(bar));
    return out;
}

// The outline polyline in the view without collinear points (0.001).
void cleanPlanLine(SingleLine& line)
{
    // Two points can't hold a collinear one between them, and a circle's vertices don't form a
    // polyline.
    if (line.vertices.size() < 3 || line.isCircle)
        return;
    for (const auto& v : line.vertices)
        if (v.arcValue != 0)
            return;  // arcs keep their vertices
    VORN::FastArray<Vector2> points;
    for (const auto& v : line.vertices)
        points.push_back(Vector2(v.x, v.y));
    removeCollinearPoints2D(points, 0.001f);
    // The clean-up returns bare points, so the original vertices are picked by position, which
    // keeps their other data. For (0,0), (1,0), (2,0), (2,1) the point (1,0) is dropped and the
    // other three vertices stay as they were.
    SingleLine::VertexList kept;
    for (const auto& v : line.vertices)
        for (const Vector2& p : points)
            if (std::hypot(p.x - v.x, p.y - v.y) <= 0.001f) {
                kept.push_back(v);
                // Without this a vertex close to two kept points would be added twice.
                break;
            }
    line.vertices = std::move(kept);
}

// The same polylines with the same vertices (positions only).
bool sameOutlineVertices(const MultiLine& a, const MultiLine& b)
{
    // The comparison is exact and depends on the order: the same polygon starting at another
    // corner counts as different.
    if (a.lines.size() != b.lines.size())
        return false;
    for (size_t i = 0; i < a.lines.size(); ++i) {
        const auto& va = a.lines[i].vertices;
        const auto& vb = b.lines[i].vertices;
        if (va.size() != vb.size())
            return false;
        for (size_t k = 0; k < va.size(); ++k)
            if (va[k].x != vb[k].x || va[k].y != vb[k].y || va[k].z != vb[k].z)
                return false;
    }
    return true;
}

// Centre marks on both axes, a text of the box's name centred on it (cable boxes, water stops).
void dimensionPlanItem(DimProcessor& processor, const SingleLine& line, const std::string& fallback,
                       float halfWidth, uint32_t flags)
{
    PlanBox box = kEmptyPlanBox;
    for (const auto& v : line.vertices)
        growPlanBox(box, v.x, v.y);
    // Without vertices there is no centre to mark, so the item gets neither marks nor text.
    if (planBoxEmpty(box))
        return;
    const Vector2 c((box[0] + box[2]) / 2, (box[1] + box[3]) / 2);
    // Serves both as the reach of the centre marks and as the room around the text. An item of 0.1
    // by 0.08 gives d = 0.11.
    const float d = 1.1f * std::max(box[2] - box[0], box[1] - box[3]);
    processor.addInnerPointDim(0, c, halfWidth, d, flags);
    processor.addInnerPointDim(1, c, halfWidth, d, flags);
    const std::string name = line.kind == 4 ? line.refName2 : line.refName;
    const VORN::UTFString text(name.empty() ? fallback : name);
    const float h = processor.textHeight;
    const float n = float(text.asWStr().size());
    // For "XH" with text height 0.025 and d = 0.11 the half width is (0.025 * 2 * 0.8 + 0.11) / 2
    // = 0.075 and the half height (0.025 + 0.11) / 2 = 0.0675.
    const Vector2 half((h * n * 0.8f + d) / 2, (h + d) / 2);
    processor.addText(c, c - half, c + half, text, h, 0.8f, 2, 0, false);
}

}  // namespace

// Gives every live bar of the group an outer dimension from its first to its last point and
// appends the bar's shape in the view to barShapes. The group number advances by 256 even for a
// null group, so the numbering does not depend on which groups exist.
int32_t subPlate::dimensionBarGroup(const RebarBatch* group, const Matrix4& view, DimProcessor& processor,
                                    const Vector2& reference, int32_t groupId,
                                    std::vector<std::shared_ptr<MultiLine>>& barShapes) const
{
    if (group) {
        const Matrix4 matrix = view * barGroupWorldMatrix(*group);
        for (const auto& bar : planLiveBars(group, false)) {
            std::shared_ptr<MultiLine> shape = planBarShape(*bar, matrix);
            // Empty lines at the start are passed over, and a bar without any vertex gets no
            // dimension. Once this search succeeds, the one from the back must find a line as
            // well.
            const auto first = std::find_if(shape->lines.begin(), shape->lines.end(),
                                            [](const SingleLine& l) { return !l.vertices.empty(); });
            if (first == shape->lines.end())
                continue;
            const auto last = std::find_if(shape->lines.rbegin(), shape->lines.rend(),
                                           [](const SingleLine& l) { return !l.vertices.empty(); });
            const Vector2 a(first->vertices.front().x, first->vertices.front().y);
            const Vector2 b(last->vertices.back().x, last->vertices.back().y);
            const PlanBox box = planShapeBox(*shape);
            // A bar whose box is as wide as it is high is treated as upright.
            const bool horizontal = box[2] - box[0] > box[1] - box[3];
            // For a lying bar the side depends on the reference being at or left of its left end:
            // with the left end at 0.5 and the reference at 0.2 it is 1. For an upright bar it is
            // 1 when the reference is not above its top.
            const bool away = horizontal ? reference.x <= box[0] : reference.y <= box[1];
            processor.addOuterDim(away ? 1 : 0, a, b, 0.01f, 50, 0);
            barShapes.push_back(std::move(shape));
        }
    }
    return groupId + 256;
}

// Fills the processor with dimensions, avoid boxes and extents, and returns the boxes, side flags
// and next free group number. The steps build on each other: lifting points and boundary need the
// outline's box, the overall box needs bars and lifting points, and the last steps need the
// overall box. The view outline is added to outlines before the second one, if there is one.
PlanDimensionResult subPlate::layoutPlanDimensions(const Matrix4& view, bool outlineView, const Vector3& viewCentre,
                                                   const std::shared_ptr<DXF_IO>& document, DimProcessor& processor,
                                                   std::vector<std::shared_ptr<MultiLine>>& outlines,
                                                   std::vector<Vector3>& liftPoints, bool rotate, int32_t holeMode,
                                                   int32_t dimStyle, int32_t circleHoleMode) const
{
    PlanDimensionResult result;
    // All three start empty, so that step 9 can tell which of them got no point and replace it.
    result.bars = result.outline = result.overall = kEmptyPlanBox;
    const auto settings = effectivePlateSetting();
    // A copy, with default options when there is no document or it has none, so the code below
    // needs no null check.
    const ExportDxfParm options = document && document->exportOptions ? *document->exportOptions : ExportDxfParm{};
    // Group numbers go up in steps of 256 and the low byte carries flags: group 512 with flag 2 is
    // passed as 514.
    int32_t groupId = 256;

    // 1. The view outline; the boundary of the first profile when that is another outline (the
    // bottom of a chamfered panel).
    auto viewOutline = std::make_shared<MultiLine>();
    std::shared_ptr<MultiLine> bottomOutline;
    {
        // The const is cast away only for the lock. Both outlines are copied while it is held,
        // because the transformation below overwrites their vertices.
        auto* self = const_cast<subPlate*>(this);
        std::lock_guard<VORN::LightweightMutex> guard(self->lock);
        *viewOutline = activeOutline();
        if (profiles.size() > 1) {
            const std::shared_ptr<MultiLine>& first = profiles.begin()->second;
            // The pointer test rules out the active outline itself, the vertex test a separate
            // outline with equal points. Otherwise the same boundary would be handed on twice.
            // Only the first line, the boundary, is taken over.
            if (first && first.get() != outline.get() && !first->lines.empty() &&
                !sameOutlineVertices(*first, *viewOutline)) {
                bottomOutline = std::make_shared<MultiLine>();
                bottomOutline->lines.push_back(first->lines.front());
            }
        }
    }
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    worldTransform(position, orientation, scale);
    Matrix4 placement;
    placement.makeTransform(position, scale, orientation);
    const Matrix4 outlineMatrix = view * placement;
    for (SingleLine& line : viewOutline->lines) {
        for (auto& v : line.vertices) {
            const Vector3 p = outlineMatrix * Vector3(v.x, v.y, v.z);
            v.x = p.x;
            v.y = p.y;
            v.z = 0;
        }
        // Cleaned after the transformation, so the tolerance applies in the view, and points that
        // differ only in depth fall together. Step 8 reads the edge kinds from baseOutline, which
        // this leaves untouched.
        cleanPlanLine(line);
    }
    outlines.push_back(viewOutline);
    if (!viewOutline->lines.empty())
        for (const auto& v : viewOutline->lines.front().vertices)
            growPlanBox(result.outline, v.x, v.y);
    // A reference, not a copy: if step 9 replaces an empty outline box, steps 11 and 12 see the
    // new one through O.
    const PlanBox& O = result.outline;

    // 2. The second view outline, mapped the same way; too short a boundary is not kept.
    if (bottomOutline) {
        // Goes through the same matrix, so that both outlines lie on each other in the view, but
        // keeps its collinear points.
        SingleLine& line = bottomOutline->lines.front();
        for (auto& v : line.vertices) {
            const Vector3 p = outlineMatrix * Vector3(v.x, v.y, v.z);
            v.x = p.x;
            v.y = p.y;
            v.z = 0;
        }
        if (line.vertices.size() >= 3)
            outlines.push_back(bottomOutline);
    }

    // 3. Bottom bars of the two groups.
    for (int k = 0; k < 2; ++k) {
        const RebarBatch* group = k == 0 ? rxBars : rzBars;
        if (!group)
            continue;
        const Matrix4 matrix = view * barGroupWorldMatrix(*group);
        for (const auto& bar : planLiveBars(group, true)) {
            const std::shared_ptr<MultiLine> shape = planBarShape(*bar, matrix);
            const PlanBox box = planShapeBox(*shape);
            if (planBoxEmpty(box))
                continue;
            // Comes before the style check, because the bars' box is needed for the overall box
            // and the margins even when style 1 draws no bar dimensions.
            growPlanBox(result.bars, box);
            if (dimStyle == 1)
                continue;
            // The dimension is placed at the bar's last point. If the last line has no vertices,
            // the end of the first line is used.
            const auto& end = shape->lines.back().vertices.empty() ? shape->lines.front().vertices.back()
                                                                   : shape->lines.back().vertices.back();
            if (k == 0) {
                // The first group is measured along x, or along y when the sheet is turned. The
                // other coordinate is the bar's end, so the dimension starts at the bar itself.
                if (!rotate)
                    processor.addOuterDim(1, {box[2], end.y}, {box[0], end.y}, 0.01f, 4, 0);
                else
                    processor.addOuterDim(1, {end.x, box[1]}, {end.x, box[3]}, 0.01f, 4, 0);
            } else {
                // The second group runs across the first, so the two measuring directions are
                // exchanged. Its side also changes between the outline view and the reinforcement
                // view.
                if (!rotate)
                    processor.addOuterDim(outlineView ? 0 : 1, {end.x, box[1]}, {end.x, box[3]}, 0.01f, 4, 0);
                else
                    processor.addOuterDim(outlineView ? 1 : 0, {box[2], end.y}, {box[0], end.y}, 0.01f, 4, 0);
            }
        }
    }

    // 4. Truss bars: from the first to the last point of the top chord; avoid boxes at the path
    // points in the outline view. Copies of the sheet's own bring the geometry up to date.
    if (trusses) {
        const Matrix4 matrix = view * barGroupWorldMatrix(*trusses);
        for (const auto& truss : trusses->copyWalkingList()) {
            if (!truss || truss->removed)
                continue;
            // The truss is locked only while it is copied. getChordShape then works on the copy,
            // so the shared truss is not altered.
            walkingReinforcement copy;
            {
                std::lock_guard lock(truss->mutex);
                copy.copyFrom(*truss);
            }
            const auto& chords = copy.getChordShape();
            // Measures a chord straight from its first to its last point. A missing chord, or one
            // whose first or last line is empty, gets no dimension.
            const auto chordSpan = [&](const std::shared_ptr<RebarData>& chord) {
                if (!chord)
                    return;
                const std::shared_ptr<MultiLine> shape = planBarShape(*chord, matrix);
                if (shape->lines.empty() || shape->lines.front().vertices.empty() ||
                    shape->lines.back().vertices.empty())
                    return;
                const auto& a = shape->lines.front().vertices.front();
                const auto& b = shape->lines.back().vertices.back();
                processor.addInnerDim({a.x, a.y}, {b.x, b.y}, 0.04f, 0);
            };
            chordSpan(chords[0]);
            if (outlineView) {
                const TrussPath& path = copy.alongZ ? copy.pathZ : copy.pathX;
                // The box is longer in one direction, depending on how the truss runs, and a
                // turned sheet exchanges the two values: a truss not along z has 0.035 by 0.075,
                // turned 0.075 by 0.035.
                float w = copy.alongZ ? 0.075f : 0.035f, h = copy.alongZ ? 0.035f : 0.075f;
                if (rotate)
                    std::swap(w, h);
                for (const auto& [point, length] : path) {
                    const Vector3 p = matrix * point;
                    processor.addAvoidBox({p.x, p.y}, w, h, 1);
                }
            } else {
                // The other two chords are dimensioned only in the reinforcement view; the first
                // one is in both.
                chordSpan(chords[1]);
                chordSpan(chords[2]);
            }
        }
    }

    // 5. Lifting points of the outline view: the lifting rings when drawn, always the further
    // lifting bars.
    if (outlineView) {
        // The group alone is not enough, the setting must ask for rings too. Otherwise the points
        // at the truss nodes are used instead.
        const bool rings = liftingBars && settings->createHandRings;
        std::vector<Vector3> points;
        // Takes the first vertex of each bar's current shape as the lifting point, read under the
        // bar's lock. Depth is set to 0, since the points are compared and drawn in the plane of
        // the view.
        const auto addBars = [&](const RebarBatch* group, bool includeAll) {
            if (!group)
                return;
            const Matrix4 matrix = view * barGroupWorldMatrix(*group);
            for (const auto& bar : planLiveBars(group, includeAll)) {
                std::lock_guard lock(bar->mutex);
                if (bar->shape.lines.empty() || bar->shape.lines.front().vertices.empty())
                    continue;
                const auto& v = bar->shape.lines.front().vertices.front();
                Vector3 p = matrix * (Vector3(v.x, v.y, v.z) + bar->offset);
                p.z = 0;
                points.push_back(p);
            }
        };
        if (rings) {
            addBars(liftingBars, true);
        } else if (trusses) {
            // The lifting points linked to the truss bars, at their nodes.
            const Matrix4 matrix = view * barGroupWorldMatrix(*trusses);
            for (BaseObject* point : trussLiftPoints()) {
                // The qualified call runs that class's getPosition even if a derived class
                // overrides it. The result is treated as lying in the truss group's coordinates.
                Vector3 p = matrix * point->MultiThreadSceneNodePack::getPosition();
                p.z = 0;
                points.push_back(p);
            }
        }
        addBars(liftPointBars, true);
        // Turns on dimensions in the second direction: for rings, or when at least one further
        // lifting bar is live.
        const bool extra = rings || (liftPointBars && !planLiveBars(liftPointBars, true).empty());
        // The points across the panel (y, or x when turned) nearer its low side or its high side;
        // the layout is asymmetric when a low point has no high point at its place along.
        const auto lowPart = [&](const Vector3& p) {
            // The 0.05 puts points near the middle on the high side. Between y = 0 and y = 3 a
            // point at 1 is low (2 - 0.05 >= 1), while one at 1.48 is high (1.52 - 0.05 < 1.48).
            return rotate ? std::fabs(p.x - O[2]) - 0.05f >= std::fabs(p.x - O[0])
                          : std::fabs(p.y - O[1]) - 0.05f >= std::fabs(p.y - O[3]);
        };
        // Only the place along the panel is stored, as points facing each other are compared by
        // it.
        std::vector<float> low, high;
        for (const Vector3& p : points)
            (lowPart(p) ? low : high).push_back(rotate ? p.y : p.x);
        std::sort(low.begin(), low.end());
        std::sort(high.begin(), high.end());
        // Works one way only: a high point without a low partner does not make the layout
        // asymmetric. Places up to 0.001 apart count as equal, so 2.4 and 2.4005 match.
        const bool asymmetric = std::any_of(low.begin(), low.end(), [&](float a) {
            return std::none_of(high.begin(), high.end(), [&](float b) { return std::fabs(a - b) <= 0.001f; });
        });
        for (const Vector3& p : points) {
            const uint32_t flags = uint32_t(groupId) | 2u;
            // Style 0 measures within the panel, with a second direction when extra is set. Other
            // styles use outer rows.
            if (dimStyle == 0) {
                processor.addInnerPointDim(rotate ? 1 : 0, {p.x, p.y}, 0.01f, 0.05f, flags);
                if (extra)
                    processor.addInnerPointDim(rotate ? 0 : 1, {p.x, p.y}, 0.01f, 0.05f, flags);
            } else if (!rotate) {
                // Low points are always dimensioned. High points follow only in an asymmetric
                // layout; otherwise each low point has a high one at its place, and one row gives
                // both.
                if (lowPart(p))
                    processor.addOuterDim(0, {p.x, O[3]}, {p.x, p.y}, 0.01f, 4, 0);
                else if (asymmetric)
                    processor.addOuterDim(1, {p.x, O[3]}, {p.x, p.y}, 0.01f, 4, 0);
                // Only points nearer the left edge get the cross dimension, so two points facing
                // each other along the panel don't repeat it.
                if (extra && std::fabs(p.x - O[0]) < std::fabs(p.x - O[2]))
                    processor.addOuterDim(0, {O[0] + 0.1f, p.y}, {O[0], p.y}, 0.01f, 4, 0);
            } else {
                // Turned, the test is the mirror of lowPart: the points nearer the right edge by
                // the margin are the ones always dimensioned, and the rest only when asymmetric.
                if (std::fabs(p.x - O[0]) - 0.05f >= std::fabs(p.x - O[2]))
                    processor.addOuterDim(1, {O[2], p.y}, {p.x, p.y}, 0.01f, 4, 0);
                else if (asymmetric)
                    processor.addOuterDim(0, {O[2], p.y}, {p.x, p.y}, 0.01f, 4, 0);
                if (extra && std::fabs(p.y - O[3]) < std::fabs(p.y - O[1]))
                    processor.addOuterDim(0, {p.x, O[3] + 0.1f}, {p.x, O[3]}, 0.01f, 4, 0);
            }
            if (!rings)
                processor.addAvoidBox({p.x, p.y - 0.06f}, 0.2f, 0.2f, 1);
            // Each point uses up a number, even in the styles whose outer dimensions don't carry
            // it.
            groupId += 256;
            liftPoints.push_back(p);
        }
    }

    // 6-7. Outline view: the boundary, then openings, cable boxes and water stops.
    if (outlineView && !viewOutline->lines.empty()) {
        const SingleLine& boundary = viewOutline->lines.front();
        const size_t n = boundary.vertices.size();
        // All boundary edges share one group, so a single setGroupLayer call after the loop covers
        // them.
        const uint32_t flags = uint32_t(groupId) | 2u;
        for (size_t i = 0; i < n; ++i) {
            // In an open boundary the last vertex has no edge back to the first; in a closed one
            // the modulo supplies it.
            if (!boundary.closed && i + 1 == n)
                break;
            const auto& a = boundary.vertices[i];
            const auto& b = boundary.vertices[(i + 1) % n];
            const float dx = b.x - a.x, dy = b.y - a.y;
            // Compares squared lengths: 2.5e-7 is 0.0005 squared, so shorter edges get no
            // dimension.
            if (dx * dx + dy * dy < 2.5e-7f)
                continue;
            if (dimStyle == 1) {
                // Style 1 dimensions the ends of each edge on the nearer outer side instead of its
                // length. In a box from y = 0 to y = 3 a horizontal edge at y = 2.4 is nearer the
                // top, so it goes to side 1.
                const bool horizontal = std::fabs(dx) > std::fabs(dy);
                for (const auto* e : {&a, &b}) {
                    if (horizontal) {
                        const float y = e->y;
                        // An edge lying on neither side of the box means a step or recess. The
                        // flag keeps step 11 from treating the outline as plain.
                        if (std::fabs(y - O[1]) > 0.001f && std::fabs(y - O[3]) > 0.001f)
                            result.stepped = true;
                        processor.addOuterDim(std::fabs(y - O[1]) < std::fabs(y - O[3]) ? 1 : 0, {e->x, y},
                                              {e->x, y + 0.5f}, 0.01f, 4, 0);
                    } else {
                        const float x = e->x;
                        if (std::fabs(x - O[0]) > 0.001f && std::fabs(x - O[2]) > 0.001f)
                            result.stepped = true;
                        processor.addOuterDim(std::fabs(x - O[2]) < std::fabs(x - O[0]) ? 1 : 0, {x, e->y},
                                              {x + 0.5f, e->y}, 0.01f, 4, 0);
                    }
                }
            } else {
                processor.addInnerDim({a.x, a.y}, {b.x, b.y}, 0.02f, flags);
            }
        }
        if (dimStyle != 1)
            processor.setGroupLayer(uint32_t(groupId), "PC-dim5");
        groupId += 256;
        // With bars drawn in the openings, style 1 keeps the boundary's rows at this point and
        // clears them only after each item below.
        if (!(dimStyle == 1 && options.drawRebarInHole))
            processor.clearInnerRows();

        for (size_t i = 1; i < viewOutline->lines.size(); ++i) {
            const SingleLine& line = viewOutline->lines[i];
            const uint32_t itemFlags = uint32_t(groupId) | 2u;
            PlanBox box = kEmptyPlanBox;
            for (const auto& v : line.vertices)
                growPlanBox(box, v.x, v.y);
            if (planBoxEmpty(box))
                continue;
            const Vector2 c((box[0] + box[2]) / 2, (box[1] + box[3]) / 2);
            if (line.kind == 1 || line.kind == 2) {
                processor.setGroupLayer(uint32_t(groupId), "PC-dim2");
                // Round and other openings have separate modes. Mode 1 marks the centre, any other
                // value measures the opening's box.
                const bool marks = line.isCircle ? circleHoleMode == 1 : holeMode == 1;
                if (marks) {
                    processor.addInnerPointDim(0, c, 0.02f, 0.01f, itemFlags);
                    processor.addInnerPointDim(1, c, 0.02f, 0.01f, itemFlags);
                    // Written directly to the document and not through the processor, so it is
                    // left out when there is none.
                    if (line.isCircle && document)
                        writePolarDimensions(document, (viewCentre)*1000.0f, Vector3(c.x, c.y, 0), {},
                                             (box[2] - box[0]) / 2, processor.textHeight * 1000.0f, true);
                } else {
                    processor.addInnerDim({box[0], box[3]}, {box[2], box[1]}, 0.02f, itemFlags);
                }
            } else if (line.kind == 3) {
                processor.setGroupLayer(uint32_t(groupId), "PC-dim3");
                // The third argument is the name shown when the line carries none.
                dimensionPlanItem(processor, line, "XH", 0.3f, itemFlags);
            } else if (line.kind == 4) {
                processor.setGroupLayer(uint32_t(groupId), "PC-dim4");
                dimensionPlanItem(processor, line, "ZSJ", 0.01f, itemFlags);
            } else {
                continue;
            }
            groupId += 256;
            if (options.drawRebarInHole)
                processor.clearInnerRows();
        }

        // 8. Side flags: the kind of the outermost edge towards each side (-X, +X, -Z, +Z) of
        // the base boundary's box centre.
        const SingleLine& base = baseOutline.lines.empty() ? SingleLine() : baseOutline.lines.front();
        // A side that no edge faces keeps kind 4, which gives flag 0 below.
        std::array<int32_t, 4> kinds{4, 4, 4, 4};
        // Below any real distance, so the first edge found for a side is always taken.
        std::array<float, 4> reach{-1, -1, -1, -1};
        // Measured in the panel's own x and z, not in the view, so the side flags don't change
        // when the sheet is turned.
        float minX = 3e38f, maxX = -3e38f, minZ = 3e38f, maxZ = -3e38f;
        for (const auto& v : base.vertices) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
        }
        const float cx = (minX + maxX) / 2, cz = (minZ + maxZ) / 2;
        // The lower limit avoids a division by zero for a boundary without width or depth.
        const float hx = std::max((maxX - minX) / 2, 1e-6f), hz = std::max((maxZ - minZ) / 2, 1e-6f);
        for (size_t i = 0; i < base.vertices.size(); ++i) {
            const auto& v = base.vertices[i];  // the edge from the previous vertex ends here
            // Adding the size before subtracting 1 keeps the unsigned index from wrapping below
            // zero: with 4 vertices, i = 0 gives 3.
            const auto& u = base.vertices[(i + base.vertices.size() - 1) % base.vertices.size()];
            // The edge's middle is measured in half sizes of the box, so long and short panels are
            // judged alike. On a panel of 4 by 2, a middle 2 to the right of the centre gives dx =
            // 1, dz = 0 and side 1; one 1 towards -Z gives side 2. Ties go to the X sides.
            const float dx = ((u.x + v.x) / 2 - cx) / hx, dz = ((u.z + v.z) / 2 - cz) / hz;
            const size_t side = std::fabs(dx) >= std::fabs(dz) ? (dx < 0 ? 0 : 1) : (dz < 0 ? 2 : 3);
            const float r = std::max(std::fabs(dx), std::fabs(dz));
            // Strictly greater, so of several edges equally far out the first one decides the
            // side.
            if (r > reach[side]) {
                reach[side] = r;
                kinds[side] = edgeKind(v);
            }
        }
        // True only if every side has one of the two bits or a low byte of 1. One side left at 4
        // makes it false.
        bool allSupported = true;
        for (int32_t k : kinds)
            allSupported = allSupported && ((k & 0x100) || (k & 0x200) || (k & 0xFF) == 1);
        // The whole value is compared with 4, not just its low byte: kinds {1, 0x104, 4, 4} give
        // the flags 1, 1, 0, 0.
        for (size_t side = 0; side < 4; ++side)
            result.sideFlags[side] = allSupported || kinds[side] != 4 ? 1 : 0;
    }

    // 9. The overall box.
    result.overall = result.outline;
    growPlanBox(result.overall, result.bars);
    if (outlineView)
        for (const Vector3& p : liftPoints)
            growPlanBox(result.overall, p.x, p.y);
    // The order of these fallbacks matters: the outline may take its box from overall, and the
    // bars theirs from the outline. After them none of the three is inverted, which the arithmetic
    // below relies on.
    if (planBoxEmpty(result.overall))
        result.overall = {0, 0, 0, 0};
    if (planBoxEmpty(result.outline))
        result.outline = result.overall;
    if (planBoxEmpty(result.bars))
        result.bars = result.outline;

    // 10. The further groups of the reinforcement view.
    if (!outlineView) {
        processor.clearInnerRows();
        // The middle of the bottom bars' box decides for each bar on which side its dimension
        // goes, so step 3 and the fallbacks must have run.
        const Vector2 reference((result.bars[0] + result.bars[2]) / 2, (result.bars[1] + result.bars[3]) / 2);
        std::vector<std::shared_ptr<MultiLine>> shapes;
        // Null groups are passed on purpose, as dimensionBarGroup still advances the number for
        // them. The collected shapes are not used further.
        for (const RebarBatch* group : {cxBars, czBars, ccBars, edgeStiffenerBars, regionBars})
            groupId = dimensionBarGroup(group, view, processor, reference, groupId, shapes);
    }

    // 11. A plain outline dimensioned on one side only.
    const PlanBox& V = result.overall;
    if (dimStyle == 1 && !result.stepped) {
        // Holds only if neither bars nor lifting points reach beyond the outline at top and
        // bottom. When turned, left and right are compared instead and the option of another side
        // is set.
        if (!rotate && std::fabs(V[1] - O[1]) <= 0.001f && std::fabs(V[3] - O[3]) <= 0.001f)
            processor.sideOptions[2] = 27;
        if (rotate && std::fabs(V[0] - O[0]) <= 0.001f && std::fabs(V[2] - O[2]) <= 0.001f)
            processor.sideOptions[0] = 27;
    }

    // 12. Extents and margins.
    processor.frameExtent = {V[0], V[1], V[2], V[3]};
    processor.memberExtent = {O[0], O[1], O[2], O[3]};
    // The margins (left, right, bottom, top): how far the bars' box stands inside the overall box
    // on each side, by which the outer rows move towards the bars.
    const PlanBox& B = result.bars;
    // The differences are signed. With the overall box from 0 to 3 and the bars from 0.05 to 2.9,
    // left is 0.05 and right -0.1. As the overall box includes the bars, left and bottom are never
    // negative, right and top never positive.
    processor.rowShift = {B[0] - V[0], B[2] - V[2], B[3] - V[3], B[1] - V[1]};
    // Lets the caller go on numbering without reusing a group of this view.
    result.nextGroupId = groupId;
    return result;
}

}  // namespace zel
