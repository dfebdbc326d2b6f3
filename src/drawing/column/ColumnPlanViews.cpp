// The top view "俯视图" and the bottom view "仰视图" of the column sheet: outline, key slot,
// installation direction, bars, rings, grout sleeves, vent pipe, face tags and marks, section
// marks and the cage of a hollow column, with their dimensions.
#include "column/Column2.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "catalogue/Column2D_Data.h"
#include "column/ColumnSetting2.h"
#include "drawing/column/ColumnViewContext.h"
#include "drawing/column/ColumnViewSteps.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxf/PrintedTextWidth.h"
#include "dxf/PolarDimensions.h"
#include "dxfrw/DRW_Entities.h"
#include "layout/DimProcessor.h"
#include "layout/ViewMatrices.h"
#include "model/ObjectRotation.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Side options shared by the top and bottom views, applied through setProcessorRows.
constexpr std::array<int32_t, 4> kPlanViewStyles{2, 2, 18, 1};

// The cage rectangle of a hollow column inside the view box, as rectangle dimensions.
void addCageDims(DimProcessor& processor, const ColumnSetting2& s)
{
    const auto& box = processor.frameExtent;  // min x, max y, max x, min y
    const float k = s.mOutSideThickness;
    Vector2 lo(box[0] + k, box[3] + k), hi(box[2] - k, box[1] - k);
    // Turns the rectangle into a square that fits both directions: edges of x ±0.25 and y ±0.35
    // become ±0.25 each way. This needs a frame centred on the view origin, because x and y limits
    // are mixed.
    if (s.mCavityHoleType == 1) {
        const float a = std::max(lo.x, lo.y), b = std::min(hi.x, hi.y);
        lo = Vector2(a, a);
        hi = Vector2(b, b);
    }
    addRectangleDims(processor, lo, hi);
}

// The four longitudinal groups in drawing order, each present one once.
std::vector<const RebarBatch*> longitudinalGroups(const Column2& c)
{
    std::vector<const RebarBatch*> out;
    // Null groups are dropped here, so callers can use each entry without a test.
    for (const RebarBatch* g : {c.verticalCornerBars, c.verticalBSideBars, c.verticalHSideBars, c.verticalAddedBars})
        if (g)
            out.push_back(g);
    return out;
}

// Joins the bars of the four groups in one list, so that the sleeves are drawn and dimensioned as
// a single group.
std::vector<std::shared_ptr<RebarData>> combinedVerticalBars(const Column2& c)
{
    std::vector<std::shared_ptr<RebarData>> out;
    for (const RebarBatch* g : longitudinalGroups(c)) {
        const auto bars = g->copyRebarList(true);
        out.insert(out.end(), bars.begin(), bars.end());
    }
    return out;
}

// Splits the column at mid-height and adds 0.1 beyond the end face, so that parts at or slightly
// past the end are not clipped. For bounds from 0 to 3 the upper box covers 1.5 to 3.1 and the
// lower -0.1 to 1.5.
ViewClipBox halfBox(const Column2& c, bool upper)
{
    const Vector3 lo = c.drawingBounds.getMinimum(), hi = c.drawingBounds.getMaximum();
    const float cy = c.drawingBounds.getCenter().y;
    ViewClipBox box;
    box.min = upper ? Vector3(lo.x, cy, lo.z) : Vector3(lo.x, lo.y - 0.1f, lo.z);
    box.max = upper ? Vector3(hi.x, hi.y + 0.1f, hi.z) : Vector3(hi.x, cy, hi.z);
    return box;
}

// The spacings are stored in the order left, right, bottom, top; the bottom view reads entry 1
// again to place its vent pipe note.
void setProcessorRows(DimProcessor& processor, float left, float right, float bottom, float top)
{
    processor.rowSpacing[0] = left;
    processor.rowSpacing[1] = right;
    processor.rowSpacing[2] = bottom;
    processor.rowSpacing[3] = top;
    for (size_t i = 0; i < 4; ++i)
        processor.sideOptions[i] = uint32_t(kPlanViewStyles[i]);
}

// The key slot's outline and its rectangle dimensions.
void drawKeySlot(const std::vector<Vector3>& triangles, DXF_IO& document, const Matrix4& view, const Vector3& anchor,
                 DimProcessor& processor)
{
    // The dimensions need the extent that the outline call fills in, so they are added only when
    // it reports success.
    std::array<float, 4> e{};
    if (drawKeySlotOutline(triangles, document, view, anchor, e))
        addRectangleDims(processor, Vector2(e[0], e[1]), Vector2(e[2], e[3]));
}

}  // namespace

