// The plan view "俯视图" and the front view "正视图" of a beam's detail sheet, drawn from the
// sheet snapshot's copies.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "drawing/SheetViewFit.h"
#include "drawing/beam/BeamSheetViews.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "geometry/MoveableMesh.h"
#include "layout/BarTubeModel.h"
#include "layout/DimProcessor.h"
#include "layout/GeometryBounds.h"
#include "layout/HiddenLineMesh.h"
#include "layout/RebarViewProjection.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// The pointer is borrowed and null when the beam has no such group. Code here that uses a group
// directly tests it first, while the layer tables hand it to drawBeamBarGroup as it is.
RebarBatch* beamSlotGroup(const BeamSheetContext& context, BeamBarSlot slot)
{
    return context.data().group(static_cast<int>(slot));
}

// The body box through the view: (bx0, by0) - (bx1, by1) with bx0 < bx1, by0 < by1.
std::array<float, 4> beamBodyBoxInView(const BeamSheetContext& context, const Matrix4& view)
{
    const auto& mesh = context.data().bodyMesh;
    // Without usable bounds the box shrinks to a point at the origin; callers get no other sign of
    // it.
    if (!mesh || mesh->getBounds().isNull())
        return {0, 0, 0, 0};
    const Vector3 a = view * mesh->getBounds().getMinimum(), b = view * mesh->getBounds().getMaximum();
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The list is flat, two points in a row for one segment: points 0 and 1, then 2 and 3. Five points
// give two pairs and the last is dropped; a null or empty list gives none. Comparing i + 1 with
// the size avoids the wrap-around that size() - 1 would have on an empty list.
std::vector<std::pair<Vector2, Vector2>> beamSegmentPairs(const SharedSegment2DList& segments)
{
    std::vector<std::pair<Vector2, Vector2>> pairs;
    if (segments)
        for (size_t i = 0; i + 1 < segments->size(); i += 2)
            pairs.emplace_back((*segments)[i], (*segments)[i + 1]);
    return pairs;
}

// The corners may come in any order. Each side is widened by half a millimetre, so a strip 1 mm
// thick takes in points over 2 mm.
bool beamPointInBox(const Vector2& p, float x0, float y0, float x1, float y1)
{
    constexpr float g = 0.0005f;
    return p.x >= std::min(x0, x1) - g && p.x <= std::max(x0, x1) + g && p.y >= std::min(y0, y1) - g &&
           p.y <= std::max(y0, y1) + g;
}

// x dimension: the vertical span of the component box at x, on the bottom (0) or top (1) row.
void beamXDim(DimProcessor& dp, int side, float x, float band = 0.02f)
{
    // Entries 3 and 1 are the lower and upper y of the frame. They are read at the call, so a
    // later change of frameExtent, such as drawFrontView makes for the simple dimensions, is not
    // in the spans already passed.
    dp.addOuterDim(side, Vector2(x, dp.frameExtent[3]), Vector2(x, dp.frameExtent[1]), band, 4, 0);
}

// y dimension: the horizontal span of the component box at y, on the left (0) or right (1) row.
void beamYDim(DimProcessor& dp, int side, float y, float band = 0.02f)
{
    // Entries 0 and 2 are the lower and upper x of the frame, read at the call as in beamXDim.
    dp.addOuterDim(side, Vector2(dp.frameExtent[0], y), Vector2(dp.frameExtent[2], y), band, 4, 0);
}

// Left strip, right strip and bottom edge of the outline (plan view).
void addBeamSegmentPointDims(DimProcessor& dp, const SharedSegment2DList& outline, const std::array<float, 4>& box)
{
    if (!outline || outline->size() < 2)
        return;
    const auto pairs = beamSegmentPairs(outline);
    const auto [bx0, by0, bx1, by1] = box;
    // The end strips are the outer 100 mm at full height: for a body from x = -3 to 3 they are -3
    // to -2.9 and 2.9 to 3.
    dp.addSegmentEndDims(pairs, true, false, Vector2(bx0, by0), Vector2(bx0 + 0.1f, by1));
    dp.addSegmentEndDims(pairs, false, true, Vector2(bx1 - 0.1f, by0), Vector2(bx1, by1));
    const float cy = (dp.memberExtent[1] + dp.memberExtent[3]) / 2;
    // Goes over single points, not pairs, so a corner shared by two segments is passed on twice.
    for (const Vector2& p : *outline)
        if (beamPointInBox(p, bx0, by0, bx1, by0 + 0.001f) && p.y < cy)
            beamXDim(dp, 0, p.x);
}

// The bars of the first layer section, or the group's own when the beam has no layer record.
RebarBatch* beamFirstLayerBars(const BeamSheetContext& context)
{
    const BeamSheetDrawingData& data = context.data();
    // An empty first layer entry also falls back to the whole group. Either way the pointer is
    // borrowed from the drawing data.
    if (!data.layerGroups.empty() && data.layerGroups.front())
        return data.layerGroups.front().get();
    return beamSlotGroup(context, BeamBarSlot::BottomBars);
}

// Only adds dimensions to dp and draws nothing, one for each bar at its offset seen through the
// view. The plan view asks for plain x dimensions on the top row, the front view for extent span
// dimensions.
void beamRingPositions(const BeamSheetContext& context, const Matrix4& view, DimProcessor& dp, bool spanDim)
{
    RebarBatch* rings = beamSlotGroup(context, BeamBarSlot::LiftingRings);
    if (!rings)
        return;
    for (const auto& bar : rings->copyRebarList(false)) {
        const Vector3 p = view * bar->offset;
        if (spanDim)
            dp.addExtentSpanDim(1, Vector2(p.x, p.y), 4, 0.02f);
        else
            beamXDim(dp, 1, p.x);
    }
}

// Anchor heads of the longitudinal and torsion bars: heads with the layer's line type, sleeves
// (type 3) dashed, each list in a block of its own.
void drawBeamFrontAnchorHeads(const BeamSheetContext& context, DXF_IO& document, const Matrix4& view,
                              const Vector3& viewPoint)
{
    RebarBatch* longitudinal = beamSlotGroup(context, BeamBarSlot::BottomBars);
    // The longitudinal group supplies the view input for all heads, those of the torsion bars
    // included, so without it nothing is drawn.
    if (!longitudinal)
        return;
    std::vector<std::shared_ptr<AnchorPlate>> plates = longitudinal->collectAnchorPlates();
    if (RebarBatch* torsion = beamSlotGroup(context, BeamBarSlot::SideBars)) {
        auto more = torsion->collectAnchorPlates();
        plates.insert(plates.end(), more.begin(), more.end());
    }
    // These lists hold plain pointers; the shared pointers in plates keep the heads alive until
    // the function ends.
    std::vector<AnchorPlate*> heads, sleeves;
    for (const auto& plate : plates)
        (plate->type == 3 ? sleeves : heads).push_back(plate.get());
    const TubeViewInput input = batchViewInput(*longitudinal, view, nullptr);
    for (const auto& [list, lineType] : {std::pair{&heads, "BYLAYER"}, std::pair{&sleeves, "DASHED"}}) {
        // An empty list is skipped so that it leaves no empty block behind.
        if (list->empty())
            continue;
        // A fresh mesh with nothing put into it, so no other part of the beam hides the heads.
        HiddenLineMesh noHiding;
        ProjectionResult set = projectAnchorPlates(noHiding, *list, input, nullptr, nullptr);
        // viewPoint goes in unscaled because it is already in millimetres in this file's views.
        document.beginBlock({}, DRW_Coord(viewPoint.x, viewPoint.y, viewPoint.z), "PC-锚固头", true);
        mergeOverlappingBitMasks(std::move(set), document, "PC-锚固头", lineType);
        document.endBlock();
    }
}

}  // namespace

