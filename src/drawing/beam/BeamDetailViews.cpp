// Further drawings of a beam's detail sheet: the tie-hole layout "拉膜孔布置图", the end keyway
// detail "梁端键槽" at a fixed size, and the axonometric view "轴测图" of the body and every bar
// group.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "drawing/beam/BeamSheetViews.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/MoveableMesh.h"
#include "layout/DimProcessor.h"
#include "layout/ViewMatrices.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

// True when at least one built-in item is of kind 2 and the sheet is not a simple DWG; an empty
// item list gives false.
bool beamSheetHasTieHoleLayout(const BeamSheetContext& context)
{
    if (context.isSimpleDWG)
        return false;
    const auto& items = context.data().builtIns;
    return std::any_of(items.begin(), items.end(), [](const BeamSheetBuiltIn& item) { return item.kind == 2; });
}

// Without a snapshot nothing is drawn and the size (0, 0) comes back. The rest depends on its
// order: the outline block gives the extent that prepareViewDimensions takes, the dimensions
// gather in dp, and finishBeamView comes last because it is handed the filled dp. viewPoint is in
// drawing millimetres here, as in the plan and front views.
Vector2 drawTieHoleLayoutView(const BeamSheetContext& context, DXF_IO& document, const Vector3& viewPoint)
{
    if (!context.snapshot)
        return Vector2(0, 0);
    const Vector3 p = beamViewReferencePoint(context);
    // Never turned with the sheet: the holes keep their positions along the beam.
    const Matrix4 M = makeViewMatrix(viewRotationForKind(2), Vector3(p.x, p.y, 0),
                                     Vector2(-context.snapshot->drawingOffsets[2], context.snapshot->drawingOffsets[3]),
                                     0.0f, true);
    SharedSegment2DList outline;
    const auto E = drawBeamOutlineBlock(context, document, M, viewPoint, true, outline, nullptr);
    DimProcessor dp;
    prepareViewDimensions(context, M, dp, E);
    dp.rowSpacing[0] = 4.2f, dp.rowSpacing[1] = 4.2f, dp.rowSpacing[2] = 4.2f, dp.rowSpacing[3] = 3.0f;
    dp.sideOptions = {22, 2, 3, 2};
    if (outline && context.data().bodyMesh && !context.data().bodyMesh->getBounds().isNull()) {
        const auto& b = context.data().bodyMesh->getBounds();
        // The view may flip an axis, so the transformed minimum corner need not be the smaller
        // one; the min and max below put the box in order again.
        const Vector3 a = M * b.getMinimum(), c = M * b.getMaximum();
        const float bx0 = std::min(a.x, c.x), bx1 = std::max(a.x, c.x);
        const float by0 = std::min(a.y, c.y), by1 = std::max(a.y, c.y);
        const float cy = (dp.memberExtent[1] + dp.memberExtent[3]) / 2;
        constexpr float g = 0.0005f;
        const float B = dp.frameExtent[3], T = dp.frameExtent[1];
        for (const Vector2& q : *outline) {
            // Points within 100 mm of either body end get no dimension here. With a body from x =
            // -3 to 3 the accepted range is -2.9005 to 2.9005, the half millimetre being the
            // tolerance g.
            const bool inX = q.x >= bx0 + 0.1f - g && q.x <= bx1 - 0.1f + g;
            // An edge point is one within a 1 mm strip of the body's bottom, or of its top in the
            // test below. The comparison with the mid height cy keeps a point from counting for
            // both rows.
            if (inX && q.y >= by0 - g && q.y <= by0 + 0.001f + g && q.y < cy)
                dp.addOuterDim(0, Vector2(q.x, B), Vector2(q.x, T), 0.02f, 4, 0);
            if (inX && q.y >= by1 - 0.001f - g && q.y <= by1 + g && q.y > cy)
                dp.addOuterDim(1, Vector2(q.x, B), Vector2(q.x, T), 0.02f, 4, 0);
        }
    }
    // The holes receive dp as well, so they have to be drawn before the view is finished.
    drawBeamBuiltInHoles(context, document, M, viewPoint, dp, BeamHoleView::TieHoleLayout);
    return finishBeamView(dp, document, viewPoint, "拉膜孔布置图");
}

