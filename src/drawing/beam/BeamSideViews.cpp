// The end views "左视图" / "右视图" of a beam's detail sheet and the location plan: the floor's plan
// with every member of the sheet as a filled rectangle and a symbol at its front face.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "drawing/beam/BeamSheetViews.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "foundation/LogBase.h"
#include "geometry/MoveableMesh.h"
#include "layout/DimProcessor.h"
#include "layout/HiddenLineMesh.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

// The body outline and the keys go into one block, each bar group is then drawn on top, and the
// dimensions gathered in the DimProcessor are written last by finishBeamView. A missing body mesh
// or null bounds give the size (0, 0) and leave the document untouched.
Vector2 drawSideView(const BeamSheetContext& context, DXF_IO& document, const Vector3& viewPoint, int side)
{
    const BeamSheetDrawingData& data = context.data();
    if (!context.snapshot || !data.bodyMesh || data.bodyMesh->getBounds().isNull())
        return Vector2(0, 0);
    const auto& bounds = data.bodyMesh->getBounds();
    // The cut plane stands 0.1 m inside the end face and the box keeps what lies outward of it;
    // its reach of 1000 m leaves the other directions practically unbounded. A body from x = -3 to
    // 3 gives a = -2.9 and a box from -1002.9 to -2.9 for side 0, and a = 2.9 for side 1.
    const float a = side == 0 ? bounds.getMinimum().x + 0.1f : bounds.getMaximum().x - 0.1f;
    const Vector3 boxMin = side == 0 ? Vector3(a - 1000, -1000, -1000) : Vector3(a, -1000, -1000);
    const Vector3 boxMax = side == 0 ? Vector3(a, 1000, 1000) : Vector3(a + 1000, 1000, 1000);
    const Vector3 p = beamViewReferencePoint(context);
    const Matrix4 M = beamViewMatrix(context, side == 0 ? 3 : 4, Vector3(a, p.y, p.z));

    // Stays zero when no outline is drawn; otherwise it holds min x, min y, max x, max y, the
    // order prepareViewDimensions takes.
    std::array<float, 4> E{0, 0, 0, 0};
    SharedSegment2DList keys;
    HiddenLineMesh noHiding;
    document.beginBlock({}, DRW_Coord(viewPoint.x, viewPoint.y, viewPoint.z), "PC-梁", true);
    if (const auto& mesh = data.bodyMeshWithoutKeys; mesh && mesh->positions && mesh->edges) {
        IndexArray pairs;
        for (int i : *mesh->edges)
            pairs.push_back(i);
        SharedSegment2DList outline = projectMultiLineInBox(noHiding, *mesh->positions, pairs, M, false, boxMin, boxMax);
        if (outline && outline->size() >= 2) {
            const auto extent = document.addSegments(outline, "PC-梁", "BYLAYER");
            E = {extent.first.x, extent.first.y, extent.second.x, extent.second.y};
        }
    }
    // The key indices refer to the positions of the full body mesh, not of the mesh without keys,
    // so the keys need a projection of their own. The projected points are kept for the dimensions
    // below.
    if (!data.keyIndices.empty() && data.bodyMesh->positions) {
        IndexArray pairs;
        for (uint32_t i : data.keyIndices)
            pairs.push_back(int32_t(i));
        keys = projectMultiLineInBox(noHiding, *data.bodyMesh->positions, pairs, M, false, boxMin, boxMax);
        if (keys && keys->size() >= 2)
            document.addSegments(keys, "键槽", "BYLAYER");
    }
    // Closed before the bars, since each bar group is drawn in a block of its own.
    document.endBlock();

    DimProcessor dp;
    prepareViewDimensions(context, M, dp, E);
    dp.rowSpacing[0] = 4.2f, dp.rowSpacing[1] = 4.2f, dp.rowSpacing[2] = 4.2f, dp.rowSpacing[3] = 3.0f;
    dp.sideOptions = {2, 2, 2, 3};
    if (keys && keys->size() >= 2) {
        const float cx = (dp.memberExtent[0] + dp.memberExtent[2]) / 2;
        const float cy = (dp.memberExtent[1] + dp.memberExtent[3]) / 2;
        const float L = dp.frameExtent[0], T = dp.frameExtent[1], R = dp.frameExtent[2], B = dp.frameExtent[3];
        // A point left of the centre marks a height and a point below it marks a position across
        // the width, so one half of a symmetric key is enough for each direction. With the centre
        // at (0, 0.3), the point (-0.1, 0.2) gives both dimensions and (0.1, 0.4) gives none. A
        // corner shared by two segments is handed over twice.
        for (const Vector2& q : *keys) {
            if (q.x < cx)
                dp.addOuterDim(0, Vector2(L, q.y), Vector2(R, q.y), 0.02f, 4, 0);
            if (q.y < cy)
                dp.addOuterDim(0, Vector2(q.x, B), Vector2(q.x, T), 0.02f, 4, 0);
        }
    }
    struct EndGroup {
        BeamBarSlot slot;
        const char* layer;
        // Serves as both option1 and option2 of drawBeamBarGroup; groups without it are projected
        // uncut.
        bool flags;
        bool anchorHeads;
    };
    const EndGroup groups[] = {
        {BeamBarSlot::BottomBars, "PC-纵筋", true, true},       {BeamBarSlot::SideBars, "PC-扭筋", true, true},
        {BeamBarSlot::Hoops, "PC-箍筋", true, false},           {BeamBarSlot::AdditionalErectionBars, "PC-附加钢筋", false, false},
        {BeamBarSlot::LiftingRings, "PC-吊环", false, false},   {BeamBarSlot::HaunchBars, "PC-附加钢筋", true, true},
    };
    for (const EndGroup& g : groups) {
        RebarBatch* group = data.group(static_cast<int>(g.slot));
        if (!group)
            continue;
        drawBeamBarGroup(context, document, M, viewPoint, group, g.layer, true, g.flags, g.flags);
        if (g.anchorHeads)
            drawBeamAnchorHeads(context, document, M, viewPoint, group);
    }
    return finishBeamView(dp, document, viewPoint, side == 0 ? "左视图" : "右视图");
}