// The outline comes first because its extent sets up the processor. Key slot, bars, rings and cage
// then add their dimensions to it, the face tags are placed around the member frame, and closing
// the view comes last.
Vector2 Column2::drawTopView(DXF_IO& document, const Vector3& anchor)
{
    const float t = drawingUnit;
    const Vector3 R = drawingOrigin;
    const Matrix4 view = columnViewMatrix(*this, 1, Vector3(R.x, 2 * R.y + 0.1f, R.z));
    // A second plan matrix, used only for the section dimensions of the bars: its plane lies 1 cm
    // above columnHeight(), while the drawing itself looks from higher up.
    const Matrix4 headPlane = columnViewMatrix(*this, 1, Vector3(R.x, columnHeight() + 0.01f, R.z));
    const std::array<float, 4> outline = drawColumnOutline(*this, document, view, anchor);
    DimProcessor processor;
    setupViewDimensions(view, processor, outline);
    setProcessorRows(processor, 4.2f, 4.2f, 4.2f, 3.0f);

    drawKeySlot(topKeyHoleVertices, document, view, anchor, processor);

    // Installation direction, turned with the column.
    {
        Vector3 axis;
        float angle = 0;
        // Fills both axis and angle by reference, so it has to run before the insert.
        rotateAboutAxis(*this, axis, angle);
        // The double modulo brings negative angles into 0 to 359 as well: -300 + 270 = -30, then +
        // 360 = 330. A mark angle of 90 gives 360 and so 0.
        const float turn = float(((orientationMarkAngle + 270) % 360 + 360) % 360) * std::numbers::pi_v<float> / 180;
        Vector3 at = view * Vector3::ZERO * 1000.0f + anchor;
        // The projection leaves a depth in z; replacing it keeps the mark at the drawing's own
        // level.
        at.z = anchor.z;
        // With no rotation the returned axis may say nothing useful, so the z axis is used.
        document.addInsert(at, "PC-安装方向", "plate_direction", drawingTextSize * 0.3f, turn + angle,
                           angle != 0 ? axis : Vector3(0, 0, 1));
    }

    const std::shared_ptr<Column2D_Data> section = findDrawingSetting();
    // Also false when there is no section data. Bar positions are then still collected, but the
    // polar dimensions below need the section and are left out.
    const bool rectangular = section && !section->isCycle;
    const ColumnSetting2& s = *setting;
    const auto occluder = bodyOccluder(*this);
    // Collected over the bar groups, so that a round column gets one common set of polar
    // dimensions and not one set for each group.
    PolarPointMap keys;
    // A hollow column whose bars do not extend shows neither bars nor lifting rings from above.
    if (s.mColumnType != 1 || s.mVerticalRebarExtend) {
        for (const RebarBatch* group : longitudinalGroups(*this)) {
            const auto copy = detachedGroup(group);
            if (!copy)
                continue;
            drawProjectedLinesView(view, document, "PC-纵筋", anchor, copy.get(), occluder, 0, 0, ViewClipBox{},
                                   "BYLAYER");
            if (rectangular)
                addRebarSectionDims(headPlane, processor, *copy, true, false, false, true, ViewClipBox{}, -1, false);
            else
                collectBarPositions(view, copy.get(), keys);
        }
        if (const auto rings = detachedGroup(liftingRings)) {
            drawProjectedLinesView(view, document, "PC-吊环", anchor, rings.get(), occluder, 0, 0, ViewClipBox{},
                                   "BYLAYER");
            addRebarBatchDims(view, processor, *rings, false, true, true, false, ViewClipBox{}, 0, false, true, 0);
            std::vector<LabelLine> bands, lines;
            addLabelGuides(processor, bands, lines, true);
            // Shifts only this local copy of the guides by 3 units; the processor's frame stays as
            // it was.
            bands[0].start.y -= 3 * t, bands[0].end.y -= 3 * t;
            lines[0].start.x -= 3 * t, lines[0].end.x -= 3 * t;
            const Vector2 p1 = bands[0].start, p2 = bands[0].end;
            for (const auto& bar : liftingRings->copyRingRebarList()) {
                // Only RebarData_Ring carries the ring name, so bars of another type get no label.
                const auto* ring = dynamic_cast<const RebarData_Ring*>(bar.get());
                if (!ring)
                    continue;
                const Vector3 P = view * ring->offset;
                // The leader goes straight up or down from the ring to the middle of the band,
                // since both ends use P.x.
                processor.addLineLabel(makeLeaderLabel(Vector3(P.x, P.y, 0), Vector2(P.x, (p1.y + p2.y) / 2), p1, p2,
                                                       VORN::UTFString(ring->ringName).asWStr(), drawingScale * 0.0025f,
                                                       0.85f, 0, Vector2(0, 0)));
            }
        }
    }
    if (!keys.empty() && section) {
        // The caller owns the document, so the shared pointer has a deleter that does nothing. It
        // must not be kept beyond this call.
        std::shared_ptr<DXF_IO> shared(&document, [](DXF_IO*) {});
        // For a round section size_x is the diameter, hence the half.
        writePolarDimensions(shared, anchor, Vector3::ZERO, keys, section->size_x * 0.5f, t, false);
    }

    // Grout sleeves of the upper half.
    if (const auto all = detachedGroup(combinedVerticalBars(*this)))
        drawObjectView(view, document, "灌浆套筒", anchor, all.get(), nullptr, false, false, halfBox(*this, true),
                       false);

    if (s.mColumnType == 1) {
        // The hoops of a hollow column are shown whether or not its bars extend.
        if (const auto hoopCopy = detachedGroup(hoops))
            drawProjectedLinesView(view, document, "PC-箍筋", anchor, hoopCopy.get(), occluder, 0, 0, ViewClipBox{},
                                   "BYLAYER");
        addCageDims(processor, s);
    }

    // Face tags and face marks around the label frame.
    const auto& F = processor.memberExtent;  // left, top, right, bottom
    // Order left, top, right, bottom, unlike frameExtent, which starts with the minimum x and ends
    // with the minimum y.
    const float L = F[0], T = F[1], Rt = F[2], B = F[3];
    // Again a pointer that does not own the document; the context must not outlive this method.
    const ColumnViewContext context{this, std::shared_ptr<DXF_IO>(&document, [](DXF_IO*) {}), anchor};
    context.drawFaceTag(u"左", Vector3(L - 1.2f * t, (T + B) / 2, 0));
    context.drawFaceTag(u"右", Vector3(Rt + 1.2f * t, (T + B) / 2, 0));
    context.drawFaceTag(u"正", Vector3((L + Rt) / 2, B - 1.2f * t, 0));
    context.drawFaceTag(u"背", Vector3((L + Rt) / 2, T + 1.2f * t, 0));
    // The marks sit on the frame edges, moved 2 units from the middle so that they stay clear of
    // the face tags, which keep the middle.
    const std::pair<const char*, Vector3> marks[4] = {
        {"mian_m_3", Vector3(L, (T + B) / 2 - 2 * t, 0)},
        {"mian_m_1", Vector3(Rt, (T + B) / 2 - 2 * t, 0)},
        {"mian_m_0", Vector3((L + Rt) / 2 - 2 * t, T, 0)},
        {"mian_m_2", Vector3((L + Rt) / 2 - 2 * t, B, 0)},
    };
    for (const auto& [name, at] : marks)
        document.addInsert(at * 1000.0f + anchor, "详细标注", name, faceMarkScale(drawingScale), 0.0f, Vector3(0, 0, 1));

    // Cuts 3-3 (0.05 inside the back face) and 4-4 (0.05 inside the right face).
    const Vector3 lo = drawingBounds.getMinimum(), hi = drawingBounds.getMaximum();
    // The end points are given in column coordinates and projected by the view; their height does
    // not matter in plan, so 0 is used. The z of 3-3 matches the section marks in the front
    // elevation.
    addSpanSectionMarks(view, processor, document, anchor / 1000.0f, Vector3(lo.x, 0, lo.z + 0.05f),
                        Vector3(hi.x, 0, lo.z + 0.05f), 3, t, drawingTextSize);
    addSpanSectionMarks(view, processor, document, anchor / 1000.0f, Vector3(hi.x - 0.05f, 0, hi.z),
                        Vector3(hi.x - 0.05f, 0, lo.z), 4, t, drawingTextSize);

    drawCageLine(document, anchor);
    return closeColumnView(processor, document, anchor, "俯视图");
}