// Returns (0, 0) and draws nothing without a snapshot. Bars, plates and marks are drawn first and
// the holes last, with dimensions collected in dp on the way; finishBeamView then closes the view
// with the filled dp.
Vector2 drawPlanView(const BeamSheetContext& context, DXF_IO& document, const Vector3& viewPoint)
{
    if (!context.snapshot)
        return Vector2(0, 0);
    const Vector3 p = beamViewReferencePoint(context);
    const Matrix4 M = beamViewMatrix(context, 1, Vector3(p.x, 2 * p.y + 0.1f, p.z));
    SharedSegment2DList S;
    const auto E = drawBeamOutlineBlock(context, document, M, viewPoint, false, S, nullptr);

    DimProcessor dp;
    // Has to come before any dimension is added, as the helpers read memberExtent and frameExtent
    // from dp.
    prepareViewDimensions(context, M, dp, E);
    dp.rowSpacing[0] = 4.2f, dp.rowSpacing[1] = 4.2f, dp.rowSpacing[2] = 4.2f, dp.rowSpacing[3] = 3.0f;
    dp.sideOptions = {3, 2, 2, 2};
    addBeamSegmentPointDims(dp, S, beamBodyBoxInView(context, M));

    // The installation direction 80 mm before the start end.
    const Vector3 d = M * Vector3(-0.08f, 0, 0);
    // d is in metres and viewPoint in millimetres, so only d is multiplied by 1000: d.x = -0.08
    // lands 80 mm left of the view point.
    document.addInsert(Vector3(d.x * 1000.0f + viewPoint.x, d.y * 1000.0f + viewPoint.y, viewPoint.z),
                       "PC-安装方向", "plate_direction", float(0.3 * double(context.sheetSymbolUnit)),
                       context.snapshot->orientation.angle, Vector3(0, 0, 1));

    // The bars of the first layer with their anchor heads; the groups are copies, never swapped.
    if (beamSlotGroup(context, BeamBarSlot::BottomBars)) {
        // The layer record is consulted only when the beam has bottom bars at all; a record alone
        // draws nothing.
        RebarBatch* first = beamFirstLayerBars(context);
        drawBeamBarGroup(context, document, M, viewPoint, first, "PC-纵筋");
        drawBeamAnchorHeads(context, document, M, viewPoint, first);
    }
    if (RebarBatch* haunch = beamSlotGroup(context, BeamBarSlot::HaunchBars)) {
        drawBeamBarGroup(context, document, M, viewPoint, haunch, "PC-附加钢筋");
        drawBeamAnchorHeads(context, document, M, viewPoint, haunch);
    }
    drawBeamConsolidatePlates(context, document, M, viewPoint, dp, 3.0f, 4.2f);
    const std::pair<BeamBarSlot, const char*> groups[] = {
        {BeamBarSlot::Hoops, "PC-箍筋"},
        {BeamBarSlot::EndBottomHoops, "梁端头底部加强箍筋"},
        {BeamBarSlot::EndUHangers, "梁端头加强U形吊筋"},
        {BeamBarSlot::AdditionalHoops, "PC-箍筋"},
        {BeamBarSlot::LiftingRings, "PC-吊环"},
    };
    for (const auto& [slot, layer] : groups)
        drawBeamBarGroup(context, document, M, viewPoint, beamSlotGroup(context, slot), layer);
    beamRingPositions(context, M, dp, false);

    const auto& m = dp.memberExtent;  // min x, max y, max x, min y
    const float ex0 = m[0], ey1 = m[1], ex1 = m[2], ey0 = m[3];
    const float xm = beamFaceMarkX(context, M);
    insertBeamFaceMark(document, viewPoint, "mian_c_3", ex0, (ey0 + ey1) / 2, faceMarkScale(context.sheetScale));
    insertBeamFaceMark(document, viewPoint, "mian_c_1", ex1, (ey0 + ey1) / 2, faceMarkScale(context.sheetScale));
    insertBeamFaceMark(document, viewPoint, "mian_m_0", xm, ey1, faceMarkScale(context.sheetScale));
    insertBeamFaceMark(document, viewPoint, "mian_m_2", xm, ey0, faceMarkScale(context.sheetScale));
    insertBeamFaceMark(document, viewPoint, "mian_hach_2", (ex0 + ex1) / 2, ey0, faceMarkScale(context.sheetScale));

    drawBeamBuiltInHoles(context, document, M, viewPoint, dp, BeamHoleView::Plan);
    return finishBeamView(dp, document, viewPoint, "俯视图");
}