// The smaller ratio wins so that both sides fit: 14 m x 8 m gives min(0.25, 0.3125) = 0.25. The
// negated comparisons also turn away NaN, which a plain "<=" test would let through.
float beamLocationPlanFactor(float width, float depth)
{
    if (!(width > 1e-6f) || !(depth > 1e-6f) || !std::isfinite(width) || !std::isfinite(depth))
        return 0.0f;
    return std::min(3.5f / width, 2.5f / depth);
}

// Picks the nearest of four directions from the larger of |x| and |z|, ignoring y. The axis (0, 0,
// -1) gives "mian_hach_0"; a tie such as (0.7, 0, 0.7) falls to the x branch and gives
// "mian_hach_1".
const char* beamFrontFaceSymbol(const Vector3& zAxis)
{
    if (std::fabs(zAxis.z) > std::fabs(zAxis.x))
        return zAxis.z < 0 ? "mian_hach_0" : "mian_hach_2";
    return zAxis.x < 0 ? "mian_hach_3" : "mian_hach_1";
}

// The checks that can refuse the plan all come before the first block is opened, so any result
// other than Drawn adds no entities to the document.
BeamLocationPlan drawLocationPlan(const BeamSheetContext& context, DXF_IO& document, const Vector3& origin,
                                  const std::string& planBlockName, const VORN::Vector2& room)
{
    const BeamSheetDrawingData& data = context.data();
    if (!context.snapshot || !data.hasFloorBox || !data.bodyMesh || data.bodyMesh->getBounds().isNull())
        return BeamLocationPlan::NoFloor;
    const auto& f = data.floorBox;
    float e = beamLocationPlanFactor(f[3] - f[0], f[5] - f[2]);
    if (e <= 0)
        return BeamLocationPlan::NotDrawable;
    // Kept inside its area: a plan larger than the room is made smaller.
    if (room.x > 0 && room.y > 0)
        e = std::min({e, room.x / (1000 * (f[3] - f[0])), room.y / (1000 * (f[5] - f[2]))});
    if (!document.findBlock(planBlockName)) {
        // An insert of a missing block makes the file invalid: no plan, one message per document.
        if (document.missingPlanBlockReports.fetch_add(1) == 0)
            consolePrint("定位图块 " + escapeConsoleMarkup(planBlockName) + " 不存在，未绘制定位图", kConsoleError);
        return BeamLocationPlan::MissingPlanBlock;
    }

    // The floor's box centred on the origin: its near corner (least x, least z) half the plan's
    // width left of it and half its depth above it, the plan running down the sheet in z.
    const float halfWidth = 500 * e * (f[3] - f[0]), halfDepth = 500 * e * (f[5] - f[2]);
    // Offsets the insertion point by the floor's own position, as the plan block and the members
    // keep world coordinates. With f[0] = 10, f[3] = 24 and e = 0.25, half the width is 1750 and
    // at.x is origin.x - 4250; the near corner, drawn at 2500, then lands at origin.x - 1750.
    const Vector3 at(origin.x - halfWidth - 1000 * e * f[0], origin.y + halfDepth + 1000 * e * f[2], origin.z);
    document.beginBlock({}, DRW_Coord(at.x, at.y, at.z), "PC-方位指示", true);
    document.addInsert(Vector3::ZERO, "PC-dim1", planBlockName, e, 0.0f, Vector3(0, 0, 1));
    const auto& b = data.bodyMesh->getBounds();
    const Vector3 lo = b.getMinimum(), hi = b.getMaximum();
    const VORN::Quaternion turn = *DXF_IO::zUpToYUpRotation();
    // Member-local metres to block millimetres: placed in the world, scaled by the same factor as
    // the plan insert, turned into the drawing plane and flattened. A different factor here would
    // shift the members against the plan.
    auto toPlan = [&](const Matrix4& world, const Vector3& local) {
        Vector3 q = turn * ((world * local) * (e * 1000.0f));
        q.z = 0;
        return q;
    };
    for (const Matrix4& world : data.memberTransforms) {
        std::vector<Vector3> corners;
        // The corners run round the box in order; any other order would make the outline cross
        // itself.
        for (const Vector3& c : {Vector3(lo.x, 0, lo.z), Vector3(hi.x, 0, lo.z), Vector3(hi.x, 0, hi.z),
                                 Vector3(lo.x, 0, hi.z)})
            corners.push_back(toPlan(world, c));
        DRW_LWPolyline* outline = document.addPolyline(corners, "PC-板", 0.0f, "BYLAYER", 256);
        if (!outline)
            continue;
        // Bit 1 closes the polyline, supplying the fourth side between the last and first corners.
        // It is set before the outline becomes the hatch boundary.
        outline->flags |= 1;
        if (DRW_Hatch* hatch = document.addHatch(corners.front(), "PC-方位指示", "SOLID"))
            DXF_IO::addHatchBoundary(hatch, outline);
    }
    // A second pass, so that the symbols follow every member's fill in the block and a neighbour's
    // fill is not written over them.
    for (const Matrix4& world : data.memberTransforms) {
        const Vector3 face = toPlan(world, Vector3(0, 0, b.m_halfSize.z));
        const Vector3 axis = world.extractQuaternion() * Vector3::UNIT_Z;
        // The size follows the sheet's symbol unit and not e, so symbols stay equally large
        // however far the plan is reduced. The rotation is 0 because the chosen symbol already
        // expresses the direction.
        document.addInsert(face, "详细标注", beamFrontFaceSymbol(axis), 0.1f * context.sheetSymbolUnit, 0.0f,
                           Vector3(0, 0, 1));
    }
    document.endBlock();
    return BeamLocationPlan::Drawn;
}

}  // namespace zel
