// The four elevations and the vertical sections 3-3 and 4-4 of the column sheet: outline, key
// slots dashed, longitudinal bars with dimensions, vent pipe, bar ends in the head, grout
// sleeves, embedded parts and cable boxes of the face, hoops with their height chain and the
// coupler label of the sections.
#include "column/Column2.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "column/ColumnFacePoint.h"
#include "column/ColumnSetting2.h"
#include "drawing/column/ColumnViewContext.h"
#include "drawing/column/ColumnViewSteps.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "layout/DimLabel.h"
#include "layout/DimProcessor.h"
#include "layout/HiddenLineMesh.h"
#include "layout/LineProjection.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// One caption with the view kind given to columnViewMatrix.
struct ElevationKind {
    const char* caption;
    int kind;
};
// The position in this table is the view number that drawElevationView branches on, so the order
// must match its cameras and its tests. Section 3-3 shares kind 9 with the back view and 4-4
// shares kind 4 with the right view; only the number tells them apart.
constexpr ElevationKind kElevations[6] = {
    {"正立面(B下)", 2}, {"背立面(B上)", 9}, {"左立面(H左)", 3}, {"右立面(H右)", 4}, {"3-3剖面", 9}, {"4-4剖面", 4},
};

// Bent bars of the group whose live end plate lies on one side of the axis (0 x, 2 z).
void collectBarsByEndPlateSide(std::vector<std::shared_ptr<RebarData>>& out, const RebarBatch* group, int axis,
                               bool negative)
{
    // A missing group adds nothing, so callers can pass the column's pointers unchecked.
    if (!group)
        return;
    for (const auto& bar : group->copyBendRebarList()) {
        const auto& plate = bar->endPlate;
        // A bar without a live end plate has no side to be sorted by and is left out.
        if (!plate || plate->removed)
            continue;
        const float v = axis == 0 ? plate->position.x : plate->position.z;
        // Both tests are strict: a plate exactly at 0 belongs to neither side. The sign works as a
        // side only because plate positions are measured from the column axis.
        if (negative ? v < 0 : v > 0)
            out.push_back(bar);
    }
}

// The working record of the embedded parts and cable boxes of one elevation's face.
struct ElevationFaceContext {
    // The record is filled by position in drawElevationView, so reordering these fields silently
    // changes what each one receives.
    int number = 0;
    // A borrowed pointer: the caller's shared pointer has to outlive this record.
    const Column2D_Data* section = nullptr;
    Matrix4 view;
    Vector3 anchor;
    DXF_IO* document = nullptr;
    // Its frame must already be set up, since the methods below read frameExtent for their
    // dimension lines.
    DimProcessor* processor = nullptr;
    // Set by either method once something is placed on the face; drawElevationView reads it
    // afterwards to choose the side options.
    bool drawn = false;
    const Column2* column = nullptr;

    // Picks the parts lying on the viewed face by position alone, then gives each a dimension at
    // its point, a height dimension across the frame and a legend mark carrying the given index.
    void drawEmbeddedParts(const RebarBatch* group, int index)
    {
        if (!group || !section)
            return;
        // A round section uses its one size in both directions.
        const float b = section->size_x, h = section->isCycle ? section->size_x : section->size_y;
        const auto& box = processor->frameExtent;
        for (const auto& part : group->copyRebarList(false)) {
            // The first vertex is the part's reference point; a part without one cannot be matched
            // to a face.
            if (part->shape.lines.empty() || part->shape.lines.front().vertices.empty())
                continue;
            const Vector3 p = part->offset + part->shape.lines.front().vertices.front().position();
            // The coordinate across the face is z for views 0 and 1 and x for views 2 and 3. The
            // face lies half a side from the axis: with h = 0.6, view 0 looks for z = 0.3 and
            // accepts values strictly between 0.29 and 0.31.
            const float v = number < 2 ? p.z : p.x;
            const float face = number == 0 ? h / 2 : number == 1 ? -h / 2 : number == 2 ? -b / 2 : b / 2;
            if (!(v > face - 0.01f && v < face + 0.01f))
                continue;
            const Vector3 P = view * p;
            const float r = part->radius;
            processor->addInnerPointDim(0, Vector2(P.x, P.y), 4 * r, 4 * r, 4);
            processor->addOuterDim(0, Vector2(box[0], P.y), Vector2(box[2], P.y), 0.02f, 4, 0);
            drawn = true;
            // Dimensions above take view metres, while the mark is placed in drawing millimetres
            // with the anchor added.
            document->addPartLegendMark(Vector3(P.x * 1000 + anchor.x, P.y * 1000 + anchor.y, 0), index, 4 * r);
        }
    }