// Follows the same order as the top view, but works with the lower half of the column and adds the
// sleeve diameters and the vent pipe note. Bars and rings are shown only for a hollow column with
// extended bars.
Vector2 Column2::drawBottomView(DXF_IO& document, const Vector3& anchor)
{
    const float t = drawingUnit;
    const Vector3 R = drawingOrigin;
    const Matrix4 view = columnViewMatrix(*this, 10, Vector3(R.x, 0.1f, R.z));
    const std::array<float, 4> outline = drawColumnOutline(*this, document, view, anchor);
    DimProcessor processor;
    setupViewDimensions(view, processor, outline);
    setProcessorRows(processor, 2.5f, 2.5f, 2.5f, 2.5f);

    drawKeySlot(bottomKeyHoleVertices, document, view, anchor, processor);
    const std::shared_ptr<Column2D_Data> section = findDrawingSetting();
    const bool rectangular = section && !section->isCycle;
    const ColumnSetting2& s = *setting;
    const auto occluder = bodyOccluder(*this);

    // Grout sleeves of the lower half with their positions and grout pipes.
    const ViewClipBox lower = halfBox(*this, false);
    if (const auto all = detachedGroup(combinedVerticalBars(*this))) {
        drawObjectView(view, document, "灌浆套筒", anchor, all.get(), nullptr, false, false, lower, false);
        if (rectangular)
            addAnchorPlateDims(view, processor, *all, true, false, false, true, lower);
        std::vector<std::shared_ptr<RebarData>> pipes;
        // The pipes are taken from the corner bars alone, and each plate may have one, both or
        // none.
        if (verticalCornerBars)
            for (const auto& plate : verticalCornerBars->collectAnchorPlatesOfType(true))
                for (const auto& pipe : {plate->nearPipe, plate->farPipe})
                    if (pipe)
                        pipes.push_back(pipe);
        if (const auto pipeGroup = detachedGroup(pipes))
            drawProjectedLinesView(view, document, "灌浆套筒", anchor, pipeGroup.get(), nullptr, 0, 0, ViewClipBox{},
                                   "BYLAYER");
    }

    // Sleeve diameters beside the guide lines (corner and B-face bars) and in the band (H-face).
    if (rectangular) {
        // Fresh guides, then moved by 3 units; the shift does not reach the guides used elsewhere
        // in the view.
        std::vector<LabelLine> bands, lines;
        addLabelGuides(processor, bands, lines, true);
        bands[0].start.y -= 3 * t, bands[0].end.y -= 3 * t;
        lines[0].start.x -= 3 * t, lines[0].end.x -= 3 * t;
        // The context is used twice: first with vertical lines only, for corner and B bars, then
        // with the one horizontal band.
        BarLabelContext labels;
        labels.view = view;
        labels.processor = &processor;
        labels.textHeight = drawingScale * 0.0025f;
        labels.vertical = lines;
        for (const RebarBatch* group : {verticalCornerBars, verticalBSideBars})
            if (group)
                for (const auto& bar : group->copyRebarList(true))
                    addAnchorPlateDiameterLabel(labels, *bar, true);
        // Without this the H bar labels could still be placed on the vertical lines.
        labels.vertical.clear();
        labels.horizontal = {bands[0]};
        if (verticalHSideBars)
            for (const auto& bar : verticalHSideBars->copyRebarList(true))
                addAnchorPlateDiameterLabel(labels, *bar, true);
    }

    // The vent pipe and its label at the right guide line.
    if (airOutlets) {
        const auto vents = airOutlets->copyRebarList(false);
        // The note's leader starts at the first vertex of the first pipe, so the pipe is skipped
        // if it has none.
        if (!vents.empty() && !vents.front()->shape.lines.empty() &&
            !vents.front()->shape.lines.front().vertices.empty()) {
            const RebarData& vent = *vents.front();
            // The outline projection places every bar where its owner stands in the building; the
            // pipe belongs in the column's own view, as its label's point below: the view takes
            // that placement out again.
            Matrix4 ventView = view;
            // A pipe without an owner has no placement to take out, and the plain view is used.
            if (const BaseObject* owner = vent.getOwner()) {
                Vector3 position = Vector3::ZERO, scale(1, 1, 1);
                VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
                owner->worldTransform(position, orientation, scale);
                Matrix4 placement;
                placement.makeTransform(position, scale, orientation);
                // The inverse stands on the right because the placement is the first thing applied
                // to a point: view * inverse * placement leaves just the view.
                ventView = view * placement.inverse();
            }
            if (const auto ventGroup = detachedGroup(vents))
                drawProjectedOutlineView(ventView, document, "PC-通气孔", anchor, ventGroup.get(), ViewClipBox{},
                                         "BYLAYER");
            // With a row spacing of 2.5 this is 5.3 units right of the frame.
            const float gx = processor.frameExtent[2] + (processor.rowSpacing[1] + 2.8f) * t;
            Vector3 P = view * (vent.offset + vent.shape.lines.front().vertices.front().position());
            // Drops the projected depth so that the leader lies flat.
            P.z = 0;
            // The leader bends 3.3 units right of the frame and 4 units below the pipe, then runs
            // 6 units level; the note is centred 4 units along and 0.8 above that level part.
            const Vector3 Q(gx - 2 * t, P.y - 4 * t, 0);
            document.addPolyline({P * 1000.0f + anchor, Q * 1000.0f + anchor, (Q + Vector3(6 * t, 0, 0)) * 1000.0f + anchor},
                                 "PC-dim1", 0.0f, "BYLAYER", 256);
            // Radius in metres to diameter in millimetres: 0.025 gives 50.
            const long diameter = std::lround(double(vent.radius) * 2000.0);
            const Vector3 noteAt = Vector3(Q.x + 4 * t, Q.y + 0.8f * t, 0);
            const std::string note = "Φ" + std::to_string(diameter) + "PVC通气管";
            document.addMText(note, noteAt * 1000.0f + anchor, 8 * t * 1000.0f, t * 1000.0f, t * 1000.0f, "PC-dim1",
                              0.0f, 256, 5);
            // The note as wide as it prints: the view's labels are placed off it.
            const float noteWidth = float(printedTextWidth(note, double(t)));
            processor.addAvoidBox(Vector2(noteAt.x, noteAt.y), noteWidth, 1.2f * t, 5);
            // The same 1.2-unit-high box as the avoid box above, now as corners in drawing
            // millimetres: half the height is 0.6 units either side of the centre. The two must
            // change together.
            const Vector3 low = (noteAt - Vector3(noteWidth / 2, 0.6f * t, 0)) * 1000.0f + anchor;
            const Vector3 high = (noteAt + Vector3(noteWidth / 2, 0.6f * t, 0)) * 1000.0f + anchor;
            processor.writtenTextBoxes.push_back({double(low.x), double(low.y), double(high.x), double(high.y)});
        }
    }

    if (s.mColumnType == 1) {
        // For a hollow column this switch decides what gets dimensioned: extended bars bring bar
        // and ring dimensions, otherwise the hoops take them below.
        if (s.mVerticalRebarExtend) {
            for (const RebarBatch* group : longitudinalGroups(*this))
                if (const auto copy = detachedGroup(group)) {
                    drawProjectedLinesView(view, document, "PC-纵筋", anchor, copy.get(), occluder, 0, 0,
                                           ViewClipBox{}, "BYLAYER");
                    // A round column shows its bars here without dimensions.
                    if (rectangular)
                        addRebarBatchDims(view, processor, *copy, true, false, false, true, ViewClipBox{}, -1, false,
                                          true, 0);
                }
            if (const auto rings = detachedGroup(liftingRings)) {
                drawProjectedLinesView(view, document, "PC-吊环", anchor, rings.get(), occluder, 0, 0, ViewClipBox{},
                                       "BYLAYER");
                addRebarBatchDims(view, processor, *rings, false, true, true, false, ViewClipBox{}, 0, false, true, 0);
            }
        }
        if (const auto hoopCopy = detachedGroup(hoops)) {
            drawProjectedLinesView(view, document, "PC-箍筋", anchor, hoopCopy.get(), occluder, 0, 0, ViewClipBox{},
                                   "BYLAYER");
            // The hoops are dimensioned only when the bars above were not, so the two sets do not
            // compete for the same rows.
            if (!s.mVerticalRebarExtend && rectangular)
                addRebarBatchDims(view, processor, *hoopCopy, false, true, true, false, ViewClipBox{}, -1, true, true,
                                  0);
        }
        // The cage dimensions do not depend on the hoops or on the bars extending.
        addCageDims(processor, s);
    }

    drawCageLine(document, anchor);
    return closeColumnView(processor, document, anchor, "仰视图");
}

}  // namespace zel