// How far the sloped keyway edge runs out, in millimetres, from a depth in metres and an angle in
// radians. A depth of 0.03 at pi/4 gives tan = 1 and so 30; an angle of 0 gives 0, and the value
// grows without limit towards pi/2.
double beamKeywaySlope(float depth, float edgeAngle)
{
    return std::tan(double(edgeAngle)) * double(depth) * 1000.0;
}

std::string beamKeywayDepthText(float depth)
{
    // The product in single precision, then its integer part: a depth of 0.03 reads 30 (in double
    // precision 0.03f x 1000 is 29.99999...).
    const float millimetres = depth * 1000.0f;
    // The cast drops the fraction instead of rounding, so a depth of 0.0255 reads 25.
    return "内凹" + std::to_string(static_cast<long>(millimetres)) + "mm";
}

// viewPoint is in metres here and is turned into millimetres below. The shape is drawn in a block
// around its own origin, while the dimensions are added after the block is closed and therefore
// carry X and Y themselves. The keyway opening is always 300 x 200; only the slope and the depth
// text follow the beam's data.
Vector2 drawEndKeywayDetail(const BeamSheetContext& context, DXF_IO& document, const Vector3& viewPoint)
{
    const BeamSheetDrawingData& data = context.data();
    const double X = double(viewPoint.x) * 1000.0, Y = double(viewPoint.y) * 1000.0, Z = double(viewPoint.z) * 1000.0;
    const double h = beamKeywaySlope(data.keyHoleDepth, data.keyHoleEdgeAngle);
    document.beginBlock({}, DRW_Coord(X, Y, Z), "0", true);
    auto line = [&](double x0, double y0, double x1, double y1, int colour) {
        document.addLine(DRW_Coord(x0, y0, 0), DRW_Coord(x1, y1, 0), "0", "BYLAYER", colour);
    };
    // Takes half sizes, so rect(150, 100) is 300 mm wide and 200 mm high about the block origin.
    auto rect = [&](double w, double t) {
        line(-w, -t, w, -t, 2);
        line(-w, t, w, t, 2);
        line(-w, -t, -w, t, 2);
        line(w, -t, w, t, 2);
    };
    rect(150, 100);
    // The outer edge of the slope, h further out on all sides: h = 30 gives 360 x 260.
    rect(150 + h, 100 + h);
    // Joins each corner of the inner rectangle to the matching corner of the outer one.
    for (const auto& [sx, sy] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{1, 1}})
        line(sx * 150.0, sy * 100.0, sx * (150 + h), sy * (100 + h), 2);
    // The leader starts inside the inner rectangle and rises to y = 200, where the next line runs
    // level to x = 300 as a shelf for the depth text at y = 220.
    line(-50, 100.0 / 3.0, 50, 200, 3);
    line(50, 200, 300, 200, 3);
    if (DRW_Text* text = document.addText(beamKeywayDepthText(data.keyHoleDepth), Vector3(70, 220, 0), 50.0f, "0", 6,
                                          1.0f))
        text->style = "TK_Text";
    document.endBlock();

    struct Dim {
        double x1, y1, x2, y2, lx, ly, tx, ty;
    };
    // In each row the first two points lie h apart and stand 2h off the inner rectangle, which
    // leaves them clear of the outer one by h. With h = 30 the first row goes from Y - 100 to Y -
    // 130 at X - 210.
    const Dim dims[4] = {
        {X - 150 - 2 * h, Y - 100, X - 150 - 2 * h, Y - 100 - h, X - 350 - 2 * h, Y - 100, X - 450 - 2 * h, Y - 110},
        {X - 150 - 2 * h, Y + 100, X - 150 - 2 * h, Y + 100 + h, X - 350 - 2 * h, Y + 100, X - 450 - 2 * h, Y + 110},
        {X - 150, Y - 100 - 2 * h, X - 150 - h, Y - 100 - 2 * h, X, Y - 2 * h - 300, X - 160, Y - 2 * h - 400},
        {X + 150, Y - 100 - 2 * h, X + 150 + h, Y - 100 - 2 * h, X, Y - 2 * h - 300, X + 160, Y - 2 * h - 400},
    };
    for (const Dim& d : dims)
        document.addLinearDimension(Vector3(float(d.lx), float(d.ly), 0), Vector3(float(d.tx), float(d.ty), 0),
                                    Vector3(float(d.x1), float(d.y1), 0), Vector3(float(d.x2), float(d.y2), 0), "0", 2,
                                    0.0);

    DimProcessor dp;
    dp.textHeight = context.sheetTextUnit;
    dp.widthFactor = 0.85f;
    // Fixed extents in metres, ordered min x, max y, max x, min y, since this processor only
    // serves the title. With h = 30 the lowest text point lies 460 mm under the centre, still
    // inside the 600 mm given here.
    dp.frameExtent = {-0.65f, 0.6f, 0.65f, -0.6f};
    dp.memberExtent = dp.frameExtent;
    return writeViewTitle(dp, document, viewPoint, "梁端键槽");
}