    // The cable boxes of the face the view looks at (mask 2 front, 8 back, 1 left, 4 right).
    void drawCableBoxes()
    {
        // The mask table below has entries for the four elevations only.
        if (number > 3)
            return;
        static constexpr int32_t kMasks[4] = {kColumnFacePlusZ, kColumnFaceMinusZ, kColumnFaceMinusX,
                                              kColumnFacePlusX};
        // Boxes are sorted by face first; a face with no entry has nothing to draw and leaves
        // `drawn` unchanged.
        const auto faces = column->groupBoxesByFace();
        const auto it = faces.find(kMasks[number]);
        if (it == faces.end())
            return;
        const auto& box = processor->frameExtent;
        for (const WallBuildIn_CableBox* cable : it->second) {
            // The size comes from the catalogue, so a box whose name has no record is skipped and
            // does not count as drawn.
            const auto record = getCableBoxProperty(cable->name);
            if (!record)
                continue;
            // Record sizes are millimetres: divided by 1000 for the dimensions in view metres,
            // used directly for the rectangle. Width runs across the view and length runs up it.
            const float f = float(record->length), w = float(record->width);
            const Vector3 P = view * columnFacePoint(*column, cable->position, kMasks[number]);
            processor->addInnerPointDim(0, Vector2(P.x, P.y), 3 * w / 1000, 3 * f / 1000, 4);
            processor->addOuterDim(0, Vector2(box[0], P.y), Vector2(box[2], P.y), 0.02f, 4, 0);
            drawn = true;
            const float cx = P.x * 1000 + anchor.x, cy = P.y * 1000 + anchor.y;
            const Vector3 c[4] = {{cx - w / 2, cy - f / 2, 0}, {cx + w / 2, cy - f / 2, 0}, {cx + w / 2, cy + f / 2, 0},
                                  {cx - w / 2, cy + f / 2, 0}};
            // The modulo joins the last corner back to the first and closes the rectangle.
            for (int i = 0; i < 4; ++i)
                document->addLine(c[i], c[(i + 1) % 4], "详细标注", "BYLAYER", 256);
        }
    }
};

// The couplers of a section: the bars whose start plate lies on the positive side of the axis
// or that carry couplers, and the couplers' points (drawing millimetres).
struct CouplerCollection {
    std::vector<std::shared_ptr<RebarData>> bars;
    std::vector<Vector3> points;
    // Has to be set before addGroup is called, since points are projected as they are collected.
    Matrix4 view;

    void addGroup(const RebarBatch* group, int axis)
    {
        if (!group)
            return;
        for (const auto& bar : group->copyBendRebarList()) {
            // Only live extra plates of type 3 count as couplers here.
            std::vector<std::shared_ptr<AnchorPlate>> couplers;
            for (const auto& plate : bar->extraPlates)
                if (plate && !plate->removed && plate->type == 3)
                    couplers.push_back(plate);
            const auto& start = bar->startPlate;
            // The null and removed tests come before the position is read. A plate exactly on the
            // axis does not count as positive.
            const bool positive =
                start && !start->removed && (axis == 0 ? start->position.x : start->position.z) > 0;
            // One combined test, so a bar that meets both conditions is still added once.
            if (positive || !couplers.empty())
                bars.push_back(bar);
            // The product runs left to right: the position is projected first and the result
            // scaled to millimetres. Couplers contribute their points whichever side of the axis
            // the bar is on.
            for (const auto& c : couplers)
                points.push_back(view * c->position * 1000.0f);
        }
    }
};

}  // namespace