// Builds the view in the same order as drawPlanView, with the key grooves, the level lines of the
// simple dimensions and the cut marks added. It returns (0, 0) without a snapshot.
Vector2 drawFrontView(const BeamSheetContext& context, DXF_IO& document, const Vector3& viewPoint)
{
    if (!context.snapshot)
        return Vector2(0, 0);
    const BeamSheetDrawingData& data = context.data();
    const BeamSheetSnapshot& snapshot = *context.snapshot;
    const float u = context.sheetTextUnit, v = context.sheetSymbolUnit;
    const Vector3 p = beamViewReferencePoint(context);
    const Matrix4 M = beamViewMatrix(context, 2, Vector3(p.x, p.y, 0));
    SharedSegment2DList S, K;
    // The second list, K, is requested only in this view; the plan and tie-hole views pass
    // nullptr. Either list may stay null and is tested before use.
    const auto E = drawBeamOutlineBlock(context, document, M, viewPoint, true, S, &K);
    const bool keys = !data.keyIndices.empty();

    DimProcessor dp;
    prepareViewDimensions(context, M, dp, E);
    dp.rowSpacing[0] = 4.2f, dp.rowSpacing[1] = 4.2f, dp.rowSpacing[2] = 4.2f, dp.rowSpacing[3] = 3.0f;
    dp.sideOptions = context.isSimpleMainDim ? std::array<uint32_t, 4>{23, 2, 29, 0}
                                             : std::array<uint32_t, 4>{23, 2, 3, 2};

    // Dimensions of the outline and the key grooves.
    const auto [bx0, by0, bx1, by1] = beamBodyBoxInView(context, M);
    const float cx = (dp.memberExtent[0] + dp.memberExtent[2]) / 2;
    const float cy = (dp.memberExtent[1] + dp.memberExtent[3]) / 2;
    if (S)
        for (const Vector2& q : *S) {
            // The 100 mm at each end is left out here; key groove points near the ends are handled
            // further down from K.
            if (beamPointInBox(q, bx0 + 0.1f, by0, bx1 - 0.1f, by0 + 0.001f) && q.y < cy)
                beamXDim(dp, 0, q.x);
            if (beamPointInBox(q, bx0 + 0.1f, by1 - 0.001f, bx1 - 0.1f, by1) && q.y > cy)
                beamXDim(dp, 1, q.x);
        }
    float top = by1;
    const float Y = data.nodePosition.y, H = data.height;
    // Lowers the limit for inner point dimensions when the beam's top, Y + H, is above
    // -onsiteHeightMiddle. With Y = -0.6, H = 0.5 and a middle height of 0.13, -0.1 is above -0.13
    // and the limit drops by 0.03 + 0.001. The extra millimetre outweighs the half-millimetre
    // tolerance of beamPointInBox, so points exactly on the lowered level stay out.
    if (Y + H > -data.onsiteHeightMiddle)
        top -= Y + H + data.onsiteHeightMiddle + 0.001f;
    for (const SharedSegment2DList& list : {S, K})
        if (list)
            for (const Vector2& q : *list)
                if (beamPointInBox(q, bx0 + 0.1f, by0, bx1 - 0.1f, top))
                    dp.addInnerPointDim(1, q, 0.1f, 0.05f, 4);
    // The full key dimensions and the simple ones below exclude each other through
    // isSimpleMainDim.
    if (keys && K && !context.isSimpleMainDim) {
        for (const Vector2& q : *K) {
            // With a key depth of 0.03 this strip reaches 31 mm in from the left end of the body.
            // One point can give two dimensions: its y on the left row and, when it lies below mid
            // height, its x on the bottom row.
            if (beamPointInBox(q, bx0, by0, bx0 + data.keyHoleDepth + 0.001f, by1)) {
                if (q.x < cx)
                    beamYDim(dp, 0, q.y);
                if (q.y < cy)
                    beamXDim(dp, 0, q.x);
            }
            if (beamPointInBox(q, bx1 - 0.1f, by0, bx1, by1)) {
                // On a very short beam the end strips could overlap; comparing with the middle cx
                // keeps a point's y dimension on the side it is nearer to.
                if (q.x > cx)
                    beamYDim(dp, 1, q.y);
                if (q.y < cy)
                    beamXDim(dp, 0, q.x);
            }
        }
    }
    // The simple form marks two levels only: the beam height and, above it, the onsite height at
    // the edge. With by0 = 0, H = 0.5 and an edge height of 0.15 they are 0.5 and 0.65.
    if (keys && context.isSimpleMainDim) {
        const float y1 = by0 + H, y2 = y1 + data.onsiteHeightEdge;
        // The frame has to reach the upper level; max only ever raises it.
        dp.frameExtent[1] = std::max(dp.frameExtent[1], y2);
        const float L = data.length;
        // The two spans start at x = 0 and go opposite ways, each 0.3 m past half the length: for
        // a length of 6 they end at 3.3 and -3.3.
        dp.addOuterDim(0, Vector2(0, y1), Vector2(L / 2 + 0.3f, y1), 0.1f, 4, 0);
        dp.addOuterDim(0, Vector2(0, y2), Vector2(-L / 2 - 0.3f, y2), 0.1f, 4, 0);
    }

    drawBeamBuiltInHoles(context, document, M, viewPoint, dp, BeamHoleView::Front);
    drawBeamConsolidatePlates(context, document, M, viewPoint, dp, 3.0f, 4.2f);
    const std::pair<BeamBarSlot, const char*> groups[] = {
        {BeamBarSlot::BottomBars, "PC-纵筋"},
        {BeamBarSlot::SideBars, "PC-扭筋"},
        {BeamBarSlot::EndUHangers, "梁端头加强U形吊筋"},
        {BeamBarSlot::EndBottomHoops, "梁端头底部加强箍筋"},
    };
    for (const auto& [slot, layer] : groups)
        drawBeamBarGroup(context, document, M, viewPoint, beamSlotGroup(context, slot), layer);
    drawBeamFrontAnchorHeads(context, document, M, viewPoint);
    drawBeamBarGroup(context, document, M, viewPoint, beamSlotGroup(context, BeamBarSlot::Hoops), "PC-箍筋");
    drawBeamBarGroup(context, document, M, viewPoint, beamSlotGroup(context, BeamBarSlot::AdditionalHoops), "PC-箍筋");
    drawBeamBarGroup(context, document, M, viewPoint, beamSlotGroup(context, BeamBarSlot::LiftingRings), "PC-吊环");
    // After the rings are drawn, their positions are dimensioned as spans of the extent, unlike in
    // the plan view.
    beamRingPositions(context, M, dp, true);
    if (RebarBatch* haunch = beamSlotGroup(context, BeamBarSlot::HaunchBars)) {
        drawBeamBarGroup(context, document, M, viewPoint, haunch, "PC-附加钢筋");
        drawBeamAnchorHeads(context, document, M, viewPoint, haunch);
    }

    const auto& m = dp.memberExtent;
    const float ex0 = m[0], ey1 = m[1], ex1 = m[2], ey0 = m[3];
    const float xm = beamFaceMarkX(context, M);
    insertBeamFaceMark(document, viewPoint, "mian_c_3", ex0, (ey0 + ey1) / 2, faceMarkScale(context.sheetScale));
    insertBeamFaceMark(document, viewPoint, "mian_c_1", ex1, (ey0 + ey1) / 2, faceMarkScale(context.sheetScale));
    // The top edge takes mian_c_0 here, where the plan view has mian_m_0.
    insertBeamFaceMark(document, viewPoint, "mian_c_0", xm, ey1, faceMarkScale(context.sheetScale));
    insertBeamFaceMark(document, viewPoint, "mian_m_2", xm, ey0, faceMarkScale(context.sheetScale));

    // Cut marks: the layer sections drawn on the sheet, then the cross sections.
    const Vector3 origin = viewPoint * 0.001f;
    const auto& box = snapshot.drawingBox;
    // The loop below reads layerSections[k - 1], so it relies on this count not exceeding the
    // number of sections passed in.
    const int marks = beamLayerSectionMarkCount(int(snapshot.layerSections.size()), context.isSimpleDWG);
    // Runs on through both loops: after two layer marks the first cross section is number 3.
    int number = 1;
    for (int k = 1; k <= marks; ++k, ++number) {
        const float h = snapshot.layerSections[size_t(k - 1)].height;
        // Every second mark is drawn in by two text units at both ends, so neighbouring marks do
        // not end at the same x. With u = 0.06 marks 2 and 4 start 0.12 further in.
        const float inset = k % 2 == 0 ? 2 * u : 0.0f;
        drawSectionCutMarks(M, dp, document, origin, Vector3(box[0] + inset, h, 0), Vector3(box[3] - inset, h, 0),
                            number, u, v);
    }
    // Each cross section is cut over the beam's height from 0 to H, and number++ passes the
    // current number before stepping on.
    for (float x : snapshot.crossSections)
        drawSectionCutMarks(M, dp, document, origin, Vector3(x, 0, 0), Vector3(x, H, 0), number++, u, v);

    // Last, because the cut marks and the dimensions above all work on dp before it is handed over
    // here.
    return finishBeamView(dp, document, viewPoint, "正视图");
}

}  // namespace zel