// Appends to both lists without clearing them. A group adds one entry and one layer together or
// neither, so entries[i] belongs to layers[i] as long as both lists come in with equal length;
// drawAxonometricView passes them on side by side.
void collectAxonometricBarGroups(const BeamSheetContext& context, std::vector<RebarViewEntry>& entries,
                                 std::vector<std::string>& layers)
{
    const std::pair<BeamBarSlot, const char*> table[] = {
        {BeamBarSlot::BottomBars, "PC-纵筋"},
        {BeamBarSlot::SideBars, "PC-扭筋"},
        {BeamBarSlot::Hoops, "PC-箍筋"},
        {BeamBarSlot::AdditionalHoops, "PC-箍筋"},
        {BeamBarSlot::AdditionalErectionBars, "PC-构造筋"},
        {BeamBarSlot::LiftingRings, "PC-吊环"},
        {BeamBarSlot::HaunchBars, "PC-附加钢筋"},
        {BeamBarSlot::EndBottomHoops, "梁端头底部加强箍筋"},
        {BeamBarSlot::EndUBars, "梁端头加强U形箍筋"},
        {BeamBarSlot::EndUHangers, "梁端头加强U形吊筋"},
    };
    const BeamSheetDrawingData& data = context.data();
    for (const auto& [slot, layer] : table) {
        const int index = static_cast<int>(slot);
        // The group list may be shorter than the slot numbers or hold empty places; both are
        // passed over.
        if (index >= int(data.groups.size()) || !data.groups[size_t(index)])
            continue;
        RebarViewEntry entry;
        entry.endPlates = 1;
        entry.startPlates = 1;
        entry.batch = data.groups[size_t(index)];
        entries.push_back(std::move(entry));
        layers.emplace_back(layer);
    }
}

// The bars and the body are drawn in a block at full size and shrunk by its insert, so the
// returned extent has to be scaled by hand before the title is placed. Without a snapshot or a
// body mesh it draws nothing and returns (0, 0).
Vector2 drawAxonometricView(const BeamSheetContext& context, DXF_IO& document, float scale, const Vector3& viewPoint)
{
    const BeamSheetDrawingData& data = context.data();
    if (!context.snapshot || !data.bodyMesh)
        return Vector2(0, 0);
    const Matrix4 M = beamViewMatrix(context, 5, beamViewReferencePoint(context));
    RebarViewSource source;
    // Borrowed pointers: the mesh has to stay alive until drawRebarView has returned.
    source.bodyPoints = data.bodyMesh->positions.get();
    source.bodyPolygons = data.bodyMesh->polygons.get();
    std::vector<std::string> layers;
    collectAxonometricBarGroups(context, source.entries, layers);

    // Declared outside the braces because the title needs it after the block scope has ended.
    ViewExtent extent{0, 0, 0, 0};
    {
        DXF_IO::BlockScope block = document.beginBlock({}, viewPoint * 1000.0f, "PC-板", true);
        if (DRW_Insert* insert = block.insert()) {
            insert->xscale = scale;
            insert->yscale = scale;
            insert->zscale = scale;
        }
        ViewProjectionContext hiding;
        // Drawn about the block's own zero point, as the insert already carries the position.
        extent = drawRebarView(M, document, Vector3::ZERO, source, hiding, "PC-柱", layers, true);
    }
    // The extent is in block millimetres; the title goes under the scaled block, in metres.
    const float f = scale * 0.001f;
    DimProcessor dp;
    dp.textHeight = context.sheetTextUnit;
    dp.widthFactor = 0.85f;
    // Reorders the extent from min x, min y, max x, max y to the processor's min x, max y, max x,
    // min y. With scale 0.5 the factor is 0.0005, so an edge at -2000 becomes -1.0.
    dp.frameExtent = {extent[0] * f, extent[3] * f, extent[2] * f, extent[1] * f};
    dp.memberExtent = dp.frameExtent;
    return writeViewTitle(dp, document, viewPoint, "轴测图");
}

}  // namespace zel