// Numbers 0 to 3 are elevations and 4 and 5 are sections. The body is drawn first because its
// extent sets up the processor; bars, labels and parts then add dimensions to that processor, and
// closing the view comes last. Another number returns (0, 0) with nothing drawn, which also guards
// the six-entry tables.
Vector2 Column2::drawElevationView(DXF_IO& document, const Vector3& anchor, int number)
{
    if (number < 0 || number > 5)
        return Vector2(0, 0);
    const ColumnSetting2& s = *setting;
    const float t = drawingUnit;
    const Vector3 R = drawingOrigin, lo = drawingBounds.getMinimum(), hi = drawingBounds.getMaximum();
    // Each eye point sits 1 cm inside a face of the drawing bounds. Section 3-3 uses the same
    // point as the back view and 4-4 the same as the right view.
    const Vector3 cameras[6] = {{R.x, R.y, hi.z - 0.01f}, {R.x, R.y, lo.z + 0.01f}, {lo.x + 0.01f, R.y, R.z},
                                {hi.x - 0.01f, R.y, R.z}, {R.x, R.y, lo.z + 0.01f}, {hi.x - 0.01f, R.y, R.z}};
    const bool isSection = number >= 4;
    const Matrix4 view = columnViewMatrix(*this, kElevations[number].kind, cameras[number]);

    // Outline: the body's box, plus the cut of a hollow column's body in a section.
    std::array<float, 4> outline{0, 0, 0, 0};
    {
        auto segments = std::make_shared<std::vector<Vector2>>();
        if (bodyMesh) {
            const VORN::Aabb b = bodyMesh->getBounds();
            // The view can reverse an axis, so a projected minimum may end up larger than the
            // projected maximum; both are sorted again before use.
            const Vector3 a = view * b.getMinimum(), c = view * b.getMaximum();
            const float x0 = std::min(a.x, c.x), x1 = std::max(a.x, c.x), y0 = std::min(a.y, c.y),
                        y1 = std::max(a.y, c.y);
            // Segments are stored as consecutive point pairs, so each corner is written twice,
            // once for each edge meeting there.
            for (auto [p, q] : {std::pair{Vector2(x0, y0), Vector2(x1, y0)}, {Vector2(x1, y0), Vector2(x1, y1)},
                                {Vector2(x1, y1), Vector2(x0, y1)}, {Vector2(x0, y1), Vector2(x0, y0)}}) {
                segments->push_back(p);
                segments->push_back(q);
            }
            // The cut goes through the middle, z = 0 for 3-3 and x = 0 for 4-4, and not through
            // the eye point 1 cm inside a face. The kind is the same and only the depth of the
            // point differs, so the cut lines fall into place inside the outline.
            if (isSection && s.mColumnType == 1 && bodyMesh->positions && bodyMesh->triangles) {
                const Matrix4 cut = columnViewMatrix(*this, kElevations[number].kind,
                                                     number == 4 ? Vector3(R.x, R.y, 0) : Vector3(0, R.y, R.z));
                if (auto cutSegments = cutMeshWithPlane(*bodyMesh->positions, *bodyMesh->triangles, cut, std::nullopt,
                                                        std::nullopt, std::nullopt, std::nullopt))
                    segments->insert(segments->end(), cutSegments->begin(), cutSegments->end());
            }
        }
        DXF_IO::BlockScope block = document.beginBlock({}, anchor, "PC-柱", true);
        const auto [a, b] = document.addSegments(segments, "PC-柱", "BYLAYER");
        block.end();
        // The extent comes back from the segments just written, so the outline has to be drawn
        // before the dimensions are set up.
        outline = {a.x, a.y, b.x, b.y};
    }

    // Both key slots, dashed.
    for (const auto* triangles : {&topKeyHoleVertices, &bottomKeyHoleVertices}) {
        // The slot extents are dropped here; the top and bottom views are the ones that dimension
        // the key slots.
        std::array<float, 4> unused{};
        drawKeySlotOutline(*triangles, document, view, anchor, unused, "DASHED");
    }

    DimProcessor processor;
    setupViewDimensions(view, processor, outline);
    processor.rowSpacing[0] = number == 0 ? 3.5f : 2.5f;
    processor.rowSpacing[1] = processor.rowSpacing[2] = processor.rowSpacing[3] = 2.5f;
    processor.sideOptions = {3, 3, 3, 3};
    const auto& box = processor.frameExtent;  // min x, max y, max x, min y
    const LabelLines labelBands{LabelLine{Vector2(box[0], box[1] + 4.5f * t), Vector2(box[2], box[1] + 6 * t)}};
    const float lineX = box[2] + 5.3f * t;
    const LabelLines labelLines{LabelLine{Vector2(lineX, box[3]), Vector2(lineX, box[1])}};

    // Sections get no occluder, since the body would otherwise hide the bars the section is meant
    // to show.
    const auto occluder = isSection ? nullptr : bodyOccluder(*this);
    // False only for an elevation of a hollow column whose bars do not extend: the bars are still
    // drawn there but get no dimensions. Sections keep theirs in both cases.
    const bool dims = !(number <= 3 && s.mColumnType == 1 && !s.mVerticalRebarExtend);
    const bool lastFlag = isSection || s.mColumnType == 1;
    // Keeps the detached copies alive, so that the sections label the same groups that were drawn.
    std::vector<std::shared_ptr<RebarBatch>> labelled;
    auto drawLongitudinal = [&](const RebarBatch* group) {
        const auto copy = detachedGroup(group);
        if (!copy)
            return;
        drawProjectedLinesView(view, document, "PC-纵筋", anchor, copy.get(), occluder, 0, 0, ViewClipBox{}, "BYLAYER");
        if (dims)
            addRebarBatchDims(view, processor, *copy, true, true, false, false, ViewClipBox{}, 1, false, lastFlag, 0);
        labelled.push_back(copy);
    };
    drawLongitudinal(verticalCornerBars);
    drawLongitudinal(verticalAddedBars);
    // Views across the B side show the B bars; the remaining three views show the H bars further
    // down. Corner and added bars appear in all six.
    const bool faceB = number == 0 || number == 1 || number == 4;
    if (faceB)
        drawLongitudinal(verticalBSideBars);

    // Vent pipe in the front and left elevations.
    if ((number == 0 || number == 2) && airOutlets) {
        // Passed without an occluder and dashed, so the pipe stays visible through the concrete.
        if (const auto vents = detachedGroup(airOutlets))
            drawProjectedLinesView(view, document, "PC-纵筋", anchor, vents.get(), nullptr, 0, 0, ViewClipBox{},
                                   "DASHED");
        const auto live = airOutlets->copyRebarList(false);
        if (!live.empty()) {
            LabelLines bands, lines;
            addLabelGuides(processor, bands, lines, true);
            // Only the first live pipe is labelled. The leader starts 0.3 m above its offset and
            // runs level to the second guide line, as both ends share P.y.
            const Vector3 P = view * (live.front()->offset + Vector3(0, 0.3f, 0));
            processor.addLineLabel(makeLeaderLabel(Vector3(P.x, P.y, 0), Vector2(lines[1].start.x, P.y),
                                                   lines[1].start, lines[1].end, u"通气孔", drawingScale * 0.0025f,
                                                   0.85f, 0, Vector2(0, 0)));
        }
    }
    if (!faceB)
        drawLongitudinal(verticalHSideBars);

    if (isSection) {
        for (const auto& group : labelled)
            addRebarBatchLabels(view, processor, *group, labelBands, labelLines, false, drawingScale, 0, ViewClipBox{},
                                true);
        // Hoops with the chain of their heights.
        for (const RebarBatch* group : {hoops, addedHoops}) {
            const auto copy = detachedGroup(group);
            if (!copy)
                continue;
            // No occluder is given here either: hoops lie within the body.
            drawProjectedLinesView(view, document, "PC-箍筋", anchor, copy.get(), nullptr, 0, 0, ViewClipBox{},
                                   "BYLAYER");
            for (const auto& hoop : group->copyRebarList(false)) {
                // A hoop's height is read from the last vertex of its last line, so a hoop lacking
                // one adds no dimension.
                if (hoop->shape.lines.empty() || hoop->shape.lines.back().vertices.empty())
                    continue;
                const float y = (view * (hoop->offset + hoop->shape.lines.back().vertices.back().position())).y;
                processor.addOuterDim(1, Vector2(box[0], y), Vector2(box[2], y), 0.02f, 4, 0);
            }
        }
        // Couplers and their label at the rightmost one.
        CouplerCollection couplers;
        couplers.view = view;
        // Section 3-3 sorts bars by z and 4-4 by x, matching the direction each one looks along;
        // the side bars added below follow the same choice.
        const int axis = number == 4 ? 2 : 0;
        couplers.addGroup(verticalCornerBars, axis);
        couplers.addGroup(number == 4 ? verticalBSideBars : verticalHSideBars, axis);
        // The anchor shifts each point equally, so it does not affect which one is rightmost. X
        // and Y below take it off again and return to view metres.
        for (Vector3& p : couplers.points)
            p += anchor;
        if (!couplers.points.empty()) {
            const Vector3 right = *std::max_element(couplers.points.begin(), couplers.points.end(),
                                                    [](const Vector3& a, const Vector3& b) { return a.x < b.x; });
            const float X = (right.x - anchor.x) / 1000, Y = (right.y - anchor.y) / 1000;
            // The width allowed for the text, from the same 0.7 and 0.1 that are passed to the
            // label: (4.9 + 2) * 0.1 = 0.69. The range therefore reaches from X - 1.19 to X + 0.7.
            const float a = (0.7f * 7 + 2) * 0.1f;
            // A second place for the label, mirrored above the coupler: Y + 0.52 to Y + 0.72
            // instead of Y - 0.72 to Y - 0.52.
            DimLabelAlternative above;
            above.rangeLow = Vector2(X - 0.5f - a, Y + 0.52f);
            above.rangeHigh = Vector2(X + 0.7f, Y + 0.72f);
            above.position = Vector2(X + 0.02f, Y + 0.02f);
            DimLabel& label = processor.addLineLabel(
                makeLeaderLabel(Vector3(X, Y, 0), Vector2(X, Y), Vector2(X - 0.5f - a, Y - 0.72f),
                                Vector2(X + 0.7f, Y - 0.52f), u"直螺纹套筒连接", 0.1f, 0.7f, 3, Vector2(0, 0), &above));
            label.mergeable = 0;
        }
        // Uses the bars gathered by both addGroup calls, so it must follow them. The group is
        // empty when no bar qualified, and then nothing is drawn.
        if (const auto joined = detachedGroup(couplers.bars)) {
            drawObjectView(view, document, "灌浆套筒", anchor, joined.get(), nullptr, false, false, ViewClipBox{}, false);
            addAnchorPlateDims(view, processor, *joined, true, false, false, true, ViewClipBox{});
        }
    } else {
        // Bar ends bent into the head, on the half nearer to the viewer.
        std::vector<std::shared_ptr<RebarData>> ends;
        // The viewer of the back and left views stands on the negative side of the axis, so those
        // two collect plates below 0 and the front and right views those above 0.
        const int axis = number < 2 ? 2 : 0;
        const bool negative = number == 1 || number == 2;
        collectBarsByEndPlateSide(ends, verticalCornerBars, axis, negative);
        collectBarsByEndPlateSide(ends, number < 2 ? verticalBSideBars : verticalHSideBars, axis, negative);
        if (const auto endGroup = detachedGroup(ends)) {
            const Vector3 e = drawingBounds.getHalfSize();
            // Clips the bars to the column head, from 0.1 below columnHeight() to 0.1 above 2 *
            // e.y. As e.y is half the height, this assumes that the bounds start at y = 0.
            ViewClipBox head;
            head.min = Vector3(-e.x, columnHeight() - 0.1f, -e.z);
            head.max = Vector3(e.x, 2 * e.y + 0.1f, e.z);
            drawObjectView(view, document, "灌浆套筒", anchor, endGroup.get(), nullptr, false, false, head, false);
        }
        // The objects linked to the anchor plates (grout sleeves and their pipes).
        std::vector<std::shared_ptr<RebarData>> linked;
        // Either pipe of a plate may be absent, so each is tested on its own before it joins the
        // list.
        for (const RebarBatch* group : {verticalCornerBars, verticalBSideBars, verticalHSideBars})
            if (group)
                for (const auto& plate : group->collectAnchorPlates())
                    for (const auto& pipe : {plate->nearPipe, plate->farPipe})
                        if (pipe)
                            linked.push_back(pipe);
        if (const auto linkedGroup = detachedGroup(linked)) {
            drawProjectedOutlineView(view, document, "灌浆套筒", anchor, linkedGroup.get(), ViewClipBox{}, "BYLAYER");
            addRebarSectionDims(view, processor, *linkedGroup, true, false, false, true, ViewClipBox{}, -1, true);
        }
        // Embedded parts and cable boxes of the face.
        const std::shared_ptr<Column2D_Data> section = findDrawingSetting();
        ElevationFaceContext face{number, section.get(), view, anchor, &document, &processor, false, this};
        if (section) {
            // The index is what tells the three part groups apart in their legend marks.
            face.drawEmbeddedParts(holdingParts, 0);
            face.drawEmbeddedParts(mj2Parts, 1);
            face.drawEmbeddedParts(mj3Parts, 2);
            face.drawCableBoxes();
        }
        // Reached when the bars were left without dimensions (see `dims`) and the face has no
        // parts either. The test needs the final value of `drawn`, so it must come after the draw
        // calls above.
        if (!s.mVerticalRebarExtend && s.mColumnType == 1 && !face.drawn)
            processor.sideOptions = {3, 11, 11, 3};
    }

    // Marks of sections 1-1 and 2-2 in the front elevation.
    if (number == 0) {
        // Section 1-1 is marked at height 0.8 and 2-2 at 0.1; a hollow column gets only the first.
        // The anchor is divided by 1000 because the marks are placed in metres.
        addSpanSectionMarks(view, processor, document, anchor / 1000.0f, Vector3(lo.x, 0.8f, lo.z + 0.05f),
                            Vector3(hi.x, 0.8f, lo.z + 0.05f), 1, t, drawingTextSize);
        if (s.mColumnType != 1)
            addSpanSectionMarks(view, processor, document, anchor / 1000.0f, Vector3(lo.x, 0.1f, lo.z + 0.05f),
                                Vector3(hi.x, 0.1f, lo.z + 0.05f), 2, t, drawingTextSize);
    }
    const auto& F = processor.memberExtent;  // left, top, right, bottom
    // The face mark goes at the middle of the member frame's top edge: the point is found in
    // metres, scaled, and only then moved by the anchor.
    document.addInsert(Vector3((F[0] + F[2]) / 2, F[1], 0) * 1000.0f + anchor, "详细标注", "mian_c_0", faceMarkScale(drawingScale), 0.0f,
                       Vector3(0, 0, 1));
    return closeColumnView(processor, document, anchor, kElevations[number].caption);
}

}  // namespace zel
